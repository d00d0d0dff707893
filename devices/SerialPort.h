#pragma once

#include <cstdint>
#include <string>

namespace corvalen {

// The serial timing device's port: receive only, 9600 8N1, raw, no flow control, DTR and RTS on.
// Every operation returns -1 when there is no open port or the system call fails.
class SerialPort {
 public:
  SerialPort() = default;
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // `device` is the tty the port name maps to (see PortsConfig). The device and speed are kept,
  // also when the open fails, so that Reopen can try again.
  int32_t Open(const std::string& device, int32_t baudRate);
  // Opens the same device again with the same speed: after it went away, or when it was not
  // there at the first try. Closes what is still open first.
  int32_t Reopen();
  const std::string& Device() const { return device_; }
  int32_t Close();
  int32_t BytesWaiting() const;
  // What has arrived, without waiting: bytes read, 0 when none had (a hung-up device has none),
  // -1 on a failed device.
  int32_t ReadWaiting(char* buffer, uint32_t size);
  // At most 4096 bytes. Ends when count bytes have come, the interval time-out passes between
  // two bytes, or the total time-out after it began; may return fewer bytes.
  int32_t Read(char* buffer, uint32_t count);

  // The read time-outs in milliseconds: 1000 between two bytes and 5000 in all, unless a test
  // wants to see them end sooner.
  struct Timeouts {
    int interval = 1000;
    int total = 5000;
  };
  void SetTimeouts(Timeouts timeouts) { timeouts_ = timeouts; }

  int32_t OpenHandle(const std::string& device);
  // The device's descriptor, for waiting until it can be read; -1 when closed.
  int Fd() const { return fd_; }
  int32_t Configure(int32_t baudRate);

  static constexpr uint32_t kMaxRead = 4096;

 private:
  int fd_ = -1;
  Timeouts timeouts_;
  std::string device_;
  int32_t baudRate_ = 0;
};

}  // namespace corvalen
