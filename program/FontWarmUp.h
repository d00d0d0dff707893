#pragma once

#include <future>
#include <thread>

namespace corvalen {

// Fills the font caches beside the start instead of in front of the window. Fontconfig reads its
// configuration and font caches (tens of milliseconds) before the first text can be measured, and
// the window's menus measure text first thing; fontconfig needs no application, so that begins
// before QApplication is made and runs beside it. Qt's font database, filled from fontconfig,
// follows on the same thread once the application exists. Both are thread-safe.
class FontWarmUp {
 public:
  FontWarmUp();
  // Ends the thread, without Qt's part if the application was never said to exist.
  ~FontWarmUp();
  FontWarmUp(const FontWarmUp&) = delete;
  FontWarmUp& operator=(const FontWarmUp&) = delete;

  // The QGuiApplication exists: Qt's font database may be filled now.
  void ApplicationMade();
  // Until the caches are filled (or, before ApplicationMade, fontconfig's alone).
  void Finish();

 private:
  void Tell(bool applicationMade);

  std::promise<bool> applicationMade_;
  bool told_ = false;
  std::thread thread_;
};

}  // namespace corvalen
