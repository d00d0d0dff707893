#pragma once

#include <string>

#include "core/LapTable.h"

namespace corvalen {

// The lap data file's contents: one comma-separated line per finished row (every row but the
// last), CR LF after each, Driver and Comment in double quotes, nothing escaped. Empty when no
// row is finished, in which case no file is written at all.
std::string FormatLapFile(const LapTable& table);

// One line of the file, with its CR LF.
void AppendLapLine(std::string& out, const LapRecord& row);

// The failure message of a save, stamped with the local date and time it is shown at.
std::string SaveFailedMessage(const std::string& stamp);

// Why a save failed, in words a racer can act on, from the failed call's errno: "the disk is
// full", "permission denied", ... Empty when the cause is not known (0).
std::string SaveFailureCause(int error);

}  // namespace corvalen
