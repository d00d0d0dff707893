// Replacing a file whole: through symbolic links, never over a file the user may not write, and
// clearing what a killed save left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "base/AtomicFile.h"
#include "tests/support/TempDir.h"

namespace corvalen {
namespace {

namespace fs = std::filesystem;

TEST(AtomicFile, WritesThroughASymbolicLinkWhichStaysALink) {
  test::TempDir dir;
  fs::create_directory(dir.File("real"));
  dir.Write("real/laps.txt", "old");
  // The link's text is relative and is resolved from the link's own folder. Renaming a new file
  // over link.txt itself would replace the link and leave real/laps.txt old.
  fs::create_symlink("real/laps.txt", dir.File("link.txt"));
  ASSERT_TRUE(WriteFileAtomically(dir.File("link.txt"), "new"));
  EXPECT_TRUE(fs::is_symlink(dir.File("link.txt")));
  EXPECT_EQ(dir.Read("real/laps.txt"), "new");
}

TEST(AtomicFile, ADanglingLinkCreatesItsTarget) {
  test::TempDir dir;
  // made.txt does not exist yet, so the target's name has to come from the link's text.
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
  // A rename needs write permission on the folder only, so the file's own mode must be checked or
  // it would be replaced all the same.
  fs::permissions(dir.File("lap.cfg"), fs::perms::owner_read);
  EXPECT_FALSE(WriteFileAtomically(dir.File("lap.cfg"), "new"));
  EXPECT_EQ(dir.Read("lap.cfg"), "kept");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 1) << "no temporary file left";
}

TEST(AtomicFile, AFolderIsNoFile) {
  test::TempDir dir;
  fs::create_directory(dir.File("laps.txt"));
  EXPECT_FALSE(WriteFileAtomically(dir.File("laps.txt"), "new"));
  EXPECT_TRUE(fs::is_directory(dir.File("laps.txt")));
}

// Gives the id of a process that has ended. Without the wait the child would remain as a zombie,
// whose id still counts as existing. The child leaves by _exit so that it does not run the test
// program's exit handlers.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST(AtomicFile, TheNextSaveRemovesTemporaryFilesOfKilledSaves) {
  test::TempDir dir;
  // The name carries the id of the saving process, which tells a dead save from a running one. The
  // save below has another target in the same folder and still clears run.txt's leftover; a name
  // without the marker is left alone.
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

}  // namespace
}  // namespace corvalen
