/*
 * Checks how the program's folder is chosen: beside the executable for a writable copy of its own,
 * otherwise a corvalen folder under the user's configuration. The first test hands
 * ProgramFolderFor its inputs as plain values. The second lays out a small tree in a temporary
 * folder and calls FindProgramPlace, which is given only the executable's folder, so the rest has
 * to come from the disk and the environment. EnvironmentOverride points that environment into the
 * tree and puts it back when the test ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "program/ProgramFolder.h"
#include "tests/support/TempDir.h"

namespace corvalen {
namespace {

// Installed outranks writable: the row run by root has both true and still expects
// /root/.config/corvalen/.
TEST(ProgramFolder, BesideACopyOfItsOwnElseTheUsersConfiguration) {
  const struct {
    const char* name;
    const char* exe;
    bool installed;
    bool writable;
    // Null stands for a variable that is not set.
    const char* xdg;
    const char* home;
    const char* folder;
  } cases[] = {
      {"a copy in a folder of its own", "/opt/laps", false, true, "/cfg", "/home/r", "/opt/laps/"},
      {"a copy in a folder the user may not write", "/opt/laps", false, false, "/cfg", "/home/r",
       "/cfg/corvalen/"},
      {"installed, XDG_CONFIG_HOME set", "/usr/bin", true, false, "/cfg", "/home/r",
       "/cfg/corvalen/"},
      {"installed, run by root, who may write /usr/bin", "/usr/bin", true, true, nullptr, "/root",
       "/root/.config/corvalen/"},
      {"installed, no XDG_CONFIG_HOME", "/usr/bin", true, false, nullptr, "/home/r",
       "/home/r/.config/corvalen/"},
      {"a relative XDG_CONFIG_HOME does not count", "/usr/bin", true, false, "cfg", "/home/r",
       "/home/r/.config/corvalen/"},
      {"a trailing separator is not doubled", "/usr/bin", true, false, "/cfg/", "/home/r",
       "/cfg/corvalen/"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProgramFolderFor(c.exe, c.installed, c.writable, c.xdg, c.home), c.folder) << c.name;
}

// Sets an environment variable for a test's lifetime.
class EnvironmentOverride {
 public:
  EnvironmentOverride(const char* name, const std::string& value) : name_(name) {
    // Copied before setenv, which may invalidate what getenv returned. An unset variable leaves
    // old_ without a value, so the destructor can tell it from one set to an empty string.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~EnvironmentOverride() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; the test passes string
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

// Installed by the package or by `cmake --install`: the program in a bin folder with its desktop
// entry beside it. Its files and laps are then the user's, whoever may write beside it.
TEST(ProgramFolder, AnInstalledProgramIsKnownByItsDesktopEntry) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.Path() + "usr/bin");
  std::filesystem::create_directories(dir.Path() + "usr/share/applications");
  dir.Write("usr/share/applications/org.corvalen.Corvalen.desktop", "[Desktop Entry]\n");
  std::filesystem::create_directories(dir.Path() + "build");
  const EnvironmentOverride config("XDG_CONFIG_HOME", dir.Path() + "cfg");
  const EnvironmentOverride home("HOME", dir.Path() + "home");

  const ProgramPlace installed = FindProgramPlace(dir.Path() + "usr/bin");
  EXPECT_TRUE(installed.installed);
  EXPECT_EQ(installed.folder, dir.Path() + "cfg/corvalen/");
  // Nothing above made cfg, so FindProgramPlace itself has to create the folder.
  EXPECT_TRUE(std::filesystem::is_directory(installed.folder));
  EXPECT_EQ(installed.documentsFolder, dir.Path() + "home/Documents/Corvalen/");
  EXPECT_FALSE(std::filesystem::exists(installed.documentsFolder));  // made only when needed

  const ProgramPlace ownFolder = FindProgramPlace(dir.Path() + "build");
  EXPECT_FALSE(ownFolder.installed);
  EXPECT_EQ(ownFolder.folder, dir.Path() + "build/");
  EXPECT_EQ(ownFolder.documentsFolder, "");
}

}  // namespace
}  // namespace corvalen
