#pragma once

#include <functional>
#include <string>

#include "core/LapTable.h"

namespace corvalen {

// The finished laps for a spreadsheet: RFC 4180 CSV with a header row (lap, time of day, split
// time, lap time, lap seconds, driver, comment), CR LF after every record, a field quoted when it
// holds a comma, a double quote or a line break, quotes inside doubled. "lap seconds" is the lap
// time as a plain number of seconds ("83.456"), empty where the row has no lap time. A text that
// a spreadsheet would run as a formula (one that begins with "=", "+", "-", "@", TAB or CR and is
// not a plain number) is written with an apostrophe in front. `utf8`
// turns each stored text into UTF-8 (texts from older systems may be code page 932).
std::string FormatCsv(const LapTable& table,
                      const std::function<std::string(const std::string&)>& utf8);

}  // namespace corvalen
