#include "ui/DataEditPanel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "ui/ReadOut.h"
#include "ui/WindowLook.h"

namespace corvalen {
namespace {

void SetTextIfChanged(QLabel* label, const std::string& text) {
  const QString q = Local(text);
  if (label->text() != q) label->setText(q);
}

void SetTextIfChanged(QLineEdit* edit, const std::string& text) {
  const QString q = Local(text);
  if (edit->text() != q) edit->setText(q);
}

// A program-set text is not a user edit: the change signals stay quiet.
void SetTextIfChanged(QComboBox* box, const std::string& text) {
  const QString q = Local(text);
  if (box->currentText() == q) return;
  const QSignalBlocker quiet(box);
  box->setEditText(q);
}

void FillPickList(QComboBox* box, const std::vector<std::string>& words) {
  const QSignalBlocker quiet(box);
  const QString shown = box->currentText();
  box->clear();
  // Each entry keeps its own bytes, which a pick stores as they are.
  for (const auto& w : words) box->addItem(Local(w), QByteArray::fromStdString(w));
  box->setEditText(shown);
}

QLineEdit* NewTimeField(QWidget* parent, int x) {
  auto* edit = new QLineEdit(parent);
  edit->setReadOnly(true);
  edit->setFrame(false);
  edit->setFocusPolicy(Qt::ClickFocus);  // skipped by the Tab key
  edit->setFont(WindowFont(24));
  edit->setGeometry(x, 30, 145, 25);
  // A whole time shows from its first digit: twelve characters fit the field's design width.
  CondenseToFit(edit, QStringLiteral("00:00:00.000"), 145 - 8);
  return edit;
}

}  // namespace

DataEditPanel::DataEditPanel(QWidget* parent)
    : CaptionedGroupBox(QStringLiteral("Data Edit"), parent) {
  setFont(WindowFont(13));
  setGeometry(8, 244, 497, 114);

  MakeLabel(this, QStringLiteral("Lap"), 16, 24, 11);
  lap_ = ReadOut::Make(this, QStringLiteral("0"), 24, {8, 30, 57, 25}, QString());

  MakeLabel(this, QStringLiteral("Split Time"), 16, 96, 11);
  split_ = NewTimeField(this, 72);
  split_->setText(QStringLiteral("00:00:00.000"));
  MakeLabel(this, QStringLiteral("Lap Time"), 16, 256, 11);
  lapTime_ = NewTimeField(this, 224);

  last_ = new QPushButton(QStringLiteral("Last"), this);
  last_->setFont(WindowFont(12));
  last_->setGeometry(424, 30, 57, 25);
  last_->setToolTip(QStringLiteral("Move to Last Record"));
  connect(last_, &QPushButton::clicked, this, &DataEditPanel::LastClicked);

  MakeLabel(this, QStringLiteral("Driver"), 19, 24, 62);
  driverBox_ = MakePickList(59, QStringLiteral("Driver name"));
  MakeLabel(this, QStringLiteral("Comment"), 19, 8, 84);
  commentBox_ = MakePickList(84, QStringLiteral("Comment"));
  connect(driverBox_, &QComboBox::editTextChanged, this, &DataEditPanel::DriverLeft);
  connect(driverBox_, &QComboBox::activated, this, [this](int i) {
    emit DriverChanged(driverBox_->itemData(i).toByteArray().toStdString());
  });
  connect(commentBox_, &QComboBox::editTextChanged, this, &DataEditPanel::CommentLeft);
  connect(commentBox_, &QComboBox::activated, this, [this](int i) {
    emit CommentChanged(commentBox_->itemData(i).toByteArray().toStdString());
  });
  for (QObject* field :
       {static_cast<QObject*>(driverBox_), static_cast<QObject*>(commentBox_),
        static_cast<QObject*>(driverBox_->lineEdit()),
        static_cast<QObject*>(commentBox_->lineEdit()), static_cast<QObject*>(driverBox_->view()),
        static_cast<QObject*>(commentBox_->view())})
    field->installEventFilter(this);
}

QComboBox* DataEditPanel::MakePickList(int y, const QString& hint) {
  auto* box = new QComboBox(this);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setFont(WindowFont(16));
  box->setGeometry(104, y, 377, 24);
  box->setToolTip(hint);
  // The racer may type any text: matching entries are offered in a list below, and what was
  // typed stays as typed (no completion into the box, no change of case).
  auto* offer = new QCompleter(box->model(), box);
  offer->setCompletionMode(QCompleter::PopupCompletion);
  offer->setCaseSensitivity(Qt::CaseSensitive);
  box->setCompleter(offer);
  return box;
}

void DataEditPanel::Show(const DataEditFields& fields) {
  shown_ = fields;
  SetTextIfChanged(lap_, fields.lap);
  SetTextIfChanged(split_, fields.split);
  SetTextIfChanged(lapTime_, fields.lapTime);
  SetTextIfChanged(driverBox_, fields.driver);
  SetTextIfChanged(commentBox_, fields.comment);
}

void DataEditPanel::FillPickLists(const std::vector<std::string>& drivers,
                                  const std::vector<std::string>& comments) {
  FillPickList(driverBox_, drivers);
  FillPickList(commentBox_, comments);
}

void DataEditPanel::FitWidth(int width) {
  setGeometry(x(), y(), width, height());
  driverBox_->resize(width - 112, driverBox_->height());
  commentBox_->resize(width - 112, commentBox_->height());
}

// A field that still shows the stored bytes' text stores those bytes again, untouched.
void DataEditPanel::DriverLeft() {
  emit DriverChanged(BytesKeeping(shown_.driver, driverBox_->currentText()));
}

void DataEditPanel::CommentLeft() {
  emit CommentChanged(BytesKeeping(shown_.comment, commentBox_->currentText()));
}

// Tab and Shift+Tab move on from a pick list whose list is open, as they do when it is closed:
// the list closes, what the field holds stays, and the focus goes to the next control.
bool DataEditPanel::TabOutOfOpenList(QObject* watched, QEvent* event) {
  const auto* key = static_cast<QKeyEvent*>(event);
  if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) ||
      (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
    return false;
  for (QComboBox* box : {driverBox_, commentBox_}) {
    if (watched != box->view()) continue;
    box->hidePopup();
    QKeyEvent tab(QEvent::KeyPress, key->key(), key->modifiers());
    QCoreApplication::sendEvent(box, &tab);
    return true;
  }
  return false;
}

bool DataEditPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && TabOutOfOpenList(watched, event)) return true;
  if (event->type() == QEvent::FocusOut) {
    if (watched == driverBox_ || watched == driverBox_->lineEdit()) DriverLeft();
    if (watched == commentBox_ || watched == commentBox_->lineEdit()) CommentLeft();
  }
  return CaptionedGroupBox::eventFilter(watched, event);
}

}  // namespace corvalen
