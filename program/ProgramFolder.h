#pragma once

#include <string>

namespace corvalen {

// Where this copy of the program keeps its files.
struct ProgramPlace {
  // The program folder, where "lap.cfg", the word lists, "ports.cfg" and "corvalen.ini" live.
  // Always with a trailing separator.
  std::string folder;
  // Run from the folder it was installed into (/usr/bin): its files are the user's, wherever the
  // program itself lies, and for root too.
  bool installed = false;
  // An installed program's lap data files go here when no save folder is set, never into the
  // folder it happened to be started from; made when first needed. Empty for a program run from
  // a folder of its own, whose empty save folder keeps meaning the working folder.
  std::string documentsFolder;
};

// The program folder: the executable's own folder when it is a copy in a folder of its own that
// the user may write (the build folder, an unpacked archive); for an installed program, and for a
// copy the user may not write beside, the user's configuration folder, $XDG_CONFIG_HOME/corvalen/
// (~/.config/corvalen/).
std::string ProgramFolderFor(const std::string& executableFolder, bool installed,
                             bool executableFolderWritable, const char* xdgConfigHome,
                             const char* home);

// The place of this process, run from executableFolder. The configuration folder is made here
// when it is the program folder; the documents folder only when a lap file is first written.
ProgramPlace FindProgramPlace(const std::string& executableFolder);

}  // namespace corvalen
