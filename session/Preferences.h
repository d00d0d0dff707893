#pragma once

#include <QRect>
#include <map>
#include <string>

#include "core/Messages.h"
#include "core/Settings.h"
#include "core/WordLists.h"
#include "session/AppServices.h"
#include "session/ViewSettings.h"

namespace corvalen {

// What the racer chose: the settings of "lap.cfg" and the minimum lap time, the word lists they
// name, and the window's view choices in "corvalen.ini". Read at the start, written as the
// racer changes them.
class Preferences {
 public:
  explicit Preferences(Messages& messages) : messages_(messages) {}

  // The files as they are at the start; the view choices are written from here on.
  void Load(const AppServices& services);

  // What Apply changed beyond the settings themselves.
  struct Applied {
    Settings before;
    bool wordsReloaded = false;
  };
  // Takes the settings the properties dialog handed back and saves them; the folders stay, the
  // lap data file's name is taken only when the dialog set it. `portDevices` are written into
  // "ports.cfg"; the word lists are read again when their files changed.
  Applied Apply(const Settings& chosen, bool saveFileNameChosen,
                const std::map<std::string, std::string>& portDevices);
  // "lap.cfg" written again (the stopwatch changed a setting).
  void Save() const;

  // The view choices, written when they change once the start has read them.
  void ShowDriverSummary(bool shown, const QRect& place);
  void SpeakLapTimes(bool on);

  const Settings& Current() const { return settings_; }
  // The stopwatch and the device inputs read the settings through this one record.
  Settings& Shared() { return settings_; }
  const WordLists& Words() const { return words_; }
  const ViewSettings& View() const { return view_; }

 private:
  void SaveView();

  Messages& messages_;
  Settings settings_;
  WordLists words_;
  ViewSettings view_;
  bool loaded_ = false;
};

}  // namespace corvalen
