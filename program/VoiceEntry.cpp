// The voice module's two entry points, found by name when the program loads the module.
#include <QtGlobal>

#include "program/SoundEffects.h"
#include "program/SpeechEngine.h"

extern "C" Q_DECL_EXPORT corvalen::Sound* CorvalenMakeSound() { return new corvalen::SoundEffects; }

extern "C" Q_DECL_EXPORT corvalen::Speaker* CorvalenMakeSpeaker() {
  return new corvalen::SpeechEngine;
}
