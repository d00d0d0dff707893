#pragma once

#include <QString>
#include <memory>

class QTextToSpeech;

namespace corvalen {

// Says lap times aloud. Saying never waits: a new text replaces whatever has not been said yet,
// so the speech never falls behind the laps.
class Speaker {
 public:
  virtual ~Speaker() = default;
  // Whether speech can be heard here; when not, why (for the menu item's tooltip).
  virtual bool Available(QString& why) = 0;
  virtual void Say(const QString& text) = 0;
};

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
