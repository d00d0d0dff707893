#pragma once

#include <QObject>
#include <cstdint>
#include <string>

#include "core/Stopwatch.h"
#include "devices/DeviceState.h"

namespace corvalen {

// The notice line: what went wrong without a command asking (an automatic save, lost device
// events, a lap turned away), said where it does not stand between the operator and the LAP
// button. One notice at a time: a newer one replaces the one shown, the racer dismisses it.
class RunNotices : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Empty when there is nothing to say.
  const std::string& Text() const { return text_; }
  void Set(std::string text);
  void Dismiss() { Set({}); }

  // The run database's fault: dismissed once the database catches up, unless a newer notice
  // has replaced it meanwhile.
  void SetDatabaseFault(std::string text);
  void DatabaseCaughtUp();

  // The device chain's counters, read at every display tick: said when they grew.
  void ReportIgnoredBytes(uint64_t ignored);
  void ReportDroppedEvents(uint64_t dropped);
  void ReportRefusedLaps(const Stopwatch::RefusedLaps& refused, int32_t minimumLapMs);
  // True once when the device goes away: the caller sounds the alert. The status line says it
  // for as long as it stays away.
  bool DeviceJustLost(DeviceState state);

 signals:
  void Changed();

 private:
  std::string text_;
  std::string databaseFault_;
  uint64_t reportedIgnored_ = 0;
  uint64_t reportedDrops_ = 0;
  uint64_t reportedRefusals_ = 0;
  DeviceState deviceState_ = DeviceState::None;
};

}  // namespace corvalen
