/*
 * Keeps the runs, their rows and the journal marks in one SQLite file through Qt's SQL classes,
 * held by this process alone while it is open. Open() tries the file, sorts a failure by its kind,
 * and moves a damaged file aside to make a new one. Changes go through Apply(), which puts a batch
 * of ops and its last mark into one transaction, so a mark is not stored without the changes it
 * came with. Reads and writes alike are refused until TryOpen() has set open_. The prepared
 * statements hang on the connection, so Close() drops them before it.
 */
#include "store/RunDatabase.h"

#include <unistd.h>

#include <sqlite3.h>

#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <map>

#include "core/PrivateFiles.h"
#include "core/LapStats.h"
#include "core/TimeText.h"

namespace corvalen {
namespace {

// SQLite's primary result codes that tell a damaged file from a busy one.
constexpr int kBusy = 5;
constexpr int kLocked = 6;
constexpr int kCorrupt = 11;
constexpr int kNotADatabase = 26;

// An extended code carries its primary code in the low byte: 517 (a busy snapshot) & 0xff is 5,
// which is kBusy.
int NativeCode(const QSqlError& error) { return error.nativeErrorCode().toInt() & 0xff; }

// Texts are bound as blobs so that the bytes come back as they were, even where they are not valid
// UTF-8. A NULL column reads back through Text() as an empty string.
QByteArray Blob(const std::string& text) { return QByteArray::fromStdString(text); }
std::string Text(const QVariant& value) { return value.toByteArray().toStdString(); }

// These words are stored in runs.state, and 'ended' is also spelled out in the SQL of EndRun() and
// Unfinished(): they have to change together.
const char* StateName(StoredState state) {
  switch (state) {
    case StoredState::Running:
      return "running";
    case StoredState::Stopped:
      return "stopped";
    case StoredState::Ended:
      break;
  }
  return "ended";
}

StoredState StateFrom(const QString& name) {
  if (name == QLatin1String("running")) return StoredState::Running;
  if (name == QLatin1String("stopped")) return StoredState::Stopped;
  return StoredState::Ended;
}

// The names are stored in laps.made. A row under a name that is no longer listed reads back as
// Lap, and List() looks for 'lap' in its SQL.
constexpr std::pair<RowKind, const char*> kKindNames[] = {
    {RowKind::Base, "base"},       {RowKind::Start, "start"},     {RowKind::Lap, "lap"},
    {RowKind::Stop, "stop"},       {RowKind::Restart, "restart"}, {RowKind::Inserted, "inserted"},
    {RowKind::Current, "current"}, {RowKind::StopMark, "end"},
};

const char* KindName(RowKind kind) {
  for (const auto& [k, name] : kKindNames)
    if (k == kind) return name;
  return "lap";
}

RowKind KindFrom(const QString& name) {
  for (const auto& [k, text] : kKindNames)
    if (name == QLatin1String(text)) return k;
  return RowKind::Lap;
}

// A time text is kept as milliseconds when they give back the very same text; otherwise (a
// negative time shown as dashes, an unreadable edit) as the text itself, so the bytes come back.
void BindTime(QSqlQuery& query, const std::string& text) {
  // Empty text leaves both values null, and TimeFrom() turns two NULLs back into empty text. A
  // text that parses to 62500 is kept as that number only if FormatDuration(62500) spells it the
  // same way.
  QVariant ms, kept;
  if (!text.empty()) {
    const int32_t value = ParseDuration(text);
    if (value >= 0 && FormatDuration(value) == text)
      ms = value;
    else
      kept = Blob(text);
  }
  // Fills two placeholders, milliseconds first, matching the column pairs split_ms, split_text and
  // lap_ms, lap_text in Prepare().
  query.addBindValue(ms);
  query.addBindValue(kept);
}

std::string TimeFrom(const QVariant& ms, const QVariant& kept) {
  if (!ms.isNull()) return FormatDuration(ms.toInt());
  return Text(kept);
}

}  // namespace

int CountLaps(const std::vector<LapRecord>& rows) { return CountLapsIn(rows); }

// Qt keeps connection names for the whole process, so the object's address goes into the name: two
// live databases cannot take each other's connection.
RunDatabase::RunDatabase(std::string path)
    : path_(std::move(path)),
      connection_(QStringLiteral("corvalen-runs-%1").arg(reinterpret_cast<quintptr>(this))) {}

RunDatabase::~RunDatabase() { Close(); }

// Qt wants no query and no QSqlDatabase handle left on a connection when its name is removed,
// hence the order: statements, close, an empty handle, then the name. A second call finds db_
// invalid and does nothing more, so TryOpen() and the destructor can both call this at any time.
void RunDatabase::Close() {
  putRun_.reset();
  putRow_.reset();
  dropRows_.reset();
  putMark_.reset();
  dropMarks_.reset();
  if (db_.isValid()) {
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection_);
  }
  open_ = false;
}

