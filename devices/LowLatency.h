#pragma once

#include <linux/serial.h>

namespace corvalen {

// The serial-info requests of a tty driver (TIOCGSERIAL, TIOCSSERIAL), behind a seam so that the
// tests can play a USB adapter. Both return 0, or -1 where the device has no such request.
class SerialInfoIo {
 public:
  virtual ~SerialInfoIo() = default;
  virtual int Get(int fd, serial_struct& info) = 0;
  virtual int Set(int fd, const serial_struct& info) = 0;
};

SerialInfoIo& SystemSerialInfo();

// USB serial adapters hold incoming bytes and modem-line changes for their latency timer, 16 ms
// by default, unless their driver is asked for low latency. Asked here for every port we open;
// a device without the request (a pseudo-terminal, a plain UART) is left as it is, silently.
// True when the flag is on afterwards.
bool AskLowLatency(int fd, SerialInfoIo& io = SystemSerialInfo());

}  // namespace corvalen
