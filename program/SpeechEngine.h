#pragma once

#include <QString>
#include <memory>

#include "session/Speaker.h"

class QTextToSpeech;

namespace corvalen {

// Qt's text-to-speech with the distribution's engine, looked for when first asked about.
class SpeechEngine : public Speaker {
 public:
  SpeechEngine();
  ~SpeechEngine() override;
  bool Available(QString& why) override;
  void Say(const QString& text) override;

 private:
  void Probe();

  bool probed_ = false;
  std::unique_ptr<QTextToSpeech> speech_;
  QString unavailable_;
};

}  // namespace corvalen
