#pragma once

#include <QSettings>
#include <memory>
#include <string>

namespace corvalen {

// "corvalen.ini" in the program folder: the choices that "lap.cfg" has no place for (the
// views, live timing, the device). It keeps the live page's key, so whoever writes to it makes
// it its user's alone first, whichever choice comes first.
class ProgramIni {
 public:
  static std::unique_ptr<QSettings> ForReading(const std::string& programFolder);
  static std::unique_ptr<QSettings> ForWriting(const std::string& programFolder);
};

}  // namespace corvalen
