// Where the single-instance lock lives: never in a folder that other users share, so one
// user's run (or what a kill left of it) cannot lock another user out.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "program/SingleInstance.h"
#include "tests/support/FileMode.h"
#include "tests/support/TempDir.h"

namespace corvalen {
namespace {

namespace fs = std::filesystem;

using test::ModeOf;

TEST(LockFolder, TheRuntimeFolderWhenSetAndThere) {
  test::TempDir dir;
  fs::create_directory(dir.File("run"));
  const std::string run = dir.File("run");
  EXPECT_EQ(LockFolder(run.c_str(), dir.File("tmp"), "racer", dir.File("home")), run);
}

TEST(LockFolder, WithoutARuntimeFolderAPrivateOneOfTheUsersOwn) {
  const struct {
    const char* name;
    bool set;
    const char* value;
    bool underTest;  // the value is a path inside the test's folder
  } cases[] = {
      {"unset", false, "", false},
      {"empty", true, "", false},
      {"a folder not made", true, "gone", true},
      {"relative", true, "run", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    fs::create_directory(dir.File("tmp"));
    const std::string value = c.underTest ? dir.File(c.value) : std::string(c.value);
    const std::string folder =
        LockFolder(c.set ? value.c_str() : nullptr, dir.File("tmp"), "racer", dir.File("home"));
    EXPECT_EQ(folder, dir.File("tmp/runtime-racer"));
    EXPECT_EQ(ModeOf(folder), 0700u);
  }
}

TEST(LockFolder, UsersDoNotShareOne) {
  test::TempDir dir;
  fs::create_directory(dir.File("tmp"));
  EXPECT_EQ(LockFolder(nullptr, dir.File("tmp"), "anna", dir.File("a")),
            dir.File("tmp/runtime-anna"));
  EXPECT_EQ(LockFolder(nullptr, dir.File("tmp"), "ben", dir.File("b")),
            dir.File("tmp/runtime-ben"));
}

TEST(LockFolder, AnOpenFolderOfTheUsersIsNarrowed) {
  test::TempDir dir;
  fs::create_directories(dir.File("tmp/runtime-racer"));
  fs::permissions(dir.File("tmp/runtime-racer"), fs::perms(0777));
  EXPECT_EQ(LockFolder(nullptr, dir.File("tmp"), "racer", dir.File("home")),
            dir.File("tmp/runtime-racer"));
  EXPECT_EQ(ModeOf(dir.File("tmp/runtime-racer")), 0700u);
}

// Someone else's folder, or a link planted where the folder would be, is not used: the lock
// goes to the user's own cache.
TEST(LockFolder, AFolderNotTheUsersOwnIsPassedOver) {
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "a link" : "another user's folder");
    test::TempDir dir;
    fs::create_directory(dir.File("elsewhere"));
    fs::create_directory(dir.File("tmp"));
    if (link) {
      fs::create_directory_symlink(dir.File("elsewhere"), dir.File("tmp/runtime-racer"));
    } else {
      if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
      fs::create_directory(dir.File("tmp/runtime-racer"));
      ASSERT_EQ(::chown(dir.File("tmp/runtime-racer").c_str(), 65534, 65534), 0);
    }
    const std::string folder = LockFolder(nullptr, dir.File("tmp"), "racer", dir.File("home"));
    EXPECT_EQ(folder, dir.File("home/.cache/corvalen"));
    EXPECT_EQ(ModeOf(folder), 0700u);
  }
}

}  // namespace
}  // namespace corvalen
