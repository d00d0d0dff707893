#pragma once

#include <cstdint>
#include <string>

#include "devices/LineChangeCount.h"

namespace corvalen {

// The two contacts of the port switch as the modem-status lines of a serial port carry them:
// DSR the lap contact, CTS the clear contact. Each true while its line is high.
struct ModemLines {
  bool dsr = false;
  bool cts = false;
};

// What the lines did since they were last looked at: their levels now, and how often each
// changed meanwhile. A bouncing contact can change a line several times between two looks; the
// count keeps those changes, the levels say where they ended.
struct ModemChanges {
  ModemLines lines;
  uint32_t dsrChanges = 0;
  uint32_t ctsChanges = 0;
};

// How a wait for the lines to change ended.
enum class LinesWait {
  Changed,      // `changes` says what changed
  Interrupted,  // a signal ended the wait: the device thread has a command to take
  Unsupported,  // the device cannot be waited on: its lines must be sampled
  Gone,         // the device went away
};

// The tty the switch is wired to, as the device thread uses it: opened when the switch is
// selected (with DTR and RTS turned on, so a closed contact can raise DSR or CTS) and closed when
// the switch is let go or its device went away. Where the device's driver can say when a line
// changes, the thread sleeps in Wait() until one does; elsewhere it reads the lines once a
// millisecond. Behind an interface so that tests and the latency bench can play the contacts;
// pseudo-terminals have no modem lines.
class SwitchLines {
 public:
  virtual ~SwitchLines() = default;
  // False when the device cannot be opened (not there, not a tty, refused).
  virtual bool Open(const std::string& device) = 0;
  // False when the device failed to answer: it went away.
  virtual bool Read(ModemLines& lines) = 0;
  // Whether the open device can be waited on at all; Wait() may still answer Unsupported.
  virtual bool CanWait() const = 0;
  // What changed since the device was opened or last looked at, without waiting: Changed (with
  // no change, maybe), Unsupported or Gone.
  virtual LinesWait Look(ModemChanges& changes) = 0;
  // Blocks until a line changes (at once when one changed since the last Read or Wait). It
  // blocks in a system call that a caught signal ends, so the device thread can be reached.
  virtual LinesWait Wait(ModemChanges& changes) = 0;
  virtual void Close() = 0;
};

// The modem lines of a real tty: TIOCMGET to read them, TIOCMBIS to raise DTR and RTS,
// TIOCMIWAIT to sleep until DSR or CTS changes and TIOCGICOUNT for how often each changed.
class TtySwitchLines : public SwitchLines {
 public:
  ~TtySwitchLines() override;
  bool Open(const std::string& device) override;
  bool Read(ModemLines& lines) override;
  bool CanWait() const override { return counted_; }
  LinesWait Look(ModemChanges& changes) override;
  LinesWait Wait(ModemChanges& changes) override;
  void Close() override;

 private:
  // The changes since the last look; false when the device did not answer (errno says why).
  bool LookNow(ModemChanges& changes);

  int fd_ = -1;
  bool counted_ = false;  // the driver keeps change counts, so it can be waited on
  LineChangeCount dsrChanges_, ctsChanges_;
  ModemLines last_;
};

}  // namespace corvalen
