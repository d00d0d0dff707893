#pragma once

#include <string>

namespace corvalen {

// The two contacts of the port switch as the modem-status lines of a serial port carry them:
// DSR the lap contact, CTS the clear contact. Each true while its line is high.
struct ModemLines {
  bool dsr = false;
  bool cts = false;
};

// The tty the switch is wired to, as the device thread uses it: opened when the switch is
// selected (with DTR and RTS turned on, so a closed contact can raise DSR or CTS), read once a
// millisecond, closed when the switch is let go or its device went away. Behind an interface so
// that tests and the latency bench can play the contacts; pseudo-terminals have no modem lines.
class SwitchLines {
 public:
  virtual ~SwitchLines() = default;
  // False when the device cannot be opened (not there, not a tty, refused).
  virtual bool Open(const std::string& device) = 0;
  // False when the device failed to answer: it went away.
  virtual bool Read(ModemLines& lines) = 0;
  virtual void Close() = 0;
};

// The modem lines of a real tty: TIOCMGET to read them, TIOCMBIS to raise DTR and RTS.
class TtySwitchLines : public SwitchLines {
 public:
  ~TtySwitchLines() override;
  bool Open(const std::string& device) override;
  bool Read(ModemLines& lines) override;
  void Close() override;

 private:
  int fd_ = -1;
};

}  // namespace corvalen
