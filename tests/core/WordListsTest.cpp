/*
 * Checks where the driver and comment lists are read from and what a failed read leaves behind. A
 * path is chosen from the configured name first, then the file's lines replace that list; the two
 * lists succeed or fail independently.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/WordLists.h"
#include "tests/support/TempDir.h"

namespace corvalen {
namespace {

using test::TempDir;
using Words = std::vector<std::string>;

// The comparison is exact, case included, and an empty name stays empty instead of turning into
// the program folder.
TEST(WordListPath, OnlyTheDefaultNameIsLookedUpBesideTheProgram) {
  EXPECT_EQ(WordListPath("Drivers.txt", "Drivers.txt", "/opt/c/"), "/opt/c/Drivers.txt");
  EXPECT_EQ(WordListPath("drivers.txt", "Drivers.txt", "/opt/c/"), "drivers.txt");
  EXPECT_EQ(WordListPath("/home/r/d.txt", "Drivers.txt", "/opt/c/"), "/home/r/d.txt");
  EXPECT_EQ(WordListPath("", "Drivers.txt", "/opt/c/"), "");
}

class LoadWordsTest : public ::testing::Test {
 protected:
  LoadWordsTest() {
    settings.ProgramFolder = program.Path();
    settings.DriversFile = "Drivers.txt";
    settings.CommentsFile = "Comments.txt";
  }
  TempDir program;
  Settings settings;
  WordLists lists;
};

TEST_F(LoadWordsTest, ReadsDefaultFilesFromProgramFolderWhateverTheCurrentDirectory) {
  program.Write("Drivers.txt", "Alice\r\n\r\n Bob \r\n");
  program.Write("Comments.txt", "pit\nflag");
  TempDir elsewhere;
  // The current directory belongs to the whole process, so it is put back right after the read;
  // later tests would otherwise start in this folder.
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(elsewhere.Path());
  ReadWordLists(settings, lists);
  std::filesystem::current_path(cwd);
  // Lines are taken as they stand: the blank one stays an entry and Bob keeps his spaces.
  EXPECT_EQ(lists.drivers, (Words{"Alice", "", " Bob "}));
  EXPECT_EQ(lists.comments, (Words{"pit", "flag"}));
}

TEST_F(LoadWordsTest, OtherNamesAreTheirOwnPaths) {
  TempDir other;
  other.Write("d.txt", "Carol\r\n");
  settings.DriversFile = other.File("d.txt");
  program.Write("drivers.TXT", "should not be read\r\n");
  settings.CommentsFile = "comments.TXT";  // relative to the current directory, not found there
  // Filled beforehand, so a list left alone can be told from one emptied by the failed read.
  lists.comments = {"kept"};
  ReadWordLists(settings, lists);
  EXPECT_EQ(lists.drivers, Words{"Carol"});
  EXPECT_EQ(lists.comments, Words{"kept"});
}

TEST_F(LoadWordsTest, UnreadableFileKeepsPreviousEntriesOfThatListOnly) {
  program.Write("Comments.txt", "new\r\n");
  lists.drivers = {"old driver"};
  lists.comments = {"old comment"};
  ReadWordLists(settings, lists);
  EXPECT_EQ(lists.drivers, Words{"old driver"});
  EXPECT_EQ(lists.comments, Words{"new"});

  settings.DriversFile = "";
  ReadWordLists(settings, lists);
  EXPECT_EQ(lists.drivers, Words{"old driver"}) << "an empty path is ignored";
}

}  // namespace
}  // namespace corvalen
