#pragma once

#include <cstdint>
#include <string>

namespace corvalen {

// Byte input and output on the registers of a PC serial port's UART, as the port switch uses
// them: base + 4 the modem control register (bit 0 DTR, bit 1 RTS), base + 6 the modem status
// register (0x20 DSR, 0x10 CTS). No errors are reported. Attach and Release bracket the use of
// one switch: a platform that reaches the registers through a device opens it and lets it go.
class PortIo {
 public:
  virtual ~PortIo() = default;
  virtual uint8_t In(int32_t port) = 0;
  virtual void Out(int32_t port, uint8_t value) = 0;
  virtual void Attach(int32_t /*base*/, const std::string& /*device*/) {}
  virtual void Release(int32_t /*base*/) {}
};

// Linux lets no program touch the UART itself, so the registers are reached through the modem
// lines of the tty the switch's port name maps to. Used by the poller's thread alone: the device
// is opened when the switch is selected and closed when it is let go, so a USB adapter that was
// unplugged and plugged in again, or a changed "ports.cfg", takes effect at the next selection.
// A device that cannot be opened or asked reads as all lines low.
class TtyPortIo : public PortIo {
 public:
  ~TtyPortIo() override;
  uint8_t In(int32_t port) override;
  void Out(int32_t port, uint8_t value) override;
  void Attach(int32_t base, const std::string& device) override;
  void Release(int32_t base) override;

 private:
  int32_t base_ = 0;
  int fd_ = -1;
};

}  // namespace corvalen
