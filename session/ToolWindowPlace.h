#pragma once

#include <QRect>
#include <QString>
#include <string>

namespace corvalen {

// Whether a tool window of the run (the stint table, the lap chart) is open and where the racer
// put it, kept in "corvalen.ini" under a key of its own: "View/<name>" and "<name>/Place". Each
// window writes only its own keys, so it never writes back another window's stale choice.
struct ToolWindowPlace {
  bool shown = false;
  QRect place;  // empty: wherever the system puts a new window

  static ToolWindowPlace Load(const std::string& programFolder, const QString& name);
  void Save(const std::string& programFolder, const QString& name) const;
  bool operator==(const ToolWindowPlace&) const = default;
};

}  // namespace corvalen
