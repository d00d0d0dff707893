// The live timing module's entry point, found by name when the program loads the module.
#include <QtGlobal>

#include "live/NetworkLiveKit.h"

extern "C" Q_DECL_EXPORT corvalen::LiveTimingKit* CorvalenMakeLiveTimingKit() {
  return new corvalen::NetworkLiveKit;
}
