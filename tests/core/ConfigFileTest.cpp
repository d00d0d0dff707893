/*
 * Feeds "lap.cfg" to the reader as exact bytes and checks the settings, the messages and what is
 * then on the disk. The fixture points one settings record at a temporary folder; Load writes the
 * file there and reads it into that record, and FormatParameters turns the record back into bytes
 * for comparing. Messages pile up in the fake, so the loops clear them before each case. Two
 * failures are kept apart: a file of the wrong shape is left as it is, while a missing file or a
 * bad number is overwritten with the defaults.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/TextLines.h"
#include "core/ConfigFile.h"
#include "tests/support/FakeMessages.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace corvalen {
namespace {

using test::FakeMessages;
using test::TempDir;

// Fourteen lines with the fence first and last. The empty ones are values too (both sound files,
// the port and the save folder) and hold the places of the lines after them. The font name is in
// UTF-8.
const std::string kDefaultFile =
    "=Parameters=\r\n1\r\n\r\n0\r\n\r\n0\r\n"
    "\xEF\xBC\xAD\xEF\xBC\xB3 \xE6\x98\x8E\xE6\x9C\x9D\r\n"
    "10\r\nDrivers.txt\r\nComments.txt\r\n\r\n0\r\n\r\n=Parameters=\r\n";

// A valid file with every line distinct from the defaults; fields can be swapped out by line.
std::vector<std::string> SampleLines() {
  // The place in the list is the meaning, so the tests swap lines by index: 5 is the interval, 7
  // the font size, 11 AutoSave and 13 the closing fence.
  return {"=Parameters=",   "2",
          "/snd/lap.wav",   "1",
          "/snd/alarm.wav", "30",
          "Sans",           "12",
          "/w/drivers.txt", "/w/comments.txt",
          "COM2",           "1",
          "/laps/",         "=Parameters="};
}

// The last line gets its line end as well, as in a file the program writes.
std::string Join(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string out;
  for (const auto& l : lines) out += l + end;
  return out;
}

std::string LineOf(const std::string& bytes, std::size_t index) { return SplitLines(bytes)[index]; }

class ConfigFileTest : public ::testing::Test {
 protected:
  // The path ends in a separator, since names are appended to it directly.
  ConfigFileTest() { settings.ProgramFolder = dir.Path(); }

  // Reads into the same record each time, so values of an earlier Load are still there when the
  // next one starts.
  void Load(const std::string& bytes) {
    dir.Write("lap.cfg", bytes);
    ReadSettingsFile(settings, messages);
  }
  Settings Defaults() const {
    Settings d;
    SetDefaultSettings(d);
    return d;
  }
  // Compares the whole formatted text, which covers each field the file holds at once.
  void ExpectDefaults() const { EXPECT_EQ(FormatParameters(settings), kDefaultFile); }

  TempDir dir;
  Settings settings;
  FakeMessages messages;
};

TEST_F(ConfigFileTest, MissingFileShowsOpenMessageAndWritesDefaults) {
  ReadSettingsFile(settings, messages);
  EXPECT_EQ(messages.shown, std::vector<std::string>{"Can not open 'lap.cfg'."});
  ExpectDefaults();
  EXPECT_EQ(dir.Read("lap.cfg"), kDefaultFile);
}

// An installed program keeps lap.cfg in a folder made for it: there, no file yet is its first
// start, not a fault. A file that is there but wrong is still said.
TEST_F(ConfigFileTest, AnInstalledProgramsFirstStartWritesTheDefaultsSilently) {
  // The flag silences only the missing file. It stays set for the cases below, where a file is
  // present and its faults are still reported.
  settings.Installed = true;
  ReadSettingsFile(settings, messages);
  EXPECT_TRUE(messages.shown.empty());
  ExpectDefaults();
  EXPECT_EQ(dir.Read("lap.cfg"), kDefaultFile);

  auto badNumber = SampleLines();
  badNumber[7] = "twelve";
  const struct {
    const char* name;
    std::string bytes;
    const char* said;
  } cases[] = {
      {"damaged", "=Parameters=\r\n", "Illegal 'lap.cfg'."},
      {"a bad number", Join(badNumber), "Can not open 'lap.cfg'."},
  };
  for (const auto& c : cases) {
    messages.shown.clear();
    Load(c.bytes);
    EXPECT_EQ(messages.shown, std::vector<std::string>{c.said}) << c.name;
  }
}

TEST_F(ConfigFileTest, ValidFileIsTakenWithoutMessage) {
  Load(Join(SampleLines()));
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(settings.LapSoundMode, "2");
  EXPECT_EQ(settings.LapSoundFile, "/snd/lap.wav");
  EXPECT_EQ(settings.AlarmSoundMode, "1");
  EXPECT_EQ(settings.AlarmSoundFile, "/snd/alarm.wav");
  EXPECT_EQ(settings.AlarmInterval, 30);
  EXPECT_EQ(settings.ListFontName, "Sans");
  EXPECT_EQ(settings.ListFontSize, 12);
  EXPECT_EQ(settings.DriversFile, "/w/drivers.txt");
  EXPECT_EQ(settings.CommentsFile, "/w/comments.txt");
  EXPECT_EQ(settings.PortDesignator, "COM2");
  EXPECT_EQ(settings.AutoSave, 1);
  EXPECT_EQ(settings.SaveFolder, "/laps/");
  // What was read is written back byte for byte.
  EXPECT_EQ(FormatParameters(settings), Join(SampleLines()));
}

// The fence must match exactly at both ends, and at least fourteen lines are needed. In the last
// case byte 20 is the "d" of "/snd/lap.wav" (14 bytes of fence, 3 of "2", then the path), so the
// text ends at "/sn" on its third line.
TEST_F(ConfigFileTest, MalformedFilesGiveDefaultsAndStayUntouched) {
  auto lowerFence = SampleLines();
  lowerFence[0] = "=parameters=";
  auto blankAfterFence = SampleLines();
  blankAfterFence[0] = "=Parameters= ";
  auto badLastFence = SampleLines();
  badLastFence[13] = "=Parameters";
  auto thirteen = SampleLines();
  thirteen.pop_back();
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"13 lines", Join(thirteen)},
      {"fence in lower case", Join(lowerFence)},
      {"fence followed by a blank", Join(blankAfterFence)},
      {"line 14 not the fence", Join(badLastFence)},
      {"NUL cuts the file short", Join(SampleLines()).replace(20, 1, std::string(1, '\0'))},
  };
  for (const auto& c : cases) {
    messages.shown.clear();
    Load(c.bytes);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Illegal 'lap.cfg'."}) << c.name;
    ExpectDefaults();
    // The damaged file keeps its bytes, so that whatever the user had in it can still be rescued
    // by hand.
    EXPECT_EQ(dir.Read("lap.cfg"), c.bytes) << c.name;
  }
}

// Blanks are accepted before a number but not after it, and an empty text is no number. 2147483648
// is one more than a signed 32-bit integer can hold.
TEST_F(ConfigFileTest, NumberLinesFollowTheIntegerConversion) {
  const struct {
    const char* name;
    std::size_t line;  // 0-based
    const char* text;
    bool ok;
  } cases[] = {
      {"interval with leading blank", 5, " 30", true},
      {"interval with trailing blank", 5, "30 ", false},
      {"interval letters", 5, "abc", false},
      {"font size empty", 7, "", false},
      {"font size out of range", 7, "2147483648", false},
      {"autosave letters", 11, "on", false},
  };
  for (const auto& c : cases) {
    messages.shown.clear();
    auto lines = SampleLines();
    lines[c.line] = c.text;
    Load(Join(lines));
    if (c.ok) {
      EXPECT_TRUE(messages.shown.empty()) << c.name;
      EXPECT_EQ(settings.AlarmInterval, 30) << c.name;
    } else {
      // A bad number is reported as a file that cannot be opened, not as an illegal one, and here
      // the file is replaced. The good lines around it are lost with it.
      EXPECT_EQ(messages.shown, std::vector<std::string>{"Can not open 'lap.cfg'."}) << c.name;
      ExpectDefaults();
      EXPECT_EQ(dir.Read("lap.cfg"), kDefaultFile) << c.name;
    }
  }
}

// The number is read in full and then cut to a signed 16-bit value. 65536 is 0x10000, whose low
// half is 0; 65535 is 0xFFFF, which reads as -1. The cut value is what gets written back, so
// "65535" in the file becomes "-1".
TEST_F(ConfigFileTest, AutoSaveKeepsItsLow16Bits) {
  const struct {
    const char* text;
    int16_t value;
    const char* written;
  } cases[] = {{"2", 2, "2"}, {"65536", 0, "0"}, {"65535", -1, "-1"}, {"-1", -1, "-1"}};
  for (const auto& c : cases) {
    auto lines = SampleLines();
    lines[11] = c.text;
    Load(Join(lines));
    EXPECT_EQ(settings.AutoSave, c.value) << c.text;
    EXPECT_EQ(LineOf(FormatParameters(settings), 11), c.written) << c.text;
  }
}

// Lines after the fourteenth are ignored, not taken as a fault, and bare LF is read like CR LF.
// Neither survives a write, which produces the program's own form.
TEST_F(ConfigFileTest, ExtraLinesAndOtherLineEndsAreRead) {
  auto fifteen = SampleLines();
  fifteen.push_back("extra");
  Load(Join(fifteen));
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(settings.SaveFolder, "/laps/");
  WriteSettingsFile(settings, messages);
  EXPECT_EQ(dir.Read("lap.cfg"), Join(SampleLines())) << "line 15 is gone after a write";

  Load(Join(SampleLines(), "\n"));
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(settings.PortDesignator, "COM2");
  WriteSettingsFile(settings, messages);
  EXPECT_EQ(dir.Read("lap.cfg"), Join(SampleLines())) << "written back with CR LF";
}

// Upper and lower case, UTF-8 bytes and blanks at either end of a path all belong to the value;
// nothing is trimmed.
TEST_F(ConfigFileTest, TextsAreKeptByteForByte) {
  auto lines = SampleLines();
  lines[8] = "drivers.TXT";
  lines[6] =
      "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";
  lines[2] = " spaced path ";
  Load(Join(lines));
  EXPECT_EQ(settings.DriversFile, "drivers.TXT");
  EXPECT_EQ(settings.ListFontName, lines[6]);
  EXPECT_EQ(settings.LapSoundFile, " spaced path ");
}

// The missing folder makes the read fail, and then the attempt to write the defaults, which gives
// two messages in that order. The defaults are in force in memory all the same.
TEST_F(ConfigFileTest, UnwritableFolderReportsOpenThenWrite) {
  settings.ProgramFolder = dir.Path() + "missing-folder/";
  ReadSettingsFile(settings, messages);
  EXPECT_EQ(messages.shown,
            (std::vector<std::string>{"Can not open 'lap.cfg'.", "Can not write 'lap.cfg'."}));
  ExpectDefaults();
}

// A write that fails half way (here: the file size limit) must leave the old file as it was.
TEST_F(ConfigFileTest, FailedWriteLeavesOldFileIntact) {
  const std::string old = Join(SampleLines());
  dir.Write("lap.cfg", old);
  // The long folder name takes the new file far beyond the limit of 100 bytes set below, so the
  // write has to break off.
  settings.SaveFolder = std::string(4096, 'x');

  {
    // Held in a block of its own, so that the limit has ended before the checks run.
    test::FileSizeLimit limit(100);
    WriteSettingsFile(settings, messages);
  }

  EXPECT_EQ(messages.shown, std::vector<std::string>{"Can not write 'lap.cfg'."});
  EXPECT_EQ(dir.Read("lap.cfg"), old);
  EXPECT_EQ(settings.SaveFolder.size(), 4096u) << "the record is unchanged";
  // The one entry is lap.cfg itself.
  const auto entries = std::distance(std::filesystem::directory_iterator(dir.Path()), {});
  EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

}  // namespace
}  // namespace corvalen
