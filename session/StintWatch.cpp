/*
 * Works out the current stint from the stopwatch's table whenever it is asked for, under the rules
 * held in the book. Each tick passes that stint and its running time to the alarm, which decides
 * whether a warning is due. A due warning goes out as text first, then as sound.
 */
#include "session/StintWatch.h"

#include "core/IntText.h"
#include "session/StintRulesSetting.h"

namespace corvalen {

StintWatch::StintWatch(const AppServices& services, const Stopwatch& stopwatch,
                       const Settings& settings, RunTime runMs, QObject* parent)
    : QObject(parent),
      programFolder_(services.programFolder),
      sound_(services.sound),
      stopwatch_(stopwatch),
      settings_(settings),
      runMs_(std::move(runMs)) {}

void StintWatch::LoadRules() {
  const StintRules rules = LoadStintRules(programFolder_);
  if (rules == book_.Rules()) return;
  book_.SetRules(rules);
  emit RulesChanged();
}

// The file is written even when the rules equal those in the book; RulesChanged is emitted only
// for a difference.
void StintWatch::SetRules(const StintRules& rules) {
  SaveStintRules(programFolder_, rules);
  if (rules == book_.Rules()) return;
  book_.SetRules(rules);
  emit RulesChanged();
}

CurrentStint StintWatch::Current() {
  return book_.Current(stopwatch_.Table(), stopwatch_.State() == RunState::Running,
                       stopwatch_.CurrentDriver());
}

int64_t StintWatch::CurrentRunningMs() {
  const CurrentStint current = Current();
  return current.running ? current.RunningMs(runMs_()) : 0;
}

void StintWatch::Tick() {
  const CurrentStint current = Current();
  // With no stint running the alarm is still checked, with a time of 0.
  const int64_t runMs = current.running ? runMs_() : 0;
  const StintAlarm::Due due = alarm_.Check(Rules(), current, runMs);
  if (due == StintAlarm::Due::Nothing) return;
  emit Warn(StintAlarm::Text(due, current.driver, Rules().maxStintMs));
  SoundAlarm();
}

// The lap alarm's sound: "1" the default alert, "2" the alarm sound file, anything else none.
void StintWatch::SoundAlarm() {
  // Without a sound service the warning is silent, but its text has already been emitted.
  if (sound_ == nullptr) return;
  const auto mode = TextToInt(settings_.AlarmSoundMode);
  if (mode == 1)
    sound_->Play("");
  else if (mode == 2)
    sound_->Play(settings_.AlarmSoundFile);
}

}  // namespace corvalen
