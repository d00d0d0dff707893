#pragma once

#include <QObject>
#include <string>

#include "core/StintBook.h"

class QWidget;

namespace corvalen {

class Messages;
class NoticeBar;
class RunSession;

// File > Results Sheet (PDF)...: asks where, copies the run, and paints and writes the sheet on
// a pool thread, so the window goes on with the race meanwhile. A sheet written is said in the
// notice line; one that could not be written in a box, as for any command.
class ResultsSheetCommand : public QObject {
  Q_OBJECT

 public:
  ResultsSheetCommand(RunSession& session, Messages& messages, NoticeBar* notices,
                      QWidget* parent);

  void Run();
  // Writes the sheet of the run as it is now into `path`; Written() says how it went.
  void WriteTo(const std::string& path);
  void SetRules(const StintRules& rules) { book_.SetRules(rules); }

 signals:
  void Written(bool ok);

 private:
  RunSession& session_;
  Messages& messages_;
  NoticeBar* notices_;
  QWidget* parent_;
  StintBook book_;
};

}  // namespace corvalen
