#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/LapRecord.h"

namespace corvalen {

// Where the finished rows of the run stand when the racer quits without waiting for the disk:
// in the lap data file, in the run database, in the passings journal. Each place holds the rows
// from the first on up to some row (the journal lacks the newest passings it has not written).
struct LapWhereabouts {
  std::vector<RowKind> rows;        // the finished rows, in order (not the lap now running)
  std::optional<int> fileRows;      // rows the lap data file holds; none: no file is written
  std::optional<int> databaseRows;  // finished rows the database holds; none: no database
  std::optional<std::size_t> journalUnwritten;  // passings not yet in the journal; none: none kept
};

// One line per run of rows that stand alike and lack a place, e.g. "Laps 2-4: not in the lap
// data file, not in the database; kept in the passings journal, they come back at the next
// start."; empty when every row is everywhere it is written.
std::string MissingLapsText(const LapWhereabouts& where);

}  // namespace corvalen
