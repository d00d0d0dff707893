#pragma once

#include <functional>
#include <utility>

namespace corvalen {

// A part of the window made the first time it is needed: a racer waits for the window at every
// start, and most starts never open the dialogs. The part's Qt parent owns it once made.
template <typename Part>
class MadeWhenNeeded {
 public:
  explicit MadeWhenNeeded(std::function<Part*()> make) : make_(std::move(make)) {}

  Part* operator->() { return Get(); }
  Part* Get() {
    if (!made_) made_ = make_();
    return made_;
  }
  // Null until something needed it.
  Part* IfMade() const { return made_; }

 private:
  std::function<Part*()> make_;
  Part* made_ = nullptr;
};

}  // namespace corvalen
