#pragma once

#include "session/AppServices.h"

namespace corvalen::test {

// The world around a session under test: its fakes, no program folder yet, nothing kept.
inline AppServices SessionServices(Messages* messages, Sound* sound, RunClock* clock,
                                   Speaker* speaker = nullptr) {
  AppServices services;
  services.messages = messages;
  services.sound = sound;
  services.clock = clock;
  services.speaker = speaker;
  return services;
}

}  // namespace corvalen::test
