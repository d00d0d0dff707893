#pragma once

#include <QString>
#include <memory>
#include <mutex>

#include "live/LiveTimingKit.h"

namespace corvalen {

// The live timing kit from its module. The network, HTTP server and WebSocket libraries it needs
// take a good part of a start and most runs never serve a page, so the module is loaded when the
// kit is first asked for, on the live timing thread as the server is made. Without the module,
// live timing says why instead of serving.
class LiveTimingModule : public LiveTimingKit {
 public:
  explicit LiveTimingModule(QString programFolder);

  bool Available(QString& why) override;
  std::unique_ptr<LiveServerControl> MakeServer(TickSource tick,
                                                ViewerCount viewersChanged) override;
  QString PageHost(const QString& configured) override;
  QImage QrCode(const QString& text, int module) override;

 private:
  // Loads the module once, whichever thread asks first; the kit when it could be had.
  LiveTimingKit* Kit();

  QString programFolder_;
  std::once_flag loaded_;
  QString missing_;
  std::unique_ptr<LiveTimingKit> kit_;
};

}  // namespace corvalen