// Tells SQLite not to copy the write-ahead log into the main file when the connection closes; the
// log stays on disk and is read at the next open. The setting belongs to the present connection,
// so it must be made before Close() and again after a reopen. True only when SQLite reports the
// setting as on.
bool RunDatabase::LeaveLogOnClose() {
  if (!db_.isValid()) return false;
  const QVariant handle = db_.driver()->handle();
  // The driver hands out its sqlite3* inside a QVariant; the type name is checked because the cast
  // below would misread anything else.
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return false;
  sqlite3* connection = *static_cast<sqlite3* const*>(handle.data());
  int left = 0;
  return connection &&
         sqlite3_db_config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, &left) == SQLITE_OK &&
         left == 1;
}

// Unlike NoteError(), this also keeps the result code, which TryOpen() looks at when MakeSchema()
// fails.
bool RunDatabase::Exec(const char* sql) {
  QSqlQuery query(db_);
  if (query.exec(QString::fromLatin1(sql))) return true;
  lastError_ = query.lastError().text().toStdString();
  lastCode_ = NativeCode(query.lastError());
  return false;
}

// On return, `open` means ready and `retry` means a later call may succeed; with neither set, as
// for a file from a newer program, trying again is not offered. `stamp` is used only in the name
// of a file moved aside.
RunDatabase::Opening RunDatabase::Open(const std::string& stamp) {
  Opening opening;
  const Health health = TryOpen();
  if (health == Health::Good) {
    opening.open = true;
    return opening;
  }
  if (health == Health::InUse) {
    opening.retry = true;
    opening.notice = "The run database '" + path_ +
                     "' is in use by another program: the run is held until it can be written.";
    return opening;
  }
  if (health == Health::Newer) {
    opening.notice = "The run database '" + path_ +
                     "' was made by a newer version of the program: runs are not kept in it.";
    return opening;
  }
  if (health == Health::Unusable) {
    // A full disk, a file that may not be written, an I/O error: the file is whole, only this
    // moment is wrong.
    opening.retry = true;
    opening.notice = "The run database '" + path_ +
                     "' cannot be opened now: the run is held until it can be written. (" +
                     lastError_ + ")";
    return opening;
  }

  // Damaged: it goes aside whole (with its journal), dated, for whoever wants to look into it;
  // the lap data files are separate and stay as they are.
  Close();
  std::string stem = path_;
  // "runs.db" with stamp S goes to "runs.damaged-S.db", and if that name is taken to
  // "runs.damaged-S-2.db", then -3 and so on. The search matters because rename() replaces a file
  // that already has the name.
  if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, ".db") == 0) stem.resize(stem.size() - 3);
  std::string aside = stem + ".damaged-" + stamp + ".db";
  for (int n = 2; ::access(aside.c_str(), F_OK) == 0; ++n)
    aside = stem + ".damaged-" + stamp + "-" + std::to_string(n) + ".db";
  if (std::rename(path_.c_str(), aside.c_str()) != 0) {
    opening.notice = "The run database '" + path_ +
                     "' cannot be opened and cannot be moved aside: runs are not kept.";
    return opening;
  }
  // The log can hold commits that are not in the main file yet, and SQLite finds it by the
  // database's name, so it has to follow under the new one.
  std::rename((path_ + "-wal").c_str(), (aside + "-wal").c_str());
  ::unlink((path_ + "-shm").c_str());

  // The old path is free now, so this opens a new, empty file and gives it the schema.
  const Health again = TryOpen();
  opening.open = again == Health::Good;
  opening.retry = again == Health::Unusable || again == Health::InUse;
  opening.notice = "The run database could not be read; it was moved aside as '" + aside + "'. " +
                   (opening.open ? "A new one has been made; timing goes on."
                                 : "A new one cannot be made now: the run is held until it can.");
  return opening;
}

