#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace corvalen {

// Byte input and output on the registers of a PC serial port's UART, as the port switch uses
// them: base + 4 the modem control register (bit 0 DTR, bit 1 RTS), base + 6 the modem status
// register (0x20 DSR, 0x10 CTS). No errors are reported.
class PortIo {
 public:
  virtual ~PortIo() = default;
  virtual uint8_t In(int32_t port) = 0;
  virtual void Out(int32_t port, uint8_t value) = 0;
};

// Linux lets no program touch the UART itself, so the registers are reached through the modem
// lines of the tty each base maps to (SW1..SW4 in "ports.cfg"). A device is opened by Out on the
// UI thread and kept open; In, on the poller thread, is one ioctl. A device that cannot be opened
// or asked reads as all lines low.
class TtyPortIo : public PortIo {
 public:
  explicit TtyPortIo(std::string programFolder) : programFolder_(std::move(programFolder)) {}
  ~TtyPortIo() override;
  uint8_t In(int32_t port) override;
  void Out(int32_t port, uint8_t value) override;

  static int BaseIndex(int32_t base);  // 0..3 for 0x3F8, 0x2F8, 0x3E8, 0x2E8; else -1

 private:
  int OpenFor(int index);

  std::string programFolder_;
  std::atomic<int> fds_[4] = {-1, -1, -1, -1};
};

}  // namespace corvalen
