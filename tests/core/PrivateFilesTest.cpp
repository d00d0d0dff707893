// The program's own folder and files are its user's alone, whatever the umask, without
// touching what the user set up.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/PrivateFiles.h"
#include "tests/support/FileMode.h"
#include "tests/support/TempDir.h"

namespace corvalen {
namespace {

namespace fs = std::filesystem;

using test::ModeOf;

// A common umask, which would leave new files readable by everyone.
class PrivateFiles : public ::testing::Test {
 protected:
  // umask belongs to the whole process and returns the mask it replaces; keeping that for TearDown
  // stops 022 from reaching tests that run later.
  void SetUp() override { saved_ = ::umask(022); }
  void TearDown() override { ::umask(saved_); }
  test::TempDir dir;

 private:
  mode_t saved_ = 0;
};

// Two missing levels are made in one call and both must end at 0700, not the last one alone, while
// the existing parent stays at 0755.
TEST_F(PrivateFiles, EveryFolderMadeIsPrivateAndThoseThatExistedKeepTheirMode) {
  fs::create_directory(dir.File("home"));
  fs::permissions(dir.File("home"), fs::perms(0755));
  ASSERT_TRUE(MakePrivateFolder(dir.File("home/.config/corvalen/")));
  EXPECT_EQ(ModeOf(dir.File("home")), 0755u);
  EXPECT_EQ(ModeOf(dir.File("home/.config")), 0700u);
  EXPECT_EQ(ModeOf(dir.File("home/.config/corvalen")), 0700u);
  EXPECT_TRUE(MakePrivateFolder(dir.File("home/.config/corvalen"))) << "made already";
}

// A plain file stands where a parent folder is needed, so the path cannot be made and the result
// is false.
TEST_F(PrivateFiles, AFolderThatCannotBeMadeIsSaid) {
  dir.Write("plain", "a file where a folder should be");
  EXPECT_FALSE(MakePrivateFolder(dir.File("plain/corvalen")));
}

struct FileCase {
  const char* name;
  bool exists;
  mode_t before;
  mode_t after;
};

// Deriving from PrivateFiles gives these cases the same umask and temporary folder.
class PrivateFileModes : public PrivateFiles, public ::testing::WithParamInterface<FileCase> {};

// A missing file is made, empty, with 0600. Group and other bits are taken away, as 0660 becomes
// 0600, but no owner bit is added: 0400 stays 0400.
TEST_P(PrivateFileModes, TheFileEndsReadableByItsOwnerOnlyAndKeepsItsContents) {
  const FileCase& c = GetParam();
  const std::string path = dir.File("corvalen.ini");
  if (c.exists) {
    dir.Write("corvalen.ini", "[View]\n");
    fs::permissions(path, fs::perms(c.before));
  }
  MakePrivateFile(path);
  EXPECT_EQ(ModeOf(path), c.after);
  EXPECT_EQ(dir.Read("corvalen.ini"), c.exists ? "[View]\n" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrivateFileModes,
    ::testing::Values(FileCase{"Missing", false, 0, 0600},
                      FileCase{"WorldReadableFromAnEarlierRun", true, 0644, 0600},
                      FileCase{"GroupWritable", true, 0660, 0600},
                      FileCase{"PrivateAlready", true, 0600, 0600},
                      FileCase{"ReadOnlyForItsOwnerStaysSo", true, 0400, 0400}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrivateFiles, ALinkIsLeftAsItIs) {
  dir.Write("target.ini", "kept");
  fs::permissions(dir.File("target.ini"), fs::perms(0644));
  fs::create_symlink("target.ini", dir.File("corvalen.ini"));
  // Changing a mode by path normally follows a link, which would turn the target's 0644 into 0600.
  MakePrivateFile(dir.File("corvalen.ini"));
  EXPECT_EQ(ModeOf(dir.File("target.ini")), 0644u);
  EXPECT_EQ(dir.Read("target.ini"), "kept");
}

}  // namespace
}  // namespace corvalen
