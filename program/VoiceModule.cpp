/*
 * Puts sounds and speech behind one object that loads their module at the first Play() or
 * Available() and forwards to the two objects made from it. Say() never loads, so it does nothing
 * until one of those has run.
 */
#include "program/VoiceModule.h"

#include "program/ProgramModule.h"

namespace corvalen {
namespace {

constexpr auto kModule = "libcorvalen_voice.so";

}  // namespace

VoiceModule::VoiceModule(QString programFolder) : programFolder_(std::move(programFolder)) {}

// The sounds and speech go before the module would; the module itself stays loaded to the end.
VoiceModule::~VoiceModule() = default;

void VoiceModule::Load() {
  // Set before the attempt, so a failed load is not repeated at each later sound.
  tried_ = true;
  using MakeSound = Sound* (*)();
  using MakeSpeaker = Speaker* (*)();
  const auto makeSound = reinterpret_cast<MakeSound>(ProgramModuleEntry(
      programFolder_, kModule, "sound and speech", "CorvalenMakeSound", missing_));
  // Skipped when the first lookup failed, since missing_ already holds the reason.
  const auto makeSpeaker =
      makeSound ? reinterpret_cast<MakeSpeaker>(ProgramModuleEntry(
                      programFolder_, kModule, "sound and speech", "CorvalenMakeSpeaker", missing_))
                : nullptr;
  // Both or neither: a module with just one of the entry points gives no sound either.
  if (!makeSound || !makeSpeaker) return;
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

void VoiceModule::Say(const QString& text) {
  if (speaker_) speaker_->Say(text);
}

}  // namespace corvalen
