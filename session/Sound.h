#pragma once

#include <QObject>
#include <memory>
#include <string>

class QSoundEffect;

namespace corvalen {

class Sound {
 public:
  virtual ~Sound() = default;
  // Starts playing at once; an empty name, or a file that cannot be played, gives the default
  // alert. A new sound replaces one still playing.
  virtual void Play(const std::string& file) = 0;
};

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
