#pragma once

#include <string>

namespace corvalen {

// The part of a path after its last separator (all of it when it has none): a file's own name,
// what a save dialog proposes.
inline std::string NamePart(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The part up to and with the last separator; empty when the path has none.
inline std::string FolderPart(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace corvalen
