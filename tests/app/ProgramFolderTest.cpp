/*
 * Runs one table of cases through ProgramFolderFor and compares the folder it picks; each expected
 * folder ends in exactly one separator.
 */
#include <gtest/gtest.h>

#include "app/ProgramFolder.h"

namespace corvalen {
namespace {

// The writable flag outranks the environment: with /cfg set, a writable /opt/laps still gives
// /opt/laps/. Only the unwritable cases look at xdg, then home.
TEST(ProgramFolder, BesideTheExecutableWhenWritableElseTheUsersConfiguration) {
  const struct {
    const char* name;
    const char* exe;
    bool writable;
    const char* xdg;
    const char* home;
    const char* folder;
  } cases[] = {
      {"a copy in a folder of its own", "/opt/laps", true, "/cfg", "/home/r", "/opt/laps/"},
      {"installed, XDG_CONFIG_HOME set", "/usr/bin", false, "/cfg", "/home/r", "/cfg/corvalen/"},
      {"installed, no XDG_CONFIG_HOME", "/usr/bin", false, nullptr, "/home/r",
       "/home/r/.config/corvalen/"},
      {"a relative XDG_CONFIG_HOME does not count", "/usr/bin", false, "cfg", "/home/r",
       "/home/r/.config/corvalen/"},
      {"a trailing separator is not doubled", "/usr/bin", false, "/cfg/", "/home/r",
       "/cfg/corvalen/"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProgramFolderFor(c.exe, c.writable, c.xdg, c.home), c.folder) << c.name;
}

}  // namespace
}  // namespace corvalen
