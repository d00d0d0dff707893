// What "Quit anyway" says would be lost: per run of laps, where they are and where they are not.
#include <gtest/gtest.h>

#include "session/LapWhereabouts.h"

namespace corvalen {
namespace {

// A run of a start and `laps` laps, as the table holds it.
std::vector<RowKind> StartAndLaps(int laps) {
  // Row 0 is the start, so StartAndLaps(4) gives five rows, laps 0 to 4, and a count of 5 means
  // all of them are written.
  std::vector<RowKind> rows{RowKind::Start};
  // A negative number of laps must not be passed: the cast would turn it into a huge count.
  rows.insert(rows.end(), static_cast<std::size_t>(laps), RowKind::Lap);
  return rows;
}

// Neighbouring rows with the same whereabouts share one line. With six rows, 3 in the file, 4 in
// the database and 1 passing missing from the journal, lap 3 is missing from the file alone, lap 4
// is only in the journal and lap 5 is nowhere, which gives three lines.
TEST(MissingLapsText, SaysPerRunOfLapsWhereTheyAreAndWhereTheyAreNot) {
  const struct {
    const char* what;
    // After the rows come how many of them the file and the database hold, counted from the start,
    // then how many passings the journal lacks, counted from the end. A place given as nullopt is
    // left out of the text, so having no file beside a complete database is no loss.
    LapWhereabouts where;
    // Empty when nothing would be lost or need bringing back; otherwise the lines are joined by a
    // newline, with none after the last.
    const char* text;
  } cases[] = {
      {"everything written", {StartAndLaps(4), 5, 5, 0}, ""},
      {"no lap data file written, the database has all", {StartAndLaps(4), std::nullopt, 5, 0}, ""},
      {"save folder and program folder full",
       {StartAndLaps(4), 2, 2, 0},
       "Laps 2-4: not in the lap data file, not in the database; kept in the passings journal, "
       "they come back at the next start."},
      {"a slow save folder, the database has all",
       {StartAndLaps(3), 0, 4, 0},
       "Laps 0-3: not in the lap data file, in the database; File > Open Run... brings them "
       "back."},
      {"a slow database, the file has all",
       {StartAndLaps(4), 5, 4, 0},
       "Lap 4: in the lap data file, not in the database; kept in the passings journal, it comes "
       "back at the next start."},
      {"the file, the database and the journal each a step behind",
       {StartAndLaps(5), 3, 4, 1},
       "Lap 3: not in the lap data file, in the database; File > Open Run... brings it back.\n"
       "Lap 4: not in the lap data file, not in the database; kept in the passings journal, it "
       "comes back at the next start.\n"
       "Lap 5: not in the lap data file, not in the database, not in the passings journal: it "
       "would be lost."},
      {"the journal cannot be written either",
       {StartAndLaps(4), 2, 2, 3},
       "Laps 2-4: not in the lap data file, not in the database, not in the passings journal: "
       "they would be lost."},
      {"no runs kept: only the file",
       {StartAndLaps(3), 2, std::nullopt, std::nullopt},
       "Laps 2-3: not in the lap data file: they would be lost."},
      // A Stop and an inserted line were no passing: the journal has the laps around them.
      {"a Stop and an inserted line",
       {{RowKind::Start, RowKind::Lap, RowKind::Stop, RowKind::StopMark, RowKind::Inserted,
         RowKind::Restart, RowKind::Lap},
        std::nullopt,
        1,
        1},
       "Lap 1: not in the database; kept in the passings journal, it comes back at the next "
       "start.\n"
       "Laps 2-4: not in the database, not in the passings journal: they would be lost.\n"
       "Lap 5: not in the database; kept in the passings journal, it comes back at the next "
       "start.\n"
       "Lap 6: not in the database, not in the passings journal: it would be lost."},
  };
  for (const auto& c : cases) EXPECT_EQ(MissingLapsText(c.where), c.text) << c.what;
}

}  // namespace
}  // namespace corvalen
