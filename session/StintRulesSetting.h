#pragma once

#include <string>

#include "core/StintBook.h"

namespace corvalen {

// The stint rules, kept in "corvalen.ini" in the program folder (group "Stints": MaxStintMinutes,
// MinDriveMinutes), in minutes so that a person can read and set them as a race's rules give
// them. A missing, unreadable, zero or negative value is off; one beyond 100 hours is cut to it.
StintRules LoadStintRules(const std::string& programFolder);
void SaveStintRules(const std::string& programFolder, const StintRules& rules);

}  // namespace corvalen
