#pragma once

#include <cstdint>
#include <string>

namespace corvalen {

inline const std::string DefaultDriversFile = "Drivers.txt";
inline const std::string DefaultCommentsFile = "Comments.txt";
// "ＭＳ 明朝": the face name is kept as stored; the font set-up maps it to an installed face.
inline const std::string DefaultListFontName = "\xEF\xBC\xAD\xEF\xBC\xB3 \xE6\x98\x8E\xE6\x9C\x9D";

// The twelve user settings, persisted in "lap.cfg", and the two paths that go with them.
// Texts are byte strings: stored, compared and written without conversion.
struct Settings {
  std::string LapSoundMode;  // "0" none, "1" default sound, "2" LapSoundFile; compared as text
  std::string LapSoundFile;
  std::string AlarmSoundMode;  // same coding, converted to a number when the alarm falls due
  std::string AlarmSoundFile;
  int32_t AlarmInterval = 0;  // seconds; 0 or less: no alarm
  std::string ListFontName;
  int32_t ListFontSize = 0;  // points
  std::string DriversFile;
  std::string CommentsFile;
  std::string PortDesignator;  // "", "COM1".."COM4", "SW1".."SW4"
  int16_t AutoSave = 0;        // 0 off, anything else on
  std::string SaveFolder;      // ends with a separator, or empty

  // Not stored in "lap.cfg".
  std::string ProgramFolder;  // folder of the executable, with its trailing separator
  std::string SaveFileName;   // full path of the current lap data file
  // An installed program's folder for lap data files when SaveFolder is empty (with its trailing
  // separator); empty for a program in a folder of its own, whose files then go to the working
  // folder.
  std::string DocumentsFolder;
  bool Installed = false;  // run from the install prefix: a first start writes lap.cfg silently
  // A device lap sooner than this after the lap before it is not taken: a double detection at the
  // line, or two bytes the kernel handed over in one read. 0: off. Kept in "corvalen.ini", since
  // the format of "lap.cfg" is fixed.
  int32_t MinimumLapMs = 0;
};

// The longest minimum lap time that can be set: an hour, far beyond any lap that is a lap.
inline constexpr int32_t kLongestMinimumLapMs = 3'600'000;

// The folder new lap data files go into and the file dialogs start from.
inline const std::string& LapFolder(const Settings& s) {
  return s.SaveFolder.empty() ? s.DocumentsFolder : s.SaveFolder;
}

}  // namespace corvalen