// Each try starts from a closed state, and open_ is set only after the last step, so a try that
// fails halfway leaves an object that refuses reads and writes.
RunDatabase::Health RunDatabase::TryOpen() {
  Close();
  db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
  // Every run kept is its user's alone; the journal beside it takes the same mode.
  MakePrivateFile(path_);
  db_.setDatabaseName(QString::fromStdString(path_));
  // Another holder is not waited for: it is another program.
  db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
  if (!db_.open()) {
    lastError_ = db_.lastError().text().toStdString();
    return Health::Unusable;
  }
  // Exclusive before the first read: no second program shares the file, and WAL needs no
  // shared-memory file then.
  QSqlQuery query(db_);
  // True on failure, so that a chain of || stops at the first statement that fails and `query`
  // still holds its error for health().
  const auto fails = [&](const char* sql) {
    if (query.exec(QString::fromLatin1(sql))) return false;
    lastError_ = query.lastError().text().toStdString();
    return true;
  };
  const auto health = [&] {
    const int code = NativeCode(query.lastError());
    if (code == kBusy || code == kLocked) return Health::InUse;
    if (code == kCorrupt || code == kNotADatabase) return Health::Damaged;
    return Health::Unusable;
  };
  if (fails("PRAGMA locking_mode=EXCLUSIVE") || fails("PRAGMA journal_mode=WAL")) return health();
  if (!query.next() || query.value(0).toString() != QLatin1String("wal")) return Health::Unusable;
  // In WAL mode FULL flushes the log at each commit. The journal may drop passings once the
  // database holds them, so a commit has to outlast a power cut.
  if (fails("PRAGMA synchronous=FULL")) return health();
  if (fails("PRAGMA quick_check")) return health();
  // A sound file gives the single row "ok"; otherwise the first row describes a problem.
  if (!query.next() || query.value(0).toString() != QLatin1String("ok")) return Health::Damaged;
  if (fails("PRAGMA user_version")) return health();
  // A file just created reports version 0.
  const int version = query.next() ? query.value(0).toInt() : 0;
  // Ends the read before MakeSchema() starts its own transaction on the same connection.
  query.finish();
  // A file from a newer program is not ours to change.
  if (version > kSchemaVersion) return Health::Newer;
  if (version < kSchemaVersion && !MakeSchema())
    return lastCode_ == kCorrupt || lastCode_ == kNotADatabase ? Health::Damaged
                                                                : Health::Unusable;
  if (!Prepare()) return Health::Unusable;
  open_ = true;
  return Health::Good;
}

