#pragma once

#include <string>

#include "core/Messages.h"
#include "core/Settings.h"

namespace corvalen {

inline const std::string ConfigFileName = "lap.cfg";

// Fills the settings from ProgramFolder + "lap.cfg", or with the defaults when the file is
// missing or malformed (telling the user which).
void ReadSettingsFile(Settings& settings, Messages& messages);
// Writes all twelve settings to "lap.cfg", replacing the old file only once the new one is whole.
void WriteSettingsFile(const Settings& settings, Messages& messages);
void SetDefaultSettings(Settings& settings);

// The exact bytes WriteSettingsFile writes.
std::string FormatParameters(const Settings& settings);

}  // namespace corvalen
