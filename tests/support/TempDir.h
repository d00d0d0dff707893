/*
 * Makes a uniquely named folder under the system's temporary directory and deletes it with its
 * contents on destruction, so the object must outlive every use of its files.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace corvalen::test {

// A fresh folder per test, removed afterwards. Path() ends with a separator, like ProgramFolder.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvalen-XXXXXX").string();
    // mkdtemp fills in the X's in place and needs them last, so the slash is added afterwards.
    path_ = ::mkdtemp(pattern.data());
    path_ += '/';
  }
  ~TempDir() {
    std::error_code ignored;
    // Owner rights come back first, so a folder a test made read-only can still be emptied.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + name; }

  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(File(name), std::ios::binary) << bytes;
  }
  // A file that cannot be opened reads as an empty string.
  std::string Read(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }

 private:
  std::string path_;
};

}  // namespace corvalen::test
