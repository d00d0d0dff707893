/*
 * Opens the one ini file shared by the program's choices, separately for reading and for writing.
 */
#include "session/ProgramIni.h"

#include "core/PrivateFiles.h"
#include "text/LocalText.h"

namespace corvalen {
namespace {

// No separator is added, so the folder must already end with one.
QString FileIn(const std::string& programFolder) {
  return Local(programFolder) + QStringLiteral("corvalen.ini");
}

}  // namespace

std::unique_ptr<QSettings> ProgramIni::ForReading(const std::string& programFolder) {
  return std::make_unique<QSettings>(FileIn(programFolder), QSettings::IniFormat);
}

std::unique_ptr<QSettings> ProgramIni::ForWriting(const std::string& programFolder) {
  // Done before QSettings opens the file, so nothing is written ahead of it.
  MakePrivateFile(Bytes(FileIn(programFolder)));
  return std::make_unique<QSettings>(FileIn(programFolder), QSettings::IniFormat);
}

}  // namespace corvalen
