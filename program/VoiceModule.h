#pragma once

#include <QString>
#include <memory>
#include <string>

#include "session/Sound.h"
#include "session/Speaker.h"

namespace corvalen {

// The sounds and the spoken lap times, from a module of their own. The audio and speech libraries
// they need take a good part of a start and none of them is needed to show the window, so the
// module is loaded when first needed; the window asks for it once it shows. Without the module
// the program runs silent and says why where speech is offered.
class VoiceModule : public Sound, public Speaker {
 public:
  // The module is looked for in the program's folder (a build), then where the package puts it
  // beside bin/ (lib/<architecture>/corvalen).
  explicit VoiceModule(QString programFolder);
  ~VoiceModule() override;
  VoiceModule(const VoiceModule&) = delete;
  VoiceModule& operator=(const VoiceModule&) = delete;

  void Play(const std::string& file) override;
  bool Available(QString& why) override;
  void Say(const QString& text) override;

 private:
  void Load();

  QString programFolder_;
  bool tried_ = false;
  QString missing_;
  std::unique_ptr<Sound> sound_;
  std::unique_ptr<Speaker> speaker_;
};

}  // namespace corvalen
