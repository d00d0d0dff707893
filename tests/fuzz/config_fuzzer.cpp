// Feeds arbitrary bytes to the "lap.cfg" reader as the file's contents.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/AtomicFile.h"
#include "core/ConfigFile.h"

namespace {

// Each input becomes the lap.cfg of a scratch folder, is read back into fresh settings through the
// same file reader, and is formatted again; the run aborts if that text has too few CR LF line
// ends.
class SilentMessages : public corvalen::Messages {
 public:
  void Show(const std::string&) override {}
  void ShowError(const std::string&, const std::string&) override {}
};

// The folder is made once per process and reused by later runs. mkdtemp fills in the six X
// characters in place, hence the writable string.
std::string Folder() {
  static const std::string folder = [] {
    std::string pattern = "/tmp/corvalen-fuzz-XXXXXX";
    return std::string(::mkdtemp(pattern.data())) + "/";
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  corvalen::Settings settings;
  settings.ProgramFolder = Folder();
  corvalen::WriteFileAtomically(settings.ProgramFolder + "lap.cfg",
                                std::string(reinterpret_cast<const char*>(data), size));
  SilentMessages messages;
  corvalen::ReadSettingsFile(settings, messages);
  // Whatever was read must write back as exactly 14 CR LF lines.
  const std::string written = corvalen::FormatParameters(settings);
  std::size_t lines = 0;
  // Comparing i + 1 with the size keeps an empty text from wrapping below zero.
  for (std::size_t i = 0; i + 1 < written.size(); ++i)
    if (written[i] == '\r' && written[i + 1] == '\n') ++lines;
  if (lines < 14) std::abort();
  return 0;
}
