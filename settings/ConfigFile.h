#pragma once

#include <string>

#include "settings/Messages.h"
#include "settings/Settings.h"

namespace corvalen {

inline const std::string ConfigFileName = "lap.cfg";

// Fills the settings from ProgramFolder + "lap.cfg", or with the defaults when the file is
// missing or malformed (telling the user which).
void LoadParameters(Settings& settings, Messages& messages);
// Writes all twelve settings to "lap.cfg", replacing the old file only once the new one is whole.
void SaveParameters(const Settings& settings, Messages& messages);
void DefaultParameters(Settings& settings);

// The exact bytes SaveParameters writes.
std::string FormatParameters(const Settings& settings);

}  // namespace corvalen
