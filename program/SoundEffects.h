#pragma once

#include <memory>
#include <string>

#include "session/Sound.h"

class QSoundEffect;

namespace corvalen {

// Qt Multimedia's sound effects: the built-in alert, or a file of the racer's.
class SoundEffects : public Sound {
 public:
  SoundEffects();
  ~SoundEffects() override;
  void Play(const std::string& file) override;

 private:
  std::unique_ptr<QSoundEffect> defaultEffect_;
  std::unique_ptr<QSoundEffect> fileEffect_;
  bool fallBackOnError_ = false;  // a file still loading turned out unplayable
};

}  // namespace corvalen
