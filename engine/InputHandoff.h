#pragma once

#include <atomic>
#include <cstdint>

namespace corvalen {

// Device detections handed from the poller thread to the display tick, without a lock: each
// pending flag says who owns the fields behind it. The poller writes the fields only while the
// flag is 0 and then sets it (release); the display tick reads the flag (acquire), then the
// fields, and clears the flag (release) only when it is done with them.
struct InputHandoff {
  std::atomic<uint8_t> SerialPending{0};
  int32_t SerialCount = 0;  // bytes waiting when the poller saw them
  uint32_t SerialTick = 0;  // tick of that sample
  uint64_t SerialPort = 0;  // which opening of a port they waited on: a switched port's are dropped

  std::atomic<uint8_t> SwitchPending{0};
  uint32_t SwitchBits = 0;  // bit 0 DSR high (lap), bit 1 CTS high (clear)
  uint32_t SwitchTick = 0;

  // Line levels at the last switch sample; the UI thread seeds them when it sets the switch up.
  std::atomic<uint8_t> PrevDsr{0};
  std::atomic<uint8_t> PrevCts{0};
};

// The serial port as the display tick reads it, once the handoff says bytes are waiting.
class SerialInput {
 public:
  virtual ~SerialInput() = default;
  // Bytes read, or -1 when there is no port.
  virtual int32_t Read(char* buffer, uint32_t count) = 0;
};

}  // namespace corvalen
