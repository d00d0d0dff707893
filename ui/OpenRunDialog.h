#pragma once

#include <QDialog>
#include <vector>

#include "store/StoredRun.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace corvalen {

class RunSession;

// File > Open Run...: the kept runs, newest first, with their date, start, laps, best lap and
// drivers. The list is asked for when the dialog opens and filled when it arrives. Open shows the
// chosen run in the window, stopped; Delete removes it from the database after a question.
class OpenRunDialog : public QDialog {
  Q_OBJECT

 public:
  OpenRunDialog(RunSession& session, QWidget* parent = nullptr);

  // Asks for the list and shows the dialog modally.
  void Choose();
  void Fill(const std::vector<RunSummary>& runs);
  QTreeWidget* List() const { return list_; }

 private:
  int64_t ChosenId() const;
  void Open();
  void Delete();
  void ShowButtons();

  RunSession& session_;
  QTreeWidget* list_;
  QLabel* status_;
  QPushButton* open_;
  QPushButton* delete_;
};

}  // namespace corvalen
