/*
 * Puts a device's status into one line of text, empty when it has no port.
 */
#include "session/DeviceStatusText.h"

#include <QDateTime>

#include "text/LocalTime.h"

namespace corvalen {

std::string DeviceStatusText(const DeviceStatus& status) {
  if (status.port.empty()) return {};
  std::string text = status.port + " \u2192 " + status.device + ": ";
  // Matches only at the start of the name: "SW1" is a switch, "ttySW1" is not.
  const bool isSwitch = status.port.rfind("SW", 0) == 0;
  // Zero means no event time, so the part is left out: "SW1 → X: connected" instead of a time
  // taken from the epoch.
  const std::string last =
      status.lastEventMs == 0
          ? std::string()
          : std::string(isSwitch ? ", last edge " : ", last byte ") +
                LongTimeText(QDateTime::fromMSecsSinceEpoch(status.lastEventMs).time());
  switch (status.state) {
    case DeviceState::Waiting:
      return text + "waiting for the device";
    case DeviceState::Lost:
      return text + "lost" + last + "; waiting for it to come back";
    case DeviceState::Connected:
    case DeviceState::None:
      break;
  }
  return text + "connected" + last;
}

}  // namespace corvalen
