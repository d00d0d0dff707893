#pragma once

#include "live/LiveTimingKit.h"

namespace corvalen {

// The live timing kit itself, on Qt's network, HTTP server and WebSocket modules and the QR code
// library. The program gets it from its module; tests link it directly.
class NetworkLiveKit : public LiveTimingKit {
 public:
  bool Available(QString& why) override;
  std::unique_ptr<LiveServerControl> MakeServer(TickSource tick,
                                                ViewerCount viewersChanged) override;
  QString PageHost(const QString& configured) override;
  QImage QrCode(const QString& text, int module) override;
};

}  // namespace corvalen
