#pragma once

#include <cstdint>
#include <string>

namespace corvalen {

// The minimum lap time, kept in "corvalen.ini" in the program folder beside the window's own
// choices ("lap.cfg" has a fixed format). In seconds there, so a person can read and set it; a
// missing, unreadable or negative value is off (0), one beyond the longest allowed is cut to it.
int32_t LoadMinimumLapMs(const std::string& programFolder);
void SaveMinimumLapMs(const std::string& programFolder, int32_t ms);

}  // namespace corvalen
