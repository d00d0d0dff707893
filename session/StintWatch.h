#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <string>

#include "core/Settings.h"
#include "core/StintAlarm.h"
#include "core/StintBook.h"
#include "core/Stopwatch.h"
#include "session/AppServices.h"

namespace corvalen {

// The run's stints and their rules: keeps the stints of the stopwatch's table, reads and keeps
// the rules in "corvalen.ini", and on each display tick says in the notice line (never in a box)
// when the current stint nears or reaches the maximum, with the alarm sound of the settings.
class StintWatch : public QObject {
  Q_OBJECT

 public:
  // The run's time now, in ms, as the total read-out shows it.
  using RunTime = std::function<int64_t()>;

  StintWatch(const AppServices& services, const Stopwatch& stopwatch, const Settings& settings,
             RunTime runMs, QObject* parent = nullptr);

  const StintRules& Rules() const { return book_.Rules(); }
  // The rules as "corvalen.ini" has them now (at start-up, after another window wrote them).
  void LoadRules();
  // New rules, kept in "corvalen.ini".
  void SetRules(const StintRules& rules);

  // The stints, the drivers' totals and the current stint, for whoever shows them.
  StintBook& Book() { return book_; }
  CurrentStint Current();
  // The current stint's running time now, as the read-outs beside it show it; 0 when none runs.
  int64_t CurrentRunningMs();

  // The display tick: says what fell due.
  void Tick();

 signals:
  void Warn(std::string text);
  void RulesChanged();

 private:
  void SoundAlarm();

  std::string programFolder_;
  Sound* sound_;
  const Stopwatch& stopwatch_;
  const Settings& settings_;
  RunTime runMs_;
  StintBook book_;
  StintAlarm alarm_;
};

}  // namespace corvalen
