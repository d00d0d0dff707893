#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvalen {

// Replaces a file as a whole or not at all: the new contents go to a temporary file in the same
// folder, which is flushed to disk and then renamed over the target. A crash or a full disk in
// between leaves the old file exactly as it was, so a lap record or the settings are never lost
// half-written. A symbolic link is written through (it stays a link to the new contents); a file
// the user may not write is refused, not replaced; temporary files that a killed save left in the
// folder are removed by the next save there, except one that holds lines its target lacks: that
// one is kept beside the target as "<name>.unfinished-save-<yymmdd_hhmmss><extension>".
class AtomicFile {
 public:
  explicit AtomicFile(std::string path);
  ~AtomicFile();  // discards the temporary file unless Commit succeeded
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool Open();
  // Buffered; a failure is remembered and reported by Commit.
  void Write(std::string_view bytes);
  bool Commit();

 private:
  bool Flush();
  void Discard();

  std::string path_;
  std::string target_;  // path_, or the file its link points to
  std::string tempPath_;
  int fd_ = -1;
  bool failed_ = false;
  std::string buffer_;
};

// One-shot helper: true when the file now holds exactly the given bytes.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace corvalen

namespace corvalen {

// The leftovers kept since the last call (full paths), so that the user can be told once.
std::vector<std::string> TakeKeptLeftovers();

}  // namespace corvalen
