#pragma once

#include <cstdint>

namespace corvalen {

// The UART's modem status register as the port switch reads it: DSR carries the lap contact, CTS
// the clear contact.
constexpr uint8_t kModemDsr = 0x20;
constexpr uint8_t kModemCts = 0x10;

struct ModemLines {
  uint8_t dsr = 0;  // 1 high
  uint8_t cts = 0;
};

inline ModemLines DecodeModemStatus(uint8_t status) {
  return {static_cast<uint8_t>((status & kModemDsr) ? 1 : 0),
          static_cast<uint8_t>((status & kModemCts) ? 1 : 0)};
}

}  // namespace corvalen
