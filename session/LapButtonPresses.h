#pragma once

#include <cstdint>
#include <optional>

namespace corvalen {

// When a press on the LAP button is a lap. A mouse button going down takes the lap, whichever
// button; the click that follows at its release is not a second lap, nor are Enter and Space
// until a key has been released on the button. Space clicks the button at its release, and that
// click takes the release's time. Each call answers with the event stamp to take the lap at, or
// nothing when the press is no lap.
class LapButtonPresses {
 public:
  std::optional<uint64_t> MouseDown(uint64_t stamp) {
    pressed_ = true;
    return stamp;
  }

  // A click of the button (Space's release, Enter, or a mouse release).
  std::optional<uint64_t> Click() {
    const uint64_t stamp = spaceStamp_;
    spaceStamp_ = 0;
    if (pressed_) return std::nullopt;
    return stamp;
  }

  std::optional<uint64_t> Enter(uint64_t stamp) const {
    if (pressed_) return std::nullopt;
    return stamp;
  }

  // A key went up somewhere in the window; `onLap` when the LAP button has the focus.
  void KeyUp(bool onLap, bool space, uint64_t stamp) {
    if (onLap) pressed_ = false;
    spaceStamp_ = onLap && space ? stamp : 0;
  }

  bool Pressed() const { return pressed_; }

 private:
  bool pressed_ = false;     // a mouse lap that no key release on LAP has followed yet
  uint64_t spaceStamp_ = 0;  // the release of Space on LAP that is about to click it
};

}  // namespace corvalen
