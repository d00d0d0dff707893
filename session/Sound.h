#pragma once

#include <string>

namespace corvalen {

// Plays the alert and the racer's sound files. The implementation lives in the voice module, so
// the audio libraries load only when something first sounds.
class Sound {
 public:
  virtual ~Sound() = default;
  // Starts playing at once; an empty name, or a file that cannot be played, gives the default
  // alert. A new sound replaces one still playing.
  virtual void Play(const std::string& file) = 0;
};

}  // namespace corvalen
