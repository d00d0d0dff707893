#pragma once

#include <QString>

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

}  // namespace corvalen
