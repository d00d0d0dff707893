#include "program/ProgramFolder.h"

#include <unistd.h>

#include <QDir>
#include <QStandardPaths>
#include <cstdlib>
#include <filesystem>

#include "text/LocalText.h"
#include "core/PrivateFiles.h"

namespace corvalen {
namespace {

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// Installed, by the package or `cmake --install`, wherever the prefix: the program lies in the
// prefix's bin folder with its desktop entry beside it in share/applications. A build folder or an
// unpacked archive has no such entry.
bool IsInstallFolder(const std::string& executableFolder) {
  const std::filesystem::path folder(executableFolder);
  std::error_code failed;
  return folder.filename() == "bin" &&
         std::filesystem::is_regular_file(
             folder.parent_path() / "share/applications/org.corvalen.Corvalen.desktop", failed);
}

std::string DocumentsFolder() {
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty()) documents = QDir::homePath() + QStringLiteral("/Documents");
  return WithSlash(Bytes(documents) + "/Corvalen");
}

}  // namespace

std::string ProgramFolderFor(const std::string& executableFolder, bool installed,
                             bool executableFolderWritable, const char* xdgConfigHome,
                             const char* home) {
  if (!installed && executableFolderWritable) return WithSlash(executableFolder);
  // An XDG base folder must be absolute to count; otherwise the default under the home folder.
  std::string config;
  if (xdgConfigHome && xdgConfigHome[0] == '/')
    config = xdgConfigHome;
  else
    config = std::string(home && home[0] ? home : "") + "/.config";
  return WithSlash(WithSlash(config) + "corvalen");
}

ProgramPlace FindProgramPlace(const std::string& executableFolder) {
  ProgramPlace place;
  place.installed = IsInstallFolder(executableFolder);
  const bool writable = ::access(executableFolder.c_str(), W_OK) == 0;
  place.folder = ProgramFolderFor(executableFolder, place.installed, writable,
                                  std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  if (place.installed || !writable) {
    // A folder that cannot be made shows up as "Can not open 'lap.cfg'.".
    MakePrivateFolder(place.folder);
  }
  if (place.installed) place.documentsFolder = DocumentsFolder();
  return place;
}

}  // namespace corvalen
