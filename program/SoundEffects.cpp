#include "program/SoundEffects.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

#include "text/LocalText.h"

namespace corvalen {

SoundEffects::SoundEffects() = default;
SoundEffects::~SoundEffects() = default;

void SoundEffects::Play(const std::string& file) {
  // Created on first use, so a program that never sounds never opens the audio device.
  if (!defaultEffect_) {
    defaultEffect_ = std::make_unique<QSoundEffect>();
    defaultEffect_->setSource(QUrl(QStringLiteral("qrc:/sounds/alert.wav")));
    fileEffect_ = std::make_unique<QSoundEffect>();
    // A file is loaded in the background; one found unplayable then sounds the default instead.
    QObject::connect(fileEffect_.get(), &QSoundEffect::statusChanged, [this] {
      if (fallBackOnError_ && fileEffect_->status() == QSoundEffect::Error) defaultEffect_->play();
      if (fileEffect_->status() != QSoundEffect::Loading) fallBackOnError_ = false;
    });
  }
  defaultEffect_->stop();
  fileEffect_->stop();

  const QString path = Local(file);
  const QFileInfo info(path);
  if (path.isEmpty() || !info.isFile() || !info.isReadable()) {
    defaultEffect_->play();
    return;
  }
  const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
  if (fileEffect_->source() != url) fileEffect_->setSource(url);
  if (fileEffect_->status() == QSoundEffect::Error) {
    defaultEffect_->play();
    return;
  }
  fallBackOnError_ = fileEffect_->status() == QSoundEffect::Loading;
  fileEffect_->play();
}

}  // namespace corvalen
