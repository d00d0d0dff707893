#include "session/LapFileKeeping.h"

#include <algorithm>
#include <filesystem>

#include "core/AtomicFile.h"
#include "core/CsvExport.h"
#include "core/LapFile.h"
#include "core/PathText.h"
#include "core/TickCount.h"
#include "text/LocalText.h"

namespace corvalen {

LapFileKeeping::LapFileKeeping(const AppServices& services, const Settings& settings,
                               const Stopwatch& watch, RunNotices& notices,
                               std::function<std::string()> fileStamp)
    : messages_(*services.messages),
      settings_(settings),
      watch_(watch),
      notices_(notices),
      fileStamp_(std::move(fileStamp)),
      saver_(std::make_unique<LapFileSaver>(services.lapFileWriter
                                                ? services.lapFileWriter
                                                : WriterMakingFolder(services.documentsFolder),
                                            &MonotonicMs)) {
  editSaveTimer_.setSingleShot(true);
  editSaveTimer_.setInterval(kEditSaveDelayMs);
  connect(&editSaveTimer_, &QTimer::timeout, this, &LapFileKeeping::SaveEdits);
}

LapFileKeeping::~LapFileKeeping() = default;

// Made by the saver's thread, so the window never waits on the disk for it.
LapFileSaver::Writer LapFileKeeping::WriterMakingFolder(std::string folder) {
  return [folder = std::move(folder)](const std::string& path, const std::string& contents,
                                      std::atomic<std::size_t>& written) {
    if (!folder.empty() && path.starts_with(folder)) {
      std::error_code ignored;  // a folder that cannot be made fails the save, which says so
      std::filesystem::create_directories(folder, ignored);
    }
    return LapFileSaver::WriteReplacing(path, contents, written);
  };
}

void LapFileKeeping::Settled(uint64_t through) {
  settledChanges_ = std::max(settledChanges_, through);
  HandOverSettledSaves();
}

// The contents are those of the change just handed to the database; the saver is handed them once
// the database has taken that change, so that a program killed in between leaves a lap data file
// the resumed run agrees with, never one a lap ahead of it.
void LapFileKeeping::QueueAutoSave() {
  if (!autoSaveWanted_) return;
  const std::string path = std::move(*autoSaveWanted_);
  autoSaveWanted_.reset();
  std::string contents = FormatLapFile(watch_.Table());
  if (contents.empty()) return;
  const uint64_t change = store_ ? store_->LastChange() : 0;
  linesHanded_[path] = static_cast<std::size_t>(watch_.Table().Count() - 1);
  const auto samePath = [&](const WaitingSave& w) { return w.path == path; };
  if (std::count_if(waitingSaves_.begin(), waitingSaves_.end(), samePath) >= 2) {
    WaitingSave& newest = *std::find_if(waitingSaves_.rbegin(), waitingSaves_.rend(), samePath);
    newest.change = change;
    newest.contents = std::move(contents);
  } else {
    waitingSaves_.push_back({path, change, std::move(contents), MonotonicMs()});
  }
  HandOverSettledSaves();
}

void LapFileKeeping::HandOverSettledSaves(bool all) {
  if (waitingSaves_.empty()) return;
  // A database that cannot take changes now holds them to try again; the file does not wait.
  const bool failing = !store_ || store_->Pending().failing;
  const int64_t now = MonotonicMs();
  std::size_t handed = 0;
  while (handed < waitingSaves_.size()) {
    WaitingSave& save = waitingSaves_[handed];
    if (!all && !failing && save.change > settledChanges_ &&
        now - save.sinceMs < kSaveWaitsForDatabaseMs)
      break;  // the saves of a path go in order: none overtakes an older one
    ++handed;
    HandOver(save.path, std::move(save.contents), false);
  }
  waitingSaves_.erase(waitingSaves_.begin(),
                      waitingSaves_.begin() + static_cast<std::ptrdiff_t>(handed));
}

// The file is formatted here (a few milliseconds for a full table) and handed over; the saver
// writes it. A save that cannot begin because the one before is stuck is said at once.
void LapFileKeeping::SaveNow(const std::string& path) {
  std::string contents = FormatLapFile(watch_.Table());
  if (contents.empty()) return;
  linesHanded_[path] = static_cast<std::size_t>(watch_.Table().Count() - 1);
  // An older automatic save of the same file waiting for the database would undo this one.
  std::erase_if(waitingSaves_, [&](const WaitingSave& w) { return w.path == path; });
  HandOver(path, std::move(contents), true);
}

bool LapFileKeeping::ExportCsv(const std::string& path) {
  const std::string csv =
      FormatCsv(watch_.Table(), [](const std::string& text) { return Bytes(Local(text)); });
  // Like a lap data file, an export into the documents folder makes it when it is missing.
  const std::string& documents = settings_.DocumentsFolder;
  if (!documents.empty() && path.starts_with(documents)) {
    std::error_code ignored;  // a folder that cannot be made fails the write, which says so
    std::filesystem::create_directories(documents, ignored);
  }
  if (WriteFileAtomically(path, csv)) return true;
  messages_.Show("Can not write '" + path + "'.");
  return false;
}

void LapFileKeeping::HandOver(const std::string& path, std::string contents, bool command) {
  if (command) commandSaves_.insert(path);
  if (saver_->Save(path, std::move(contents)) != LapFileSaver::Request::Conflict) return;
  if (command)
    messages_.Show("File Access Conflict.");
  else
    notices_.Set("File Access Conflict. (" + path + ")");
}

// Typing a name stores it at every key: the file is written once the typing pauses.
void LapFileKeeping::Edited() {
  if (!watch_.Table().RowsChanged() || settings_.AutoSave == 0) return;
  editSaveTimer_.start();
}

void LapFileKeeping::FlushEdits() {
  if (editSaveTimer_.isActive()) SaveEdits();
}

void LapFileKeeping::SaveEdits() {
  editSaveTimer_.stop();
  if (settings_.AutoSave == 0 || watch_.State() == RunState::Ready) return;
  WantAutoSave(settings_.SaveFileName);
  QueueAutoSave();
}

void LapFileKeeping::KeepIfItHoldsMore() {
  if (settings_.SaveFileName.empty()) return;
  saver_->KeepIfItHoldsMore(settings_.SaveFileName, FormatLapFile(watch_.Table()), fileStamp_());
}

// A failed save a command asked for is said in a box; an automatic one in the notice line, where
// the next failure replaces it instead of stacking up.
void LapFileKeeping::ReportFinishedSaves() {
  for (const std::string& kept : TakeKeptLeftovers())
    notices_.Set("Unfinished save kept as " + NamePart(kept) +
                 ": it holds laps its file lacks (in " + FolderPart(kept) + ").");
  for (const auto& outcome : saver_->TakeFinished()) {
    if (outcome.check) {
      if (!outcome.keptAs.empty())
        notices_.Set("Lap data file set aside as " + NamePart(outcome.keptAs) +
                     ": it held rows the run database lacks (in " + FolderPart(outcome.keptAs) +
                     ").");
      continue;
    }
    const bool command = commandSaves_.erase(outcome.path) > 0;
    if (outcome.written) linesWritten_[outcome.path] = outcome.lines;
    if (outcome.written) continue;
    const std::string message = SaveFailedMessage(fileStamp_());
    const std::string cause = SaveFailureCause(outcome.error);
    if (command)
      messages_.Show(message);
    else
      notices_.Set(message + " (" + outcome.path + ")" + (cause.empty() ? "" : ": " + cause + "."));
  }
}

// A lap data file is still being written while the saver is busy and the rows handed to it are
// not all on disk; a failed save was said when it failed.
std::vector<std::string> LapFileKeeping::StillWriting() const {
  std::vector<std::string> lines;
  if (Busy())
    for (const auto& [path, handed] : linesHanded_) {
      const auto found = linesWritten_.find(path);
      if (found != linesWritten_.end() && found->second == handed) continue;
      lines.push_back("The lap data file '" + path + "': " + std::to_string(handed) + " rows.");
    }
  return lines;
}

// The automatic save's file and the database each hold the rows from the first on up to some
// row; the journal every passing it has written. A save another command asked for is said by
// its rows.
std::string LapFileKeeping::MissingIfQuitNow(LapWhereabouts kept, int changes) const {
  std::string missing;
  const std::string& autoPath = settings_.SaveFileName;
  const auto rowsOnDisk = [this](const std::string& path) {
    const auto found = linesWritten_.find(path);
    return found == linesWritten_.end() ? std::size_t{0} : found->second;
  };
  if (Busy())
    for (const auto& [path, handed] : linesHanded_) {
      const std::size_t written = rowsOnDisk(path);
      if (written >= handed || (settings_.AutoSave != 0 && path == autoPath)) continue;
      missing += "'" + path + "' would lack rows " + std::to_string(written) + " to " +
                 std::to_string(handed - 1) + ".\n";
    }
  const LapTable& table = watch_.Table();
  for (int i = 0; i + 1 < table.Count(); ++i) kept.rows.push_back(table.Row(i).made);
  if (settings_.AutoSave != 0 && linesHanded_.contains(autoPath))
    kept.fileRows = static_cast<int>(rowsOnDisk(autoPath));
  const std::string laps = MissingLapsText(kept);
  missing += laps;
  // Edits of rows the database has (a driver, a comment) are no lap of their own.
  if (laps.empty() && changes > 0)
    missing += "The run database would lack the last " + std::to_string(changes) +
               (changes == 1 ? " change" : " changes") + " of the run.";
  while (!missing.empty() && missing.back() == '\n') missing.pop_back();
  return missing;
}

}  // namespace corvalen
