#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace corvalen {

// One serial device the system reports, as the enumeration gives it.
struct SerialDeviceInfo {
  std::string systemPath;  // /dev/ttyUSB0, /dev/ttyS1
  std::string manufacturer;
  std::string description;  // the model
  std::string serialNumber;
  uint16_t vendorId = 0;
  uint16_t productId = 0;
};

// A device a racer can pick for a port: the path to write into "ports.cfg" (the stable
// /dev/serial/by-id name where there is one) and the words to show.
struct SerialDeviceChoice {
  std::string path;
  std::string label;
};

// What the system knows about its serial devices, behind a seam so tests can play the hardware.
class SerialDeviceSource {
 public:
  virtual ~SerialDeviceSource() = default;
  virtual std::vector<SerialDeviceInfo> Devices() const = 0;
  // The by-id links: link path and the device it leads to, resolved.
  virtual std::vector<std::pair<std::string, std::string>> StableNames() const = 0;
  // Whether a built-in UART is really there (its UART type is known), without opening it: the
  // system lists every possible ttyS whether or not a chip stands behind it.
  virtual bool UartPresent(const std::string& systemPath) const = 0;
};

// The real system: Qt Serial Port's enumeration, /dev/serial/by-id and /sys/class/tty.
const SerialDeviceSource& SystemSerialDevices();

// The devices to offer, adapters first in the enumeration's order: USB adapters by their
// by-id name with maker, model and serial number; built-in UARTs only where one is present.
std::vector<SerialDeviceChoice> ListSerialDevices(const SerialDeviceSource& source);

}  // namespace corvalen
