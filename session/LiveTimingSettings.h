#pragma once

#include <QString>
#include <string>

namespace corvalen {

// The live timing choices, kept under [LiveTiming] in "corvalen.ini" beside the view choices:
// whether the server runs, its port and the key in the page's address. A missing or broken
// entry means the default; a server that was on at exit is on again at the next start.
struct LiveTimingSettings {
  static constexpr quint16 kDefaultPort = 8080;

  bool on = false;
  quint16 port = kDefaultPort;
  QString key;      // empty or unusable: a new one is made when the server is first turned on
  QString address;  // the address to listen on; empty: every interface of this machine

  static LiveTimingSettings Load(const std::string& programFolder);
  void Save(const std::string& programFolder) const;
  bool operator==(const LiveTimingSettings&) const = default;
};

}  // namespace corvalen
