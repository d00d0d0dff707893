/*
 * Loads the sound and speech library on the first Play or Available call and forwards to the two
 * objects it makes. Without them, Play does nothing and Available gives the stored reason.
 */
#include "app/VoiceModule.h"

#include <QLibrary>

#include "app/ProgramModule.h"

namespace corvalen {
namespace {

constexpr auto kModule = "libcorvalen_voice.so";

}  // namespace

VoiceModule::VoiceModule(QString programFolder) : programFolder_(std::move(programFolder)) {}

// The sounds and speech go before the module would; the module itself stays loaded to the end.
VoiceModule::~VoiceModule() = default;

void VoiceModule::Load() {
  // Set before the attempt, so a failed load is not repeated on every sound.
  tried_ = true;
  const QString place = ProgramModulePath(programFolder_, kModule);
  if (place.isEmpty()) {
    missing_ = QStringLiteral("The sound and speech module (%1) is not installed.")
                   .arg(QLatin1String(kModule));
    return;
  }
  // Destroying a QLibrary does not unload the library, so the created objects' code outlives this
  // local.
  QLibrary module(place);
  using MakeSound = Sound* (*)();
  using MakeSpeaker = Speaker* (*)();
  const auto makeSound = reinterpret_cast<MakeSound>(module.resolve("CorvalenMakeSound"));
  const auto makeSpeaker = reinterpret_cast<MakeSpeaker>(module.resolve("CorvalenMakeSpeaker"));
  // Both entry points must resolve; with only one, neither object is made.
  if (!makeSound || !makeSpeaker) {
    missing_ = QStringLiteral("The sound and speech module cannot be loaded: %1")
                   .arg(module.errorString());
    return;
  }
  sound_.reset(makeSound());
  speaker_.reset(makeSpeaker());
}

void VoiceModule::Play(const std::string& file) {
  if (!tried_) Load();
  if (sound_) sound_->Play(file);
}

bool VoiceModule::Available(QString& why) {
  if (!tried_) Load();
  if (speaker_) return speaker_->Available(why);
  why = missing_;
  return false;
}

// Does not load the module itself: text is dropped unless an earlier Play or Available did.
void VoiceModule::Say(const QString& text) {
  if (speaker_) speaker_->Say(text);
}

}  // namespace corvalen
