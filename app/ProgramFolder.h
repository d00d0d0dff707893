#pragma once

#include <string>

namespace corvalen {

// The program folder, where "lap.cfg", the word lists, "ports.cfg" and "corvalen.ini" live: the
// executable's own folder when the user may write there (a copy in a folder of its own, the
// build folder); otherwise, as for an installed program in /usr/bin, the user's configuration
// folder, $XDG_CONFIG_HOME/corvalen/ (~/.config/corvalen/). Always with a trailing separator.
std::string ProgramFolderFor(const std::string& executableFolder, bool executableFolderWritable,
                             const char* xdgConfigHome, const char* home);

// The program folder of this process, created when it is the configuration folder.
std::string FindProgramFolder(const std::string& executableFolder);

}  // namespace corvalen
