#include "devices/DeviceInputs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "core/PortNames.h"

namespace corvalen {

DeviceInputs::DeviceInputs(Settings& settings, Messages& messages, SwitchLines* lines,
                           TickSource tick)
    : settings_(settings),
      messages_(messages),
      ownLines_(lines ? nullptr : std::make_unique<TtySwitchLines>()),
      thread_(queue_, lines ? *lines : *ownLines_, std::move(tick)) {}

DeviceInputs::~DeviceInputs() { Stop(); }

void DeviceInputs::ReadPorts(bool report) {
  ports_ = PortsConfig::Read(settings_.ProgramFolder);
  if (!report || ports_.Problems().empty()) return;
  std::string text = "Some lines of \"ports.cfg\" are not understood:";
  for (const auto& problem : ports_.Problems()) text += "\n" + problem;
  messages_.Show(text);
}

void DeviceInputs::SelectInput(SwitchSeeding seeding) {
  const std::string& port = settings_.PortDesignator;
  if (SerialPortIndex(port) >= 0) {
    OpenSerial(port);
  } else if (SwitchPortIndex(port) >= 0) {
    InputChoice choice;
    choice.kind = InputChoice::Kind::Switch;
    choice.device = ports_.DeviceFor(port);
    choice.seeding = seeding;
    thread_.Choose(std::move(choice));
  } else {
    settings_.PortDesignator.clear();
    thread_.Choose({});
  }
}

// A device that is not there (an adapter not plugged in yet) is waited for: the device thread
// opens it when it appears. A path that cannot be a serial device, or a device that refuses to
// open, is reported and the port forgotten.
void DeviceInputs::OpenSerial(const std::string& name) {
  auto port = std::make_unique<SerialPort>();
  const std::string device = ports_.DeviceFor(name);
  if (port->Open(device, 9600) == 0 || IsMissingDevice(device)) {
    if (!thread_.isRunning() && port->Fd() >= 0) Drain(*port);
    InputChoice choice;
    choice.kind = InputChoice::Kind::Serial;
    choice.port = std::move(port);
    thread_.Choose(std::move(choice));
    return;
  }
  port->Close();
  thread_.Choose({});
  messages_.ShowError("ERROR", "Cannot open " + settings_.PortDesignator + "!!");
  settings_.PortDesignator.clear();
}

bool DeviceInputs::IsMissingDevice(const std::string& device) {
  struct stat info {};
  if (device.empty()) return false;
  if (::stat(device.c_str(), &info) != 0) return errno == ENOENT || errno == ENOTDIR;
  return false;
}

// At start-up, nothing the device sent before the program was ready is a command.
void DeviceInputs::Drain(SerialPort& port) {
  char scratch[256];
  while (port.ReadWaiting(scratch, sizeof scratch) > 0) {
  }
}

DeviceStatus DeviceInputs::Status() const {
  DeviceStatus status;
  status.port = settings_.PortDesignator;
  if (status.port.empty()) return status;
  status.device = ports_.DeviceFor(status.port);
  status.state = thread_.State();
  status.lastEventMs = thread_.LastEventMs();
  return status;
}

void DeviceInputs::CloseInput() { thread_.Choose({}); }

bool DeviceInputs::Start() {
  if (!thread_.Usable()) return false;
  if (!thread_.isRunning()) thread_.start();
  return true;
}

void DeviceInputs::Stop() { thread_.Stop(); }

}  // namespace corvalen
