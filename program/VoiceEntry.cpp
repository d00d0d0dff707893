// The voice module's two entry points, found by name when the program loads the module.
#include <QtGlobal>

#include "session/Sound.h"
#include "session/Speaker.h"

extern "C" Q_DECL_EXPORT corvalen::Sound* CorvalenMakeSound() { return new corvalen::SoundEffects; }

extern "C" Q_DECL_EXPORT corvalen::Speaker* CorvalenMakeSpeaker() {
  return new corvalen::SpeechEngine;
}
