/*
 * Loads fonts on a thread that pauses halfway for a one-time answer: true to go on to Qt's fonts,
 * false to stop there.
 */
#include "program/FontWarmUp.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QStringList>

namespace corvalen {

FontWarmUp::FontWarmUp() {
  thread_ = std::thread([made = applicationMade_.get_future()]() mutable {
    FcInit();
    if (made.get()) QFontDatabase::families();
  });
}

FontWarmUp::~FontWarmUp() { Finish(); }

void FontWarmUp::ApplicationMade() { Tell(true); }

void FontWarmUp::Finish() {
  // A thread still waiting for the answer would make join hang.
  Tell(false);
  if (thread_.joinable()) thread_.join();
}

void FontWarmUp::Tell(bool applicationMade) {
  // The first answer stands; setting a promise twice throws.
  if (told_) return;
  told_ = true;
  applicationMade_.set_value(applicationMade);
}

}  // namespace corvalen
