#include "io/DeviceInputs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "io/PortSwitch.h"
#include "io/PortsConfig.h"
#include "io/TickChain.h"
#include "settings/PortNames.h"

namespace corvalen {

DeviceInputs::DeviceInputs(Settings& settings, Messages& messages, PortIo* portIo, TickSource tick)
    : settings_(settings),
      messages_(messages),
      tick_(std::move(tick)),
      ownPortIo_(portIo ? nullptr : std::make_unique<TtyPortIo>()),
      portIo_(portIo ? portIo : ownPortIo_.get()) {}

DeviceInputs::~DeviceInputs() { Stop(); }

// The timer wakes the relay, which wakes the poller.
void DeviceInputs::StartRelay() {
  timer1Start_ = CreateNamedEvent("Timer1Start", false, false);
  timer1Busy_ = CreateNamedMutex("Timer1Busy");
  SetTickObjects(timer1Start_, timer1Busy_);
  comInGet_ = CreateNamedEvent("ComInGet", false, false);
  relay_ = std::make_unique<TickRelay>(timer1Start_, comInGet_);
  relay_->start();
}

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
    switches_.Select(0, {}, seeding);
    OpenComPort(port);
  } else if (const int32_t base = SwitchBaseFor(port)) {
    switches_.Select(base, ports_.DeviceFor(port), seeding);
  } else {
    settings_.PortDesignator.clear();
    switches_.Select(0, {}, seeding);
  }
}

// A device that is not there (an adapter not plugged in yet) is waited for: the poller opens it
// when it appears. A path that cannot be a serial device, or a device that refuses to open, is
// reported and the port forgotten.
void DeviceInputs::OpenComPort(const std::string& name) {
  auto port = std::make_unique<SerialPort>();
  const std::string device = ports_.DeviceFor(name);
  if (port->Open(device, 9600) == 0 || IsMissingDevice(device)) {
    comPort_.Install(std::move(port));
    return;
  }
  port->Close();
  port.reset();
  messages_.ShowError("ERROR", "Cannot open " + settings_.PortDesignator + "!!");
  settings_.PortDesignator.clear();
}

bool DeviceInputs::IsMissingDevice(const std::string& device) {
  struct stat info {};
  if (device.empty()) return false;
  if (::stat(device.c_str(), &info) != 0) return errno == ENOENT || errno == ENOTDIR;
  return false;
}

DeviceStatus DeviceInputs::Status() const {
  DeviceStatus status;
  status.port = settings_.PortDesignator;
  if (status.port.empty()) return status;
  status.device = ports_.DeviceFor(status.port);
  status.state = switches_.Requested() != 0 ? DeviceState::Connected : comPort_.State();
  status.lastEventMs = cycle_ ? cycle_->LastEventMs() : 0;
  return status;
}

void DeviceInputs::CloseInput() {
  if (auto port = comPort_.Remove()) port->Close();
}

void DeviceInputs::StartPoller() {
  DrainComPort();
  comInExec_ = CreateNamedEvent("ComInExec", true, false);
  comInExec2_ = CreateNamedEvent("ComInExec", true, false);
  comInExec_->Set();
  cycle_ = std::make_unique<PollCycle>(queue_, comPort_, switches_, *portIo_, tick_, hooks_);
  poller_ = std::make_unique<DevicePoller>(*cycle_, comInExec2_, comInGet_);
  poller_->start();
}

int32_t DeviceInputs::StartTimer() { return timer_.Start(0, 1) != 0 ? -1 : 0; }

void DeviceInputs::DrainComPort() {
  SerialPort* port = comPort_.Port();
  if (!port) return;
  char scratch[256];
  for (int32_t left = port->BytesWaiting(); left > 0;) {
    const int32_t n =
        port->Read(scratch, static_cast<uint32_t>(std::min<int32_t>(left, sizeof scratch)));
    if (n <= 0) break;
    left -= n;
  }
}

// The events of a port closed or switched since, and of a switch deselected since, are let go.
bool DeviceInputs::NextEvent(DeviceEvent& event) {
  while (queue_.Pop(event)) {
    const uint64_t current =
        event.source == DeviceEvent::Source::Serial ? comPort_.Installs() : switches_.Asked();
    if (event.origin == current) return true;
  }
  return false;
}

// The poller goes before its events, then the port, the timer and last the relay (closing
// "Timer1Start" wakes it with no signal), so no thread is left waiting on anything.
void DeviceInputs::Stop() {
  if (poller_) {
    comInExec_->Reset();
    comInExec2_->Reset();
    comInGet_->Set();
    poller_->Join();
    poller_.reset();
  }
  cycle_.reset();
  // The switch's device goes once the poller that used it has ended.
  switches_.Select(0, {}, SwitchSeeding::Zero);
  ModemLines unused;
  switches_.Current(*portIo_, unused);
  comInExec_.reset();
  comInExec2_.reset();
  CloseInput();
  timer_.Stop();
  timer1Busy_.reset();
  if (relay_) {
    timer1Start_->Close();
    relay_->Join();
    relay_.reset();
  }
  SetTickObjects(nullptr, nullptr);
  timer1Start_.reset();
  comInGet_.reset();
}

}  // namespace corvalen
