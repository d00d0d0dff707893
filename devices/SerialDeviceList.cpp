/*
 * Builds the list of ports to offer from what a source reports: the enumerated devices, the by-id
 * links and a presence check for built-in UARTs. The links are fetched once, then each device goes
 * into one of two lists, which are joined at the end. The system's own source keeps no state and
 * asks afresh at each call, so a newly plugged adapter can show up in the next listing.
 */
#include "devices/SerialDeviceList.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <fstream>

namespace corvalen {
namespace {

std::string Text(const QString& text) { return text.toStdString(); }

class QtSerialDevices : public SerialDeviceSource {
 public:
  std::vector<SerialDeviceInfo> Devices() const override {
    std::vector<SerialDeviceInfo> out;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
      SerialDeviceInfo info;
      info.systemPath = Text(port.systemLocation());
      info.manufacturer = Text(port.manufacturer());
      info.description = Text(port.description());
      info.serialNumber = Text(port.serialNumber());
      info.vendorId = port.hasVendorIdentifier() ? port.vendorIdentifier() : 0;
      info.productId = port.hasProductIdentifier() ? port.productIdentifier() : 0;
      out.push_back(std::move(info));
    }
    return out;
  }

  std::vector<std::pair<std::string, std::string>> StableNames() const override {
    std::vector<std::pair<std::string, std::string>> out;
    const QDir byId(QStringLiteral("/dev/serial/by-id"));
    // The links lead to device nodes, which are not regular files; without QDir::System they would
    // be left out.
    for (const QFileInfo& link :
         byId.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
      out.emplace_back(Text(link.absoluteFilePath()), Text(link.canonicalFilePath()));
    return out;
  }

  // /sys/class/tty/ttyS0/type holds the UART's type; 0 is "unknown": no chip answered.
  bool UartPresent(const std::string& systemPath) const override {
    // "/dev/ttyS0" gives "ttyS0"; without a slash, npos + 1 wraps to 0 and the whole string is the
    // name.
    const std::string name = systemPath.substr(systemPath.find_last_of('/') + 1);
    std::ifstream type("/sys/class/tty/" + name + "/type");
    int value = 0;
    // A file that is missing or holds no number counts as no UART.
    return (type >> value) && value != 0;
  }
};

// Matching at position 0 only makes this a prefix test: "/dev/ttyS1" passes, "/dev/ttyUSB0" does
// not.
bool IsBuiltInUart(const std::string& path) { return path.rfind("/dev/ttyS", 0) == 0; }

std::string Label(const SerialDeviceInfo& info, const std::string& path) {
  std::string words = info.manufacturer;
  if (!info.description.empty()) words += (words.empty() ? "" : " ") + info.description;
  if (!info.serialNumber.empty()) words += " (" + info.serialNumber + ")";
  if (words.empty()) words = "Serial device";
  return words + " \u2014 " + path;
}

}  // namespace

const SerialDeviceSource& SystemSerialDevices() {
  static const QtSerialDevices devices;
  return devices;
}

std::vector<SerialDeviceChoice> ListSerialDevices(const SerialDeviceSource& source) {
  const auto stable = source.StableNames();
  std::vector<SerialDeviceChoice> adapters, uarts;
  for (const SerialDeviceInfo& info : source.Devices()) {
    if (IsBuiltInUart(info.systemPath)) {
      if (source.UartPresent(info.systemPath))
        uarts.push_back({info.systemPath, "Built-in serial port \u2014 " + info.systemPath});
      continue;
    }
    std::string path = info.systemPath;
    // The search runs to the end, so where several links lead to one device the last one listed
    // wins; with none, the system path stays.
    for (const auto& [link, target] : stable)
      if (target == info.systemPath) path = link;
    adapters.push_back({path, Label(info, path)});
  }
  adapters.insert(adapters.end(), uarts.begin(), uarts.end());
  return adapters;
}

}  // namespace corvalen
