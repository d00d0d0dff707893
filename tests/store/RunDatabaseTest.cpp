/*
 * Checks how runs are kept in an SQLite file and what happens when that file cannot be used.
 * SampleRun builds a run, Whole turns it into a change, and the RunDatabase tests write it, read
 * it back and compare. Further tests spoil or block the file and check whether it is moved aside
 * or left in place. The last test drives RunStore, whose answers are signals, so Until runs the
 * event loop while it waits. A test that reopens a path ends the first RunDatabase in an inner
 * scope, because a file still held is refused.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <filesystem>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <unistd.h>

#include "store/RunDatabase.h"
#include "store/RunStore.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace corvalen {
namespace {

namespace fs = std::filesystem;

LapRecord Row(std::string lap, std::string time, std::string split, std::string lapTime,
              std::string driver, std::string comment, RowKind made) {
  LapRecord r{{},
              std::move(lap),
              std::move(time),
              std::move(split),
              std::move(lapTime),
              std::move(driver),
              std::move(comment),
              made};
  // Built last, from the fields set above. A later change to a field does not reach it, which
  // SampleRun relies on.
  r.display = r.BuildDisplayRow();
  return r;
}

// A run with a row of every kind and the texts that must come back byte for byte: code page 932
// bytes, quotes and commas, a negative time shown as dashes, a display row that an edit left
// behind the fields.
StoredRun SampleRun(int64_t id, int64_t startedMs) {
  StoredRun run;
  // The times fit together: the start at 14:05:09 plus 91 s gives the stop at 14:06:40, 20 s pass
  // until the restart, and 30.5 s of running bring the split to 91.0 + 30.5 = 121.5 s.
  run.rows = {
      Row(" 0", "14:05:09", "00:00:00.000", "00:00:00.000", "\x83\x5c\x83t\x83g", "",
          RowKind::Start),
      Row(" 1", "14:06:10", "00:01:01.250", "00:01:01.250", "Ann \"A\"", "a,b", RowKind::Lap),
      Row(" 2", "", "", "", "", "(added record)", RowKind::Inserted),
      Row(" 3", "14:06:40", "00:01:31.000", "--:--:--.---", "Bo", "(Stop) ", RowKind::Stop),
      Row(" 4", "14:07:00", "00:01:31.000", "00:00:00.000", "Bo", "(Restart) ", RowKind::Restart),
      Row(" 5", "14:07:30", "00:02:01.500", "00:00:30.500", "Ann \"A\"", "", RowKind::Lap),
      Row(" 6", "Running", "", "", "Ann \"A\"", "", RowKind::Current),
  };
  run.rows[1].driver = "Cy";  // edited after the lap: the display row still says Ann
  RunHeader& h = run.header;
  h.id = id;
  h.startedMs = startedMs;
  h.fileName = "/laps/261216_140509.txt";
  h.state = StoredState::Running;
  // 141 s after the start is 14:07:30, the time of the last lap row.
  h.updatedMs = startedMs + 141000;
  h.zeroMs = startedMs;
  // In ms and matching the rows: 00:01:31.000 is 91000, 00:02:01.500 is 121500, and their
  // difference is the last lap of 30500.
  h.timing = {91000, 121500, 91000, 30500};
  h.currentDriver = "Ann \"A\"";
  h.pendingComment = "wet";
  // Equal to the rows here; a test that moves the end of the run has to set it again.
  h.rowCount = static_cast<int>(run.rows.size());
  return run;
}

void ExpectSameRows(const std::vector<LapRecord>& got, const std::vector<LapRecord>& want) {
  // A size mismatch ends this helper, so the loop cannot index past a shorter `got`; the calling
  // test still goes on.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    // Compared on its own, because a display row rebuilt from the fields would turn Ann into Cy in
    // row 1.
    EXPECT_EQ(got[i].display, want[i].display);
    EXPECT_EQ(got[i].lap, want[i].lap);
    EXPECT_EQ(got[i].time, want[i].time);
    EXPECT_EQ(got[i].split, want[i].split);
    EXPECT_EQ(got[i].lapTime, want[i].lapTime);
    EXPECT_EQ(got[i].driver, want[i].driver);
    EXPECT_EQ(got[i].comment, want[i].comment);
    EXPECT_EQ(got[i].made, want[i].made);
  }
}

// Starting at row 0 makes the change cover the run from its beginning.
RunChange Whole(const StoredRun& run) { return {run.header, 0, run.rows}; }

TEST(RunDatabase, ARunComesBackExactlyAsWritten) {
  test::TempDir dir;
  // This start time needs more than 32 bits, so a narrowed value would show in the comparison.
  const StoredRun run = SampleRun(7, 1'800'000'000'000);
  {
    RunDatabase db(dir.File("corvalen.db"));
    ASSERT_TRUE(db.Open("261216_140509").open);
    ASSERT_TRUE(db.Write(Whole(run))) << db.LastError();
  }
  // A second object on the same path, so the run must come from the file and not from the writer's
  // memory.
  RunDatabase db(dir.File("corvalen.db"));
  ASSERT_TRUE(db.Open("261216_140509").open);
  const auto back = db.Load(7);
  ASSERT_TRUE(back);
  ExpectSameRows(back->rows, run.rows);
  EXPECT_EQ(back->header.fileName, run.header.fileName);
  EXPECT_EQ(back->header.startedMs, run.header.startedMs);
  EXPECT_EQ(back->header.zeroMs, run.header.zeroMs);
  EXPECT_EQ(back->header.timing.lastSplit, 121500);
  EXPECT_EQ(back->header.timing.heldTotal, 91000);
  EXPECT_EQ(back->header.pendingComment, "wet");
  EXPECT_EQ(back->header.state, StoredState::Running);
}

// A lap rewrites two rows, never the run; a delete drops the rows past the new end.
TEST(RunDatabase, AChangeWritesItsRowsAndCutsTheRest) {
  test::TempDir dir;
  RunDatabase db(dir.File("corvalen.db"));
  ASSERT_TRUE(db.Open("x").open);
  StoredRun run = SampleRun(3, 1000);
  ASSERT_TRUE(db.Write(Whole(run)));

  // Starts at row 6, the Current row of the seven: it becomes the lap, row 7 is the new Current
  // row, and 6 + 2 gives the count of 8.
  RunChange lap{run.header,
                6,
                {Row(" 6", "14:08:00", "00:02:31.000", "00:00:29.500", "Bo", "", RowKind::Lap),
                 Row(" 7", "Running", "", "", "Bo", "", RowKind::Current)}};
  lap.header.rowCount = 8;
  ASSERT_TRUE(db.Write(lap));
  auto back = db.Load(3);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->rows.size(), 8u);
  EXPECT_EQ(back->rows[1].driver, "Cy") << "rows before the change stay";
  EXPECT_EQ(back->rows[6].split, "00:02:31.000");

  // Rows 0 and 1 stay, row 2 is replaced and the old rows 3 to 7 go, which leaves 2 + 1 = 3.
  RunChange cut{lap.header, 2, {Row(" 2", "Running", "", "", "", "", RowKind::Current)}};
  cut.header.rowCount = 3;
  ASSERT_TRUE(db.Write(cut));
  back = db.Load(3);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rows.size(), 3u);
}

TEST(RunDatabase, ListsUnfinishedEndedAndDeletedRuns) {
  test::TempDir dir;
  RunDatabase db(dir.File("corvalen.db"));
  ASSERT_TRUE(db.Open("x").open);
  ASSERT_TRUE(db.Write(Whole(SampleRun(1, 1000))));
  ASSERT_TRUE(db.Write(Whole(SampleRun(2, 5000))));
  ASSERT_TRUE(db.Write(Whole(SampleRun(3, 3000))));
  // Ordered by start time, latest first: 5000, 3000, 1000 gives 2, 3, 1, which no ordering by id
  // would give.
  EXPECT_EQ(db.Unfinished(), (std::vector<int64_t>{2, 3, 1}));

  ASSERT_TRUE(db.End(2, 9000));
  ASSERT_TRUE(db.Delete(1));
  EXPECT_EQ(db.Unfinished(), (std::vector<int64_t>{3}));
  EXPECT_FALSE(db.Load(1));

  const std::vector<RunSummary> runs = db.List();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].id, 2) << "newest first";
  EXPECT_EQ(runs[0].state, StoredState::Ended);
  EXPECT_EQ(runs[1].state, StoredState::Running);
  EXPECT_EQ(runs[0].laps, 2) << "the two laps; not the stop lap, start, restart or inserted row";
  // Rows 1 and 5 count, with 61250 and 30500 ms, so the second is the best.
  EXPECT_EQ(runs[0].bestLapMs, 30500);
  // Cy comes from the edited driver field of row 1, not from its display row. Bo is missing
  // because his rows are the stop and the restart.
  EXPECT_EQ(runs[0].drivers, (std::vector<std::string>{"Cy", "Ann \"A\""}))
      << "the drivers of counted laps";
}

// The file's own header: WAL journal, and the schema version for later changes.
TEST(RunDatabase, IsAWalFileWithItsSchemaVersion) {
  test::TempDir dir;
  {
    RunDatabase db(dir.File("corvalen.db"));
    ASSERT_TRUE(db.Open("x").open);
  }
  // Read only after the scope above has ended the database: in WAL mode a fresh write may still
  // sit in the side file.
  const std::string header = dir.Read("corvalen.db").substr(0, 100);
  ASSERT_EQ(header.size(), 100u);
  EXPECT_EQ(header[18], 2) << "write version: WAL";
  EXPECT_EQ(header[19], 2) << "read version: WAL";
  // The length is given because the text holds zero bytes, the first of which would otherwise end
  // it.
  EXPECT_EQ(header.substr(60, 4), std::string("\0\0\0\2", 4)) << "user_version";
}

struct DamageCase {
  const char* name;
  // The content to plant as the file; when empty, the test builds a real database and spoils that.
  std::string bytes;
};

class DamagedDatabase : public testing::TestWithParam<DamageCase> {};

// A damaged file is moved aside with its date, whole, and a new one made; the notice says where.
TEST_P(DamagedDatabase, IsMovedAsideAndANewOneMade) {
  test::TempDir dir;
  std::string bytes = GetParam().bytes;
  if (bytes.empty()) {
    {
      RunDatabase db(dir.File("corvalen.db"));
      ASSERT_TRUE(db.Open("x").open);
      // Enough runs to make the file longer than its first page, so that the loop below has
      // something to overwrite.
      for (int i = 1; i <= 40; ++i) ASSERT_TRUE(db.Write(Whole(SampleRun(i, i))));
    }
    bytes = dir.Read("corvalen.db");
    // The pages after the first are overwritten: the header still says SQLite.
    for (std::size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  }
  dir.Write("corvalen.db", bytes);

  RunDatabase db(dir.File("corvalen.db"));
  // The stamp passed here becomes part of the moved file's name.
  const RunDatabase::Opening opening = db.Open("261216_140509");
  EXPECT_TRUE(opening.open);
  EXPECT_NE(opening.notice.find("corvalen.damaged-261216_140509.db"), std::string::npos)
      << opening.notice;
  EXPECT_EQ(dir.Read("corvalen.damaged-261216_140509.db"), bytes);
  // The new file must be usable at once, through the same object.
  ASSERT_TRUE(db.Write(Whole(SampleRun(9, 9))));
  EXPECT_TRUE(db.Load(9));
}

// The lambda's text becomes part of the test name, so case names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedDatabase,
                         testing::Values(DamageCase{"NotADatabase", std::string(8192, 'x')},
                                         DamageCase{"CorruptPages", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file that is whole but cannot be used now (a folder in its place, a full disk, a file the
// user may not write) stays where it is: the next try may open it, and its runs are not lost.
struct NotNowCase {
  const char* name;
  // The two full-disk causes differ in whether opening has to write: an older schema must be
  // brought up to date first, the same schema needs nothing.
  enum class Cause { Folder, FullDiskOlderSchema, FullDiskSameSchema, ReadOnly } cause;
};

class NotNow : public testing::TestWithParam<NotNowCase> {};

TEST_P(NotNow, IsLeftWhereItIsAndOpensLater) {
  using Cause = NotNowCase::Cause;
  const Cause cause = GetParam().cause;
  test::TempDir dir;
  const std::string path = dir.File("corvalen.db");
  if (cause == Cause::Folder) {
    // The file inside shows later whether the folder was emptied or replaced.
    fs::create_directory(path);
    dir.Write("corvalen.db/inside", "kept");
  } else {
    RunDatabase db(path);
    ASSERT_TRUE(db.Open("x").open);
    ASSERT_TRUE(db.Write(Whole(SampleRun(1, 1))));
  }
  if (cause == Cause::FullDiskOlderSchema) {
    // As the build before this one left it: its schema version, no journal mark table.
    QSqlDatabase older = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
    older.setDatabaseName(QString::fromStdString(path));
    ASSERT_TRUE(older.open());
    // Each query is a temporary that ends with its statement, so none is alive when the connection
    // is closed and removed.
    QSqlQuery(older).exec(QStringLiteral("DROP TABLE passings_held"));
    QSqlQuery(older).exec(QStringLiteral("PRAGMA user_version=1"));
    older.close();
    // Lets go of the handle first, since removeDatabase warns of a connection still in use while a
    // QSqlDatabase refers to it.
    older = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("older"));
  }
  {
    // Declared before db and so destroyed after it: the limit also covers the closing of the
    // database, and is gone before the reopening below.
    std::optional<test::FileSizeLimit> full;
    if (cause == Cause::FullDiskOlderSchema || cause == Cause::FullDiskSameSchema) full.emplace(0);
    if (cause == Cause::ReadOnly) fs::permissions(path, fs::perms::owner_read);
    RunDatabase db(path);
    const RunDatabase::Opening opening = db.Open("261216_140509");
    if (cause == Cause::FullDiskSameSchema || (cause == Cause::ReadOnly && ::geteuid() == 0)) {
      // Nothing to write at the opening: a full disk does not stop it (nor root's read-only).
      EXPECT_TRUE(opening.open) << opening.notice;
      EXPECT_TRUE(db.Load(1));
    } else {
      EXPECT_FALSE(opening.open);
      EXPECT_TRUE(opening.retry);
      EXPECT_NE(opening.notice.find("held until it can be written"), std::string::npos)
          << opening.notice;
    }
    // Runs after both outcomes and lists the directory, so a moved file is found whatever its
    // stamp.
    for (const auto& entry : fs::directory_iterator(dir.Path()))
      EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos)
          << entry.path();
  }
  if (cause == Cause::Folder) {
    EXPECT_EQ(dir.Read("corvalen.db/inside"), "kept");
    // The folder still stands at the path, so there is no database to reopen.
    return;
  }
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  RunDatabase db(path);
  ASSERT_TRUE(db.Open("x").open);
  EXPECT_TRUE(db.Load(1)) << "the runs are all there once the cause is gone";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotNow,
    testing::Values(NotNowCase{"AFolderInItsPlace", NotNowCase::Cause::Folder},
                    NotNowCase{"AFullDiskAndAnOlderSchema", NotNowCase::Cause::FullDiskOlderSchema},
                    NotNowCase{"AFullDiskAndThisSchema", NotNowCase::Cause::FullDiskSameSchema},
                    NotNowCase{"AReadOnlyFile", NotNowCase::Cause::ReadOnly}),
    [](const auto& info) { return std::string(info.param.name); });

// The mark of the passings journal is written with the changes, in their transaction.
TEST(RunDatabase, KeepsTheJournalMarkWithTheChanges) {
  test::TempDir dir;
  RunDatabase db(dir.File("corvalen.db"));
  ASSERT_TRUE(db.Open("x").open);
  EXPECT_TRUE(db.Marks().empty());
  RunDatabase::Op write;
  write.change = Whole(SampleRun(1, 1));
  write.mark = JournalMark{6, 9, true};
  ASSERT_TRUE(db.Apply({write}));
  // The next start, before its replay: both marks stay.
  write.mark = JournalMark{7, 3, false};
  // Applied after the write in the same call: the write carries the state Running, and the End
  // must win for the run not to be listed as unfinished.
  RunDatabase::Op end;
  end.kind = RunDatabase::Op::Kind::End;
  end.id = 1;
  end.ms = 5;
  end.mark = JournalMark{7, 4, false};
  ASSERT_TRUE(db.Apply({write, end}));
  // A mark with false replaces only the one with the same first number: 7 goes from 3 to 4 while 6
  // stays.
  EXPECT_EQ(db.Marks(), (std::vector<JournalMark>{{6, 9, true}, {7, 4, false}}));
  EXPECT_TRUE(db.Unfinished().empty());
  // Once it has replayed, its mark is the only one needed.
  write.mark = JournalMark{7, 5, true};
  ASSERT_TRUE(db.Apply({write}));
  // A mark with true also removes the others, so {6, 9, true} is gone.
  EXPECT_EQ(db.Marks(), (std::vector<JournalMark>{{7, 5, true}}));
}

// A later schema is not this build's to change: left as it is, said once.
TEST(RunDatabase, AFileOfANewerSchemaIsLeftAlone) {
  test::TempDir dir;
  {
    RunDatabase db(dir.File("corvalen.db"));
    ASSERT_TRUE(db.Open("x").open);
    ASSERT_TRUE(db.Write(Whole(SampleRun(1, 1))));
  }
  std::string bytes = dir.Read("corvalen.db");
  // The last byte is the lowest, so changing it alone is enough while the version fits in one
  // byte.
  bytes[63] = RunDatabase::kSchemaVersion + 1;  // user_version, big-endian at offset 60
  dir.Write("corvalen.db", bytes);
  RunDatabase db(dir.File("corvalen.db"));
  const RunDatabase::Opening opening = db.Open("x");
  EXPECT_FALSE(opening.open);
  EXPECT_NE(opening.notice.find("newer"), std::string::npos) << opening.notice;
  EXPECT_EQ(dir.Read("corvalen.db"), bytes);
}

TEST(RunDatabase, AFileAnotherProgramHoldsIsLeftAlone) {
  test::TempDir dir;
  RunDatabase first(dir.File("corvalen.db"));
  ASSERT_TRUE(first.Open("x").open);
  ASSERT_TRUE(first.Write(Whole(SampleRun(1, 1))));
  RunDatabase second(dir.File("corvalen.db"));
  // Both objects live in this process, yet the second is refused while the first holds the file.
  const RunDatabase::Opening opening = second.Open("x");
  EXPECT_FALSE(opening.open);
  EXPECT_NE(opening.notice.find("in use"), std::string::npos) << opening.notice;
  // The name a moved file would have, since x is the stamp given to Open.
  EXPECT_FALSE(fs::exists(dir.File("corvalen.damaged-x.db")));
  EXPECT_TRUE(first.Load(1));
}

// Drives the store's answers, which come through the event loop.
template <typename Done>
bool Until(Done done, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // Asked once more, so a condition met in the last round of events counts even when the time is
  // up.
  return done();
}

// A full disk: one notice, the changes wait, and the database catches up when there is room.
TEST(RunStore, AFullDiskHoldsChangesBackUntilThereIsRoom) {
  test::TempDir dir;
  // Declared before the store, so the references its handlers capture outlive it.
  std::vector<std::string> notices;
  bool caughtUp = false;
  std::optional<StoredRun> loaded;
  StoredRun run = SampleRun(5, 5);
  {
    RunStore store(dir.File("corvalen.db"), [] { return std::string("x"); });
    QObject::connect(&store, &RunStore::Notice,
                     [&](const std::string& text) { notices.push_back(text); });
    QObject::connect(&store, &RunStore::CaughtUp, [&] { caughtUp = true; });
    QObject::connect(&store, &RunStore::Loaded, [&](std::optional<StoredRun> r) { loaded = r; });
    store.Write(Whole(run));
    // The first write must be in the file by now, because the file's size is taken as the limit
    // next.
    ASSERT_TRUE(store.WaitIdle(std::chrono::seconds(5)));
    {
      const test::FileSizeLimit full(fs::file_size(dir.File("corvalen.db")));
      // Each round turns the Current row lap - 1 into a lap and adds a new Current row: round 7
      // rewrites rows 6 and 7 for a count of 8, round 199 ends at 200. The 300-byte driver makes
      // the data outgrow the limit.
      for (int lap = 7; lap < 200; ++lap) {
        RunChange change{
            run.header,
            lap - 1,
            {Row(" " + std::to_string(lap - 1), "14:09:00", "00:03:00.000", "00:00:30.000",
                 std::string(300, 'd'), "", RowKind::Lap),
             Row(" " + std::to_string(lap), "Running", "", "", "", "", RowKind::Current)}};
        change.header.rowCount = lap + 1;
        store.Write(std::move(change));
      }
      ASSERT_TRUE(Until([&] { return store.Pending().failing; }));
      EXPECT_GT(store.Pending().changes, 0);
      // Waited for separately, as the signal may arrive after Pending already says failing.
      ASSERT_TRUE(Until([&] { return !notices.empty(); }));
      store.Load(5);
      ASSERT_TRUE(Until([&] { return loaded.has_value(); })) << "reads do not wait for the disk";
    }
    // The limit ended with the scope above; the longer wait leaves time for another try.
    ASSERT_TRUE(Until([&] { return caughtUp; }, 10000));
    EXPECT_EQ(store.Pending().changes, 0);
    EXPECT_EQ(notices.size(), 1u) << "said once";
  }
  // The store has ended, so the file is free to open and shows what reached the disk.
  RunDatabase db(dir.File("corvalen.db"));
  ASSERT_TRUE(db.Open("x").open);
  const auto back = db.Load(5);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rows.size(), 200u);
  EXPECT_EQ(back->rows[198].lap, " 198");
}

}  // namespace
}  // namespace corvalen

// An own main, because the application object must exist before the tests run; Until needs it for
// its events too.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // Qt SQL loads its driver through the application
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
