#pragma once

#include <QStringList>

#include "session/Speaker.h"

namespace corvalen::test {

// Records what would have been said; `available` and `why` play an engine that works or not.
class FakeSpeaker : public Speaker {
 public:
  bool Available(QString& reason) override {
    reason = why;
    return available;
  }
  void Say(const QString& text) override { said << text; }

  bool available = true;
  QString why;
  QStringList said;
};

}  // namespace corvalen::test