// Only a file older than this build is written to here: a full disk or a read-only file that
// already has the schema opens without a write.
bool RunDatabase::MakeSchema() {
  // SQLite's table creation and user_version both take part in the transaction, so a failure
  // leaves the file at its old version and the next open tries again. IF NOT EXISTS lets an older
  // file keep its tables and gain only those it lacks.
  if (!db_.transaction()) return false;
  bool made =
      Exec(
          "CREATE TABLE IF NOT EXISTS runs ("
          " id INTEGER PRIMARY KEY, started_ms INTEGER NOT NULL, file_name BLOB NOT NULL,"
          " state TEXT NOT NULL, ended_ms INTEGER, updated_ms INTEGER NOT NULL,"
          " zero_ms INTEGER NOT NULL, held_total INTEGER NOT NULL, last_split INTEGER NOT NULL,"
          " prev_split INTEGER NOT NULL, last_lap INTEGER NOT NULL,"
          " current_driver BLOB NOT NULL, pending_comment BLOB NOT NULL,"
          " row_count INTEGER NOT NULL)") &&
      Exec(
          "CREATE TABLE IF NOT EXISTS laps ("
          " run INTEGER NOT NULL, idx INTEGER NOT NULL, lap BLOB NOT NULL, time BLOB NOT NULL,"
          " split_ms INTEGER, split_text BLOB, lap_ms INTEGER, lap_text BLOB,"
          " driver BLOB NOT NULL, comment BLOB NOT NULL, made TEXT NOT NULL, display BLOB,"
          " PRIMARY KEY (run, idx)) WITHOUT ROWID") &&
      Exec(
          "CREATE TABLE IF NOT EXISTS passings_held ("
          " instance INTEGER PRIMARY KEY, seq INTEGER NOT NULL, earlier_held INTEGER NOT NULL)");
  made = made && Exec("PRAGMA user_version=2");
  if (!made || !db_.commit()) {
    db_.rollback();
    return false;
  }
  return true;
}

