// Replacing a file whole: through symbolic links, never over a file the user may not write, and
// clearing what a killed save left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "core/AtomicFile.h"
#include "tests/support/TempDir.h"

namespace corvalen {
namespace {

namespace fs = std::filesystem;

TEST(AtomicFile, WritesThroughASymbolicLinkWhichStaysALink) {
  test::TempDir dir;
  fs::create_directory(dir.File("real"));
  dir.Write("real/laps.txt", "old");
  fs::create_symlink("real/laps.txt", dir.File("link.txt"));
  ASSERT_TRUE(WriteFileAtomically(dir.File("link.txt"), "new"));
  EXPECT_TRUE(fs::is_symlink(dir.File("link.txt")));
  EXPECT_EQ(dir.Read("real/laps.txt"), "new");
}

TEST(AtomicFile, ADanglingLinkCreatesItsTarget) {
  test::TempDir dir;
  fs::create_symlink("made.txt", dir.File("link.txt"));
  ASSERT_TRUE(WriteFileAtomically(dir.File("link.txt"), "new"));
  EXPECT_TRUE(fs::is_symlink(dir.File("link.txt")));
  EXPECT_EQ(dir.Read("made.txt"), "new");
}

// Root may write anything, so this only shows as an ordinary user (ctest runs it as one too).
TEST(AtomicFile, AFileTheUserMayNotWriteIsRefusedAndKept) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes every file; run as an ordinary user";
  test::TempDir dir;
  dir.Write("lap.cfg", "kept");
  fs::permissions(dir.File("lap.cfg"), fs::perms::owner_read);
  EXPECT_FALSE(WriteFileAtomically(dir.File("lap.cfg"), "new"));
  EXPECT_EQ(dir.Read("lap.cfg"), "kept");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 1) << "no temporary file left";
}

// The mask is read from the kernel's account of the process, never by setting it; a mask read
// wrong would give every new lap data file the wrong permissions.
TEST(AtomicFile, ANewFileFollowsTheUmaskAndAReplacedOneKeepsItsMode) {
  test::TempDir dir;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ASSERT_TRUE(WriteFileAtomically(dir.File("new.txt"), "new"));
  struct stat st {};
  ASSERT_EQ(::stat(dir.File("new.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

  dir.Write("kept.txt", "old");
  ::chmod(dir.File("kept.txt").c_str(), 0604);
  ASSERT_TRUE(WriteFileAtomically(dir.File("kept.txt"), "new"));
  ASSERT_EQ(::stat(dir.File("kept.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0604u);
  EXPECT_EQ(::umask(mask), mask) << "the mask is as it was";
}

TEST(AtomicFile, AFolderIsNoFile) {
  test::TempDir dir;
  fs::create_directory(dir.File("laps.txt"));
  EXPECT_FALSE(WriteFileAtomically(dir.File("laps.txt"), "new"));
  EXPECT_TRUE(fs::is_directory(dir.File("laps.txt")));
}

pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST(AtomicFile, TheNextSaveRemovesTemporaryFilesOfKilledSaves) {
  test::TempDir dir;
  const std::string dead = ".run.txt.corvalen-" + std::to_string(EndedProcess()) + "-a1B2c3";
  const std::string live = ".run.txt.corvalen-" + std::to_string(::getpid()) + "-a1B2c3";
  dir.Write(dead, "half");
  dir.Write(live, "in progress");
  dir.Write(".other.txt.a1B2c3", "not ours");
  ASSERT_TRUE(WriteFileAtomically(dir.File("other-run.txt"), "x"));
  EXPECT_FALSE(dir.Exists(dead));
  EXPECT_TRUE(dir.Exists(live)) << "a save still running keeps its file";
  EXPECT_TRUE(dir.Exists(".other.txt.a1B2c3"));
}

// A quit that would not wait for a slow disk leaves the newest rows only in the temporary file:
// the next save keeps it beside its target, under a name that says so, and says so once.
TEST(AtomicFile, ALeftoverHoldingRowsItsTargetLacksIsKept) {
  test::TempDir dir;
  TakeKeptLeftovers();
  const std::string pid = std::to_string(EndedProcess());
  dir.Write("run.txt", " 0,a\r\n");
  dir.Write(".run.txt.corvalen-" + pid + "-a1B2c3", " 0,a\r\n 1,b\r\n 2,c\r\n");
  dir.Write(".old.txt.corvalen-" + pid + "-d4E5f6", " 0,a\r\n");
  dir.Write("old.txt", " 0,a\r\n 1,b\r\n");
  ASSERT_TRUE(WriteFileAtomically(dir.File("next.txt"), "x"));

  const std::vector<std::string> kept = TakeKeptLeftovers();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].rfind(dir.File("run.unfinished-save-"), 0), 0u) << kept[0];
  EXPECT_EQ(kept[0].substr(kept[0].size() - 4), ".txt");
  EXPECT_EQ(dir.Read(kept[0].substr(dir.Path().size())), " 0,a\r\n 1,b\r\n 2,c\r\n");
  EXPECT_FALSE(dir.Exists(".old.txt.corvalen-" + pid + "-d4E5f6")) << "nothing its target lacks";
  EXPECT_TRUE(TakeKeptLeftovers().empty()) << "told once";
}

}  // namespace
}  // namespace corvalen
