#include "core/KeptBeside.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <unordered_set>

#include "core/AtomicFile.h"
#include "core/PathText.h"

namespace corvalen {
namespace {

// Every whole line of `text`, each with its line end.
template <typename Each>
void ForEachLine(std::string_view text, Each each) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) return;  // a torn last line is no row
    each(text.substr(at, end + 1 - at));
    at = end + 1;
  }
}

bool HoldsLinesOthersLack(std::string_view file, std::string_view contents) {
  std::unordered_set<std::string_view> have;
  ForEachLine(contents, [&](std::string_view line) { have.insert(line); });
  bool more = false;
  ForEachLine(file, [&](std::string_view line) { more = more || !have.contains(line); });
  return more;
}

std::string FreeNameBeside(const std::string& path, const std::string& stamp) {
  const std::string folder = FolderPart(path);
  const std::string name = path.substr(folder.size());
  const auto dot = name.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string ext = stem.size() == name.size() ? std::string() : name.substr(dot);
  std::string kept = folder + stem + ".set-aside-" + stamp + ext;
  for (int n = 2; ::access(kept.c_str(), F_OK) == 0; ++n)
    kept = folder + stem + ".set-aside-" + stamp + "-" + std::to_string(n) + ext;
  return kept;
}

}  // namespace

std::string KeepBesideIfItHoldsMore(const std::string& path, std::string_view contents,
                                    const std::string& stamp) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream all;
  all << in.rdbuf();
  const std::string file = all.str();
  if (!HoldsLinesOthersLack(file, contents)) return {};
  // A copy, not a move: the file stays where the racer looks for it until the next save replaces
  // it, and the copy is written whole or not at all.
  const std::string kept = FreeNameBeside(path, stamp);
  return WriteFileAtomically(kept, file) ? kept : std::string();
}

}  // namespace corvalen
