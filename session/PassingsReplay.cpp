#include "session/PassingsReplay.h"

#include "text/LocalTime.h"
#include "session/RunKeeper.h"
#include "core/RunClock.h"
#include "core/Stopwatch.h"
#include "core/StopwatchHost.h"

namespace corvalen {
namespace {

// The clocks as they read at the passing being replayed.
class ReplayClock : public RunClock {
 public:
  uint32_t Tick() override { return tick; }
  int64_t WallMs() override { return wallMs; }
  uint32_t tick = 0;
  int64_t wallMs = 0;
};

// A stopwatch that makes rows and nothing else: no sound, no box, no file (the resumed run
// writes its lap data file again).
class ReplayHost : public StopwatchHost {
 public:
  explicit ReplayHost(ReplayClock& clock) : clock_(clock) {}
  RunClock& Clock() override { return clock_; }
  std::string LongTimeNow() override { return LongTimeAt(clock_.wallMs); }
  std::string LongTimeAt(int64_t wallMs) override {
    return LongTimeText(QDateTime::fromMSecsSinceEpoch(wallMs).time());
  }
  std::string FileStampNow() override {
    return FileStamp(QDateTime::fromMSecsSinceEpoch(clock_.wallMs));
  }
  void PlaySound(const std::string&) override {}
  void ShowMessage(const std::string&) override {}
  void ShowNotice(const std::string&) override {}
  bool AskReset() override { return false; }
  void AnswerReset(bool) override {}
  void FocusLapButton() override {}
  void SaveLapFile(const std::string&) override {}
  void SaveSettings() override {}

 private:
  ReplayClock& clock_;
};

}  // namespace

std::optional<StoredRun> ReplayPassings(std::optional<StoredRun> run,
                                        const std::vector<Passing>& passings,
                                        const Settings& settings, RunStore* store,
                                        std::optional<JournalMark> mark) {
  if (passings.empty()) return run;
  Settings scratch = settings;
  scratch.AutoSave = 0;
  ReplayClock clock;
  ReplayHost host(clock);
  Stopwatch sw(scratch, host);
  RunKeeper keeper(clock);
  keeper.Attach(store);
  keeper.SetMark([mark] { return mark; });

  // The ticks of each start are its own; they are carried into the first start's by the wall
  // clock read at the same look, keeping each start's own tick differences.
  const Passing& first = passings.front();
  uint64_t start = first.instance;
  int64_t shift = 0;
  clock.tick = first.tick;
  clock.wallMs = first.wallMs;
  sw.Reset(clock.tick);
  if (run) {
    keeper.PutBack(std::move(*run), true, sw, scratch);
    run.reset();
  }
  bool any = keeper.CurrentId() != 0;
  for (const Passing& p : passings) {
    if (p.instance != start) {
      start = p.instance;
      shift = (p.wallMs - first.wallMs) - static_cast<int64_t>(p.tick - first.tick);
    }
    clock.tick = p.tick + static_cast<uint32_t>(shift);
    clock.wallMs = p.wallMs;
    if (!p.IsLap()) continue;
    sw.LapCapture(clock.tick);
    keeper.Persist(sw, scratch);
    any = true;
  }
  if (!any || sw.State() == RunState::Ready) return std::nullopt;
  return keeper.Snapshot(sw, scratch);
}

}  // namespace corvalen
