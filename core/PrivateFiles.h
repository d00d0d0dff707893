#pragma once

#include <string>

namespace corvalen {

// The program's own files hold what others on the machine have no business reading (the live
// timing key, every run kept): they are made readable by their owner alone, whatever the umask.

// Makes the folder and any missing folders above it with mode 0700; folders that exist keep
// their mode, as the user may have chosen it. False when the folder is not there afterwards.
bool MakePrivateFolder(const std::string& folder);

// Makes the file empty with mode 0600 when it is missing, so that whatever replaces or fills it
// later keeps that mode; a file of an earlier run readable by others is narrowed to its owner.
// Quietly does nothing where it cannot: the write that follows reports its own failure.
void MakePrivateFile(const std::string& path);

}  // namespace corvalen
