#include "core/DeviceShortName.h"

namespace corvalen {
namespace {

bool Cut(std::string& text, const std::string& prefix) {
  if (!text.starts_with(prefix)) return false;
  text.erase(0, prefix.size());
  return true;
}

void CutEnd(std::string& text, const std::string& suffix) {
  if (text.size() > suffix.size() && text.ends_with(suffix))
    text.erase(text.size() - suffix.size());
}

}  // namespace

std::string DeviceShortName(const std::string& path) {
  std::string name = path;
  if (Cut(name, "/dev/serial/by-id/")) {
    Cut(name, "usb-");
    // The other interfaces of a multi-port adapter keep theirs: it is what tells them apart.
    CutEnd(name, "-if00-port0");
    return name;
  }
  if (Cut(name, "/dev/serial/by-path/")) {
    if (const auto usb = name.rfind("usb-"); usb != std::string::npos) name.erase(0, usb + 4);
    CutEnd(name, "-port0");
    return name;
  }
  const auto slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace corvalen
