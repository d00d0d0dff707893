#include "core/ConfigFile.h"

#include <filesystem>
#include <vector>

#include "core/AtomicFile.h"
#include "core/IntText.h"
#include "core/TextLines.h"

namespace corvalen {
namespace {

const std::string kFence = "=Parameters=";
constexpr std::size_t kLineCount = 14;

enum class ParseResult { Ok, Malformed, BadNumber };

// Lines 2 to 13 in order; stops at the first number that does not convert.
ParseResult TakeFields(const std::vector<std::string>& lines, Settings& s) {
  s.LapSoundMode = lines[1];
  s.LapSoundFile = lines[2];
  s.AlarmSoundMode = lines[3];
  s.AlarmSoundFile = lines[4];
  const auto interval = TextToInt(lines[5]);
  if (!interval) return ParseResult::BadNumber;
  s.AlarmInterval = *interval;
  s.ListFontName = lines[6];
  const auto size = TextToInt(lines[7]);
  if (!size) return ParseResult::BadNumber;
  s.ListFontSize = *size;
  s.DriversFile = lines[8];
  s.CommentsFile = lines[9];
  s.PortDesignator = lines[10];
  const auto autoSave = TextToInt(lines[11]);
  if (!autoSave) return ParseResult::BadNumber;
  // Only the low 16 bits are kept: 65536 reads as 0 (off), 65535 as -1 (on).
  s.AutoSave = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(*autoSave)));
  s.SaveFolder = lines[12];
  return ParseResult::Ok;
}

}  // namespace

void SetDefaultSettings(Settings& s) {
  s.LapSoundMode = "1";
  s.LapSoundFile.clear();
  s.AlarmSoundMode = "0";
  s.AlarmSoundFile.clear();
  s.AlarmInterval = 0;
  s.ListFontName = DefaultListFontName;
  s.ListFontSize = 10;
  s.DriversFile = DefaultDriversFile;
  s.CommentsFile = DefaultCommentsFile;
  s.PortDesignator.clear();
  s.AutoSave = 0;
  s.SaveFolder.clear();
}

void ReadSettingsFile(Settings& s, Messages& messages) {
  const std::string path = s.ProgramFolder + ConfigFileName;
  // An installed program's first start has no lap.cfg yet in the user's folder: nothing is wrong
  // there, so the defaults are written without a word. A damaged or unreadable file still says so.
  std::error_code failed;
  if (s.Installed && !std::filesystem::exists(std::filesystem::symlink_status(path, failed))) {
    SetDefaultSettings(s);
    WriteSettingsFile(s, messages);
    return;
  }
  const auto data = ReadWholeFile(path, kSettingsFileBytes);
  ParseResult result = ParseResult::BadNumber;  // an unreadable file is handled like a bad number
  if (data) {
    const auto lines = SplitLines(*data);
    if (lines.size() < kLineCount || lines[0] != kFence || lines[13] != kFence)
      result = ParseResult::Malformed;
    else
      result = TakeFields(lines, s);
  }

  switch (result) {
    case ParseResult::Ok:
      return;
    case ParseResult::Malformed:
      // The file is left alone so the user can still repair it by hand.
      messages.Show("Illegal 'lap.cfg'.");
      SetDefaultSettings(s);
      return;
    case ParseResult::BadNumber:
      messages.Show("Can not open 'lap.cfg'.");
      SetDefaultSettings(s);
      WriteSettingsFile(s, messages);
      return;
  }
}

std::string FormatParameters(const Settings& s) {
  const std::string lines[kLineCount] = {
      kFence,           s.LapSoundMode,
      s.LapSoundFile,   s.AlarmSoundMode,
      s.AlarmSoundFile, IntToText(s.AlarmInterval),
      s.ListFontName,   IntToText(s.ListFontSize),
      s.DriversFile,    s.CommentsFile,
      s.PortDesignator, IntToText(s.AutoSave),
      s.SaveFolder,     kFence,
  };
  std::string out;
  for (const auto& line : lines) out += line + "\r\n";
  return out;
}

void WriteSettingsFile(const Settings& s, Messages& messages) {
  if (!WriteFileAtomically(s.ProgramFolder + ConfigFileName, FormatParameters(s)))
    messages.Show("Can not write 'lap.cfg'.");
}

}  // namespace corvalen
