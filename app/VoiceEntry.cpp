// The voice module's two entry points, found by name when the program loads the module.
#include <QtGlobal>

#include "app/Sound.h"
#include "app/Speaker.h"

extern "C" Q_DECL_EXPORT corvalen::Sound* CorvalenMakeSound() { return new corvalen::SoundEffects; }

extern "C" Q_DECL_EXPORT corvalen::Speaker* CorvalenMakeSpeaker() {
  return new corvalen::SpeechEngine;
}
