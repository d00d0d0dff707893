/*
 * Turns the row counts of each place into text for the racer, one line for each stretch of
 * neighbouring rows that stand alike. A backward pass first settles which rows the journal holds,
 * then a forward pass compares each row's Place with the open group and passes a finished group to
 * Line. A group that lacks neither file nor database gives no line.
 */
#include "session/LapWhereabouts.h"

#include <algorithm>

namespace corvalen {
namespace {

// A row made by a passing (a press or the device) is in the journal once the journal wrote it;
// a Stop, an inserted line or the stop mark were never passings.
bool FromPassing(RowKind kind) {
  return kind == RowKind::Start || kind == RowKind::Lap || kind == RowKind::Restart;
}

struct Place {
  // Unset means the place is not in use, which differs from false: an unset optional never equals
  // false, so Missing() ignores it.
  std::optional<bool> file, database;
  bool journal = false;
  bool operator==(const Place&) const = default;
  bool Missing() const { return file == false || database == false; }
};

std::string Line(int first, int last, const Place& place) {
  const bool one = first == last;
  std::string line = one ? "Lap " + std::to_string(first)
                         : "Laps " + std::to_string(first) + "-" + std::to_string(last);
  std::vector<std::string> where;
  if (place.file)
    where.push_back(*place.file ? "in the lap data file" : "not in the lap data file");
  if (place.database) where.push_back(*place.database ? "in the database" : "not in the database");
  line += ":";
  for (std::size_t i = 0; i < where.size(); ++i) line += (i ? ", " : " ") + where[i];
  // The database is tested first: a row held there and in the journal gets the advice to open the
  // run, not to wait for the next start.
  if (place.database == true)
    line += one ? "; File > Open Run... brings it back." : "; File > Open Run... brings them back.";
  else if (place.journal)
    line += one ? "; kept in the passings journal, it comes back at the next start."
                : "; kept in the passings journal, they come back at the next start.";
  else if (place.database == false)
    line += one ? ", not in the passings journal: it would be lost."
                : ", not in the passings journal: they would be lost.";
  else
    line += one ? ": it would be lost." : ": they would be lost.";
  return line;
}

}  // namespace

std::string MissingLapsText(const LapWhereabouts& where) {
  const int count = static_cast<int>(where.rows.size());
  // The newest passings are the ones the journal has not written yet.
  int unjournalled = static_cast<int>(
      std::min<std::size_t>(where.journalUnwritten.value_or(0), static_cast<std::size_t>(count)));
  std::vector<bool> journalled(static_cast<std::size_t>(count), false);
  // Walks from the newest row back. With Start, Lap, Stop, Restart and 2 unwritten, Restart and
  // Lap use up the count, Stop is passed over without using it, and Start is journalled.
  for (int i = count - 1; i >= 0; --i) {
    const RowKind kind = where.rows[static_cast<std::size_t>(i)];
    if (!FromPassing(kind)) continue;
    if (unjournalled > 0) {
      --unjournalled;
      continue;
    }
    // Without a journal the count above falls back to 0, so this keeps the rows from passing as
    // journalled.
    journalled[static_cast<std::size_t>(i)] = where.journalUnwritten.has_value();
  }
  std::string text;
  int first = 0;
  Place group;
  // The first call comes with last = -1, as does the closing one when there are no rows; first <=
  // last then fails and nothing is written.
  const auto flush = [&](int last) {
    if (first <= last && group.Missing())
      text += (text.empty() ? "" : "\n") + Line(first, last, group);
  };
  for (int i = 0; i < count; ++i) {
    Place place;
    if (where.fileRows) place.file = i < *where.fileRows;
    if (where.databaseRows) place.database = i < *where.databaseRows;
    place.journal = journalled[static_cast<std::size_t>(i)];
    if (i > 0 && place == group) continue;
    flush(i - 1);
    first = i;
    group = place;
  }
  flush(count - 1);
  return text;
}

}  // namespace corvalen
