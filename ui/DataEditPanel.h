#pragma once

#include <string>
#include <vector>

#include "ui/CaptionedGroupBox.h"
#include "core/Stopwatch.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace corvalen {

// The "Data Edit" group: the focused row's lap number, split and lap time, and its
// driver and comment in pick lists. It shows the fields it is given and says what the racer typed
// or picked; it stores nothing itself.
class DataEditPanel : public CaptionedGroupBox {
  Q_OBJECT

 public:
  explicit DataEditPanel(QWidget* parent);

  void Show(const DataEditFields& fields);
  // The pick lists take the word lists' entries; the texts typed in the boxes stay.
  void FillPickLists(const std::vector<std::string>& drivers,
                     const std::vector<std::string>& comments);
  // The pick lists stretch with the group.
  void FitWidth(int width);
  QComboBox* DriverBox() const { return driverBox_; }
  QComboBox* CommentBox() const { return commentBox_; }

 signals:
  // What a field holds now, as bytes to store (a picked entry keeps its own bytes), each time
  // it changes, is picked or loses the focus.
  void DriverChanged(const std::string& driver);
  void CommentChanged(const std::string& comment);
  void LastClicked();  // "Move to Last Record"

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QComboBox* MakePickList(int y, const QString& hint);
  void DriverLeft();
  void CommentLeft();
  bool TabOutOfOpenList(QObject* watched, QEvent* event);

  DataEditFields shown_;
  QLabel* lap_ = nullptr;
  QLineEdit* split_ = nullptr;
  QLineEdit* lapTime_ = nullptr;
  QPushButton* last_ = nullptr;
  QComboBox* driverBox_ = nullptr;
  QComboBox* commentBox_ = nullptr;
};

}  // namespace corvalen
