/*
 * Holds the racer's choices in memory and keeps their files in step. Load fills everything once,
 * Apply replaces the settings and writes only the side files concerned, and the view setters save
 * when a value really changes.
 */
#include "session/Preferences.h"

#include "core/ConfigFile.h"
#include "core/PortsConfig.h"
#include "session/MinimumLapSetting.h"

namespace corvalen {

// The order matters: the folders and defaults must be in place before the settings file is read,
// and the word lists come after it because it names their files.
void Preferences::Load(const AppServices& services) {
  settings_.ProgramFolder = services.programFolder;
  settings_.Installed = services.installed;
  settings_.DocumentsFolder = services.documentsFolder;
  settings_.AutoSave = 0;
  settings_.SaveFileName = "laptime.txt";
  ReadSettingsFile(settings_, messages_);
  settings_.MinimumLapMs = LoadMinimumLapMs(settings_.ProgramFolder);
  view_ = ViewSettings::Load(settings_.ProgramFolder);
  ReadWordLists(settings_, words_);
  loaded_ = true;
}

Preferences::Applied Preferences::Apply(const Settings& chosen, bool saveFileNameChosen,
                                        const std::map<std::string, std::string>& portDevices) {
  // A copy, taken before settings_ is overwritten; the comparisons below and the caller both need
  // the old values.
  Applied applied{settings_};
  const Settings& before = applied.before;
  Settings next = chosen;
  next.ProgramFolder = before.ProgramFolder;
  next.Installed = before.Installed;
  next.DocumentsFolder = before.DocumentsFolder;
  if (!saveFileNameChosen) next.SaveFileName = before.SaveFileName;
  // Assigned in place, so references handed out by Shared() stay valid and see the new values.
  settings_ = next;

  WriteSettingsFile(settings_, messages_);
  if (settings_.MinimumLapMs != before.MinimumLapMs)
    SaveMinimumLapMs(settings_.ProgramFolder, settings_.MinimumLapMs);
  // A port that can not be written is reported and the loop goes on; the settings saved above
  // stay.
  for (const auto& [port, device] : portDevices)
    if (!PortsConfig::Map(settings_.ProgramFolder, port, device))
      messages_.Show("Can not write '" + settings_.ProgramFolder + "ports.cfg'.");
  if (settings_.DriversFile != before.DriversFile ||
      settings_.CommentsFile != before.CommentsFile) {
    ReadWordLists(settings_, words_);
    applied.wordsReloaded = true;
  }
  return applied;
}

void Preferences::Save() const { WriteSettingsFile(settings_, messages_); }

void Preferences::ShowDriverSummary(bool shown, const QRect& place) {
  ViewSettings next = view_;
  next.driverSummary = shown;
  // An invalid rectangle keeps the place remembered so far.
  if (place.isValid()) next.summaryPlace = place;
  if (next == view_) return;
  view_ = next;
  SaveView();
}

void Preferences::SpeakLapTimes(bool on) {
  if (view_.speakLapTimes == on) return;
  view_.speakLapTimes = on;
  SaveView();
}

// Choices made before the start read the file would overwrite the racer's.
void Preferences::SaveView() {
  if (loaded_) view_.Save(settings_.ProgramFolder);
}

}  // namespace corvalen
