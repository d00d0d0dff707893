/*
 * Forwards live timing calls to a kit that a separately loaded module makes. Every public method
 * goes through Kit(), so whichever is called first pays for the load and the rest reuse its
 * outcome. Without a kit they return false, null or an empty value, and only Available() passes on
 * the reason.
 */
#include "program/LiveTimingModule.h"

#include <QImage>

#include "program/ProgramModule.h"

namespace corvalen {
namespace {

constexpr auto kModule = "libcorvalen_live.so";

}  // namespace

LiveTimingModule::LiveTimingModule(QString programFolder)
    : programFolder_(std::move(programFolder)) {}

LiveTimingKit* LiveTimingModule::Kit() {
  // A lookup that finds no module also uses up the flag, so it is not tried again. Threads
  // arriving meanwhile wait here, and afterwards kit_ and missing_ are only read.
  std::call_once(loaded_, [this] {
    using MakeKit = LiveTimingKit* (*)();
    const auto make = reinterpret_cast<MakeKit>(ProgramModuleEntry(
        programFolder_, kModule, "live timing", "CorvalenMakeLiveTimingKit", missing_));
    if (make) kit_.reset(make());
  });
  return kit_.get();
}

bool LiveTimingModule::Available(QString& why) {
  if (LiveTimingKit* kit = Kit()) return kit->Available(why);
  why = missing_;
  return false;
}

std::unique_ptr<LiveServerControl> LiveTimingModule::MakeServer(TickSource tick,
                                                                ViewerCount viewersChanged) {
  LiveTimingKit* kit = Kit();
  return kit ? kit->MakeServer(std::move(tick), std::move(viewersChanged)) : nullptr;
}

QString LiveTimingModule::PageHost(const QString& configured) {
  LiveTimingKit* kit = Kit();
  return kit ? kit->PageHost(configured) : QString();
}

QImage LiveTimingModule::QrCode(const QString& text, int module) {
  LiveTimingKit* kit = Kit();
  return kit ? kit->QrCode(text, module) : QImage();
}

}  // namespace corvalen