// The statements are reused until Close(). Their placeholders are filled by position, so a column
// added here needs its addBindValue() at the same place in WriteRun().
bool RunDatabase::Prepare() {
  putRun_.emplace(db_);
  putRun_->prepare(QStringLiteral(
      "INSERT OR REPLACE INTO runs (id, started_ms, file_name, state, ended_ms, updated_ms,"
      " zero_ms, held_total, last_split, prev_split, last_lap, current_driver, pending_comment,"
      " row_count) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
  putRow_.emplace(db_);
  putRow_->prepare(QStringLiteral(
      "INSERT OR REPLACE INTO laps (run, idx, lap, time, split_ms, split_text, lap_ms, lap_text,"
      " driver, comment, made, display) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
  dropRows_.emplace(db_);
  dropRows_->prepare(QStringLiteral("DELETE FROM laps WHERE run = ? AND idx >= ?"));
  putMark_.emplace(db_);
  dropMarks_.emplace(db_);
  return putMark_->prepare(QStringLiteral(
             "INSERT OR REPLACE INTO passings_held (instance, seq, earlier_held)"
             " VALUES (?, ?, ?)")) &&
         dropMarks_->prepare(QStringLiteral("DELETE FROM passings_held WHERE instance <> ?"));
}

// Leaves the earlier text alone when this query has no error, so queries that went well can be
// passed in too.
void RunDatabase::NoteError(const QSqlQuery& query) {
  if (query.lastError().isValid()) lastError_ = query.lastError().text().toStdString();
}

// All or nothing: the first op that fails stops the loop and the whole batch is rolled back. Of
// several marks the last one counts: ops marked 5 and then 8 store only 8, so they must come in
// the order the passings were acted on.
bool RunDatabase::Apply(const std::vector<Op>& ops) {
  if (!open_) return false;
  if (!db_.transaction()) {
    lastError_ = db_.lastError().text().toStdString();
    return false;
  }
  bool ok = true;
  std::optional<JournalMark> mark;
  for (const Op& op : ops) {
    if (!ok) break;
    switch (op.kind) {
      case Op::Kind::Write:
        ok = WriteRun(op.change);
        break;
      case Op::Kind::End:
        ok = EndRun(op.id, op.ms);
        break;
      case Op::Kind::Delete:
        ok = DeleteRun(op.id);
        break;
    }
    if (op.mark) mark = op.mark;
  }
  if (ok && mark) {
    // SQLite integers are signed, so the upper half of the uint64_t range is stored as negative
    // numbers with the same bits; Marks() casts them back.
    putMark_->addBindValue(static_cast<qint64>(mark->instance));
    putMark_->addBindValue(static_cast<qint64>(mark->seq));
    putMark_->addBindValue(mark->earlierHeld ? 1 : 0);
    ok = putMark_->exec();
    if (!ok) NoteError(*putMark_);
    // A start that holds what came before it makes the marks of the starts before it needless.
    if (ok && mark->earlierHeld) {
      dropMarks_->addBindValue(static_cast<qint64>(mark->instance));
      ok = dropMarks_->exec();
      if (!ok) NoteError(*dropMarks_);
    }
  }
  if (ok && db_.commit()) return true;
  // Takes over the connection's error only if there is one, so that the message of a failed op is
  // not lost.
  if (db_.lastError().isValid()) lastError_ = db_.lastError().text().toStdString();
  db_.rollback();
  return false;
}

bool RunDatabase::Write(const RunChange& change) {
  Op op;
  op.change = change;
  return Apply({op});
}

bool RunDatabase::End(int64_t id, int64_t endedMs) {
  Op op;
  op.kind = Op::Kind::End;
  op.id = id;
  op.ms = endedMs;
  return Apply({op});
}

bool RunDatabase::Delete(int64_t id) {
  Op op;
  op.kind = Op::Kind::Delete;
  op.id = id;
  return Apply({op});
}

// A read that fails gives an empty list, the same as a database without marks.
std::vector<JournalMark> RunDatabase::Marks() {
  std::vector<JournalMark> marks;
  if (!open_) return marks;
  QSqlQuery query(db_);
  if (!query.exec(QStringLiteral("SELECT instance, seq, earlier_held FROM passings_held")))
    return marks;
  while (query.next())
    marks.push_back({static_cast<uint64_t>(query.value(0).toLongLong()),
                     static_cast<uint64_t>(query.value(1).toLongLong()),
                     query.value(2).toInt() != 0});
  return marks;
}

// Replaces the header whole but writes only the rows handed over, from firstRow on; rows before it
// stay as they are. With firstRow 7, two rows and a rowCount of 9, it writes rows 7 and 8 and
// drops whatever lies from 9 up. It relies on Apply() for the transaction.
bool RunDatabase::WriteRun(const RunChange& change) {
  const RunHeader& h = change.header;
  QSqlQuery& run = *putRun_;
  run.addBindValue(static_cast<qint64>(h.id));
  run.addBindValue(static_cast<qint64>(h.startedMs));
  run.addBindValue(Blob(h.fileName));
  run.addBindValue(QString::fromLatin1(StateName(h.state)));
  // Zero stands for not ended and is stored as NULL, which EndRun() can then fill; Load() reads
  // NULL back as 0.
  run.addBindValue(h.endedMs ? QVariant(static_cast<qint64>(h.endedMs)) : QVariant());
  run.addBindValue(static_cast<qint64>(h.updatedMs));
  run.addBindValue(static_cast<qint64>(h.zeroMs));
  run.addBindValue(h.timing.heldTotal);
  run.addBindValue(h.timing.lastSplit);
  run.addBindValue(h.timing.prevSplit);
  run.addBindValue(h.timing.lastLapTime);
  run.addBindValue(Blob(h.currentDriver));
  run.addBindValue(Blob(h.pendingComment));
  run.addBindValue(h.rowCount);
  bool ok = run.exec();

  QSqlQuery& row = *putRow_;
  for (std::size_t i = 0; ok && i < change.rows.size(); ++i) {
    const LapRecord& r = change.rows[i];
    row.addBindValue(static_cast<qint64>(h.id));
    row.addBindValue(change.firstRow + static_cast<int>(i));
    row.addBindValue(Blob(r.lap));
    row.addBindValue(Blob(r.time));
    BindTime(row, r.split);
    BindTime(row, r.lapTime);
    row.addBindValue(Blob(r.driver));
    row.addBindValue(Blob(r.comment));
    row.addBindValue(QString::fromLatin1(KindName(r.made)));
    // The display text is stored only where it differs from what the other fields give. NULL makes
    // Load() build it again, so a change to BuildDisplayRow() also changes how such stored rows
    // look.
    row.addBindValue(r.display == r.BuildDisplayRow() ? QVariant() : QVariant(Blob(r.display)));
    ok = row.exec();
  }
  if (ok) {
    // A run cut from 12 rows to 10 loses rows 10 and 11 here; without this they would linger
    // beyond row_count.
    dropRows_->addBindValue(static_cast<qint64>(h.id));
    dropRows_->addBindValue(h.rowCount);
    ok = dropRows_->exec();
  }
  if (ok) return true;
  for (const QSqlQuery* q : {&run, &row, &*dropRows_}) NoteError(*q);
  return false;
}

// COALESCE keeps an end time already stored, so ending a run twice does not move it. An id that is
// not there changes nothing and still counts as success.
bool RunDatabase::EndRun(int64_t id, int64_t endedMs) {
  QSqlQuery query(db_);
  query.prepare(QStringLiteral(
      "UPDATE runs SET state = 'ended', ended_ms = COALESCE(ended_ms, ?) WHERE id = ?"));
  query.addBindValue(static_cast<qint64>(endedMs));
  query.addBindValue(static_cast<qint64>(id));
  if (query.exec()) return true;
  NoteError(query);
  return false;
}

// Takes two statements, so Apply()'s transaction is what keeps a run from losing its rows while
// its header stays.
bool RunDatabase::DeleteRun(int64_t id) {
  QSqlQuery query(db_);
  query.prepare(QStringLiteral("DELETE FROM laps WHERE run = ?"));
  query.addBindValue(static_cast<qint64>(id));
  bool ok = query.exec();
  query.prepare(QStringLiteral("DELETE FROM runs WHERE id = ?"));
  query.addBindValue(static_cast<qint64>(id));
  ok = ok && query.exec();
  if (!ok) NoteError(query);
  return ok;
}

// Gives nothing when the database is closed, the id is unknown, a query fails, or the rows do not
// match row_count; a run without any rows is not given out either.
std::optional<StoredRun> RunDatabase::Load(int64_t id) {
  if (!open_) return std::nullopt;
  QSqlQuery query(db_);
  query.setForwardOnly(true);
  query.prepare(QStringLiteral(
      "SELECT started_ms, file_name, state, ended_ms, updated_ms, zero_ms, held_total,"
      " last_split, prev_split, last_lap, current_driver, pending_comment, row_count"
      " FROM runs WHERE id = ?"));
  query.addBindValue(static_cast<qint64>(id));
  if (!query.exec() || !query.next()) return std::nullopt;
  StoredRun run;
  RunHeader& h = run.header;
  h.id = id;
  h.startedMs = query.value(0).toLongLong();
  h.fileName = Text(query.value(1));
  h.state = StateFrom(query.value(2).toString());
  h.endedMs = query.value(3).toLongLong();
  h.updatedMs = query.value(4).toLongLong();
  h.zeroMs = query.value(5).toLongLong();
  h.timing = {query.value(6).toInt(), query.value(7).toInt(), query.value(8).toInt(),
              query.value(9).toInt()};
  h.currentDriver = Text(query.value(10));
  h.pendingComment = Text(query.value(11));
  h.rowCount = query.value(12).toInt();

  // Preparing again ends the header's result, so all its columns must have been read by now.
  query.prepare(QStringLiteral(
      "SELECT lap, time, split_ms, split_text, lap_ms, lap_text, driver, comment, made, display"
      " FROM laps WHERE run = ? AND idx < ? ORDER BY idx"));
  query.addBindValue(static_cast<qint64>(id));
  query.addBindValue(h.rowCount);
  if (!query.exec()) return std::nullopt;
  // A negative count cast to size_t would ask for an enormous reserve.
  run.rows.reserve(static_cast<std::size_t>(std::max(0, h.rowCount)));
  while (query.next()) {
    LapRecord r;
    r.lap = Text(query.value(0));
    r.time = Text(query.value(1));
    r.split = TimeFrom(query.value(2), query.value(3));
    r.lapTime = TimeFrom(query.value(4), query.value(5));
    r.driver = Text(query.value(6));
    r.comment = Text(query.value(7));
    r.made = KindFrom(query.value(8).toString());
    const QVariant display = query.value(9);
    r.display = display.isNull() ? r.BuildDisplayRow() : Text(display);
    run.rows.push_back(std::move(r));
  }
  // A run whose rows did not all arrive is not given out as if whole.
  if (static_cast<int>(run.rows.size()) != h.rowCount || run.rows.empty()) return std::nullopt;
  return run;
}

// Newest start first; of two runs started in the same millisecond, the higher id comes first.
std::vector<int64_t> RunDatabase::Unfinished() {
  std::vector<int64_t> ids;
  if (!open_) return ids;
  QSqlQuery query(db_);
  if (!query.exec(QStringLiteral(
          "SELECT id FROM runs WHERE state <> 'ended' ORDER BY started_ms DESC, id DESC")))
    return ids;
  while (query.next()) ids.push_back(query.value(0).toLongLong());
  return ids;
}

// Two passes: the first makes a summary for each run, the second adds laps, best time and drivers
// from the rows. If the second query fails, the runs are still listed, without those figures.
std::vector<RunSummary> RunDatabase::List() {
  std::vector<RunSummary> runs;
  if (!open_) return runs;
  QSqlQuery query(db_);
  query.setForwardOnly(true);
  if (!query.exec(QStringLiteral(
          "SELECT id, started_ms, state FROM runs ORDER BY started_ms DESC, id DESC")))
    return runs;
  // Holds positions rather than pointers, since `runs` moves its elements as it grows.
  std::map<int64_t, std::size_t> at;
  while (query.next()) {
    RunSummary s;
    s.id = query.value(0).toLongLong();
    s.startedMs = query.value(1).toLongLong();
    s.state = StateFrom(query.value(2).toString());
    at[s.id] = runs.size();
    runs.push_back(std::move(s));
  }
  // One result row for each driver of a run, ordered by that driver's first counted lap, so
  // `drivers` lists them in the order they appeared. A lap time kept as text has a NULL lap_ms,
  // fails the comparison and is not counted.
  if (!query.exec(QStringLiteral(
          "SELECT laps.run, laps.driver, COUNT(*), MIN(laps.lap_ms), MIN(laps.idx) AS first"
          " FROM laps JOIN runs ON runs.id = laps.run"
          // What counts as a lap (CountsAsLap): a lap row with a lap time above zero.
          " WHERE laps.made = 'lap' AND laps.lap_ms > 0 AND laps.idx < runs.row_count"
          " GROUP BY laps.run, laps.driver ORDER BY laps.run, first")))
    return runs;
  while (query.next()) {
    const auto found = at.find(query.value(0).toLongLong());
    if (found == at.end()) continue;
    RunSummary& s = runs[found->second];
    const std::string driver = Text(query.value(1));
    // Sums over the drivers: 3 laps with a best of 61200 and 2 laps with a best of 60900 make 5
    // laps and a best of 60900. A bestLapMs below zero means none has been found yet.
    s.laps += query.value(2).toInt();
    if (!query.value(3).isNull()) {
      const int32_t best = query.value(3).toInt();
      if (s.bestLapMs < 0 || best < s.bestLapMs) s.bestLapMs = best;
    }
    // Laps without a driver's name count above but add no empty name to the list.
    if (!driver.empty()) s.drivers.push_back(driver);
  }
  return runs;
}

}  // namespace corvalen
