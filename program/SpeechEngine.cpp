/*
 * Speaks text through an engine that the first Available() call creates. Probe() runs once and
 * leaves either a working speech_ or a reason in unavailable_. Say() never probes, so it stays
 * silent before that call and after a failed probe.
 */
#include "program/SpeechEngine.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QTextToSpeech>

namespace corvalen {

SpeechEngine::SpeechEngine() = default;

void SpeechEngine::Probe() {
  probed_ = true;
  if (QTextToSpeech::availableEngines().isEmpty()) {
    unavailable_ = QStringLiteral("No speech engine is installed.");
    return;
  }
  if (QMediaDevices::audioOutputs().isEmpty()) {
    unavailable_ = QStringLiteral("No audio output device was found.");
    return;
  }
  speech_ = std::make_unique<QTextToSpeech>();
  // An engine can be listed and still fail to start; dropping it makes Available() answer false.
  if (speech_->state() == QTextToSpeech::Error) {
    unavailable_ = QStringLiteral("The speech engine does not work here.");
    speech_.reset();
  }
}

SpeechEngine::~SpeechEngine() = default;

bool SpeechEngine::Available(QString& why) {
  if (!probed_) Probe();
  why = unavailable_;
  return speech_ != nullptr;
}

void SpeechEngine::Say(const QString& text) {
  if (!speech_) return;
  speech_->stop();  // what has not been said yet gives way to the newest lap
  speech_->say(text);
}

}  // namespace corvalen
