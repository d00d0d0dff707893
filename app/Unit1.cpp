// The main window: its controls, their design places and fonts, the layout rule, and Sync().
#include "app/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolBar>

#include "app/DriverSummary.h"
#include "app/ReadOut.h"
#include "app/Version.h"
#include "base/DesignGroupBox.h"
#include "base/DesignUi.h"
#include "engine/Clear.h"
#include "engine/LapStats.h"
#include "io/TickCount.h"
#include "list/LapListView.h"
#include "list/RecordEditing.h"
#include "settings/ConfigFile.h"
#include "settings/PortNames.h"
#include "settings/Unit2.h"

namespace corvalen {
namespace {

// The client area of the window design, under the menu bar.
constexpr int kClientHeight = 404;

// The colours go in through the palette because ReadOut::paintEvent fills its background from
// Window and draws its text in WindowText; a style sheet colour would not be the source it reads.
QLabel* MakeReadOut(QWidget* parent, const QString& text, int pixels, const QRect& place,
                    const QString& hint) {
  auto* label = new ReadOut(text, parent);
  label->setFont(DesignFont(pixels));
  label->setGeometry(place);
  label->setAlignment(Qt::AlignCenter);
  label->setAutoFillBackground(true);
  QPalette pal = label->palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, Qt::black);
  label->setPalette(pal);
  label->setToolTip(hint);
  return label;
}

// Sync writes its texts again on every call, so an equal text is left alone and costs no repaint.
void SetTextIfChanged(QLabel* label, const std::string& text) {
  const QString q = Local(text);
  if (label->text() != q) label->setText(q);
}

// Setting an edit's text, even to what it already holds, moves the cursor and drops the selection,
// which would disturb someone marking a time to copy it.
void SetTextIfChanged(QLineEdit* edit, const std::string& text) {
  const QString q = Local(text);
  if (edit->text() != q) edit->setText(q);
}

// A program-set text is not a user edit: the change signals stay quiet.
void SetTextIfChanged(QComboBox* box, const std::string& text) {
  const QString q = Local(text);
  // Equal text is skipped so that a Sync while the user types does not throw the cursor to the end
  // of the box.
  if (box->currentText() == q) return;
  const QSignalBlocker quiet(box);
  box->setEditText(q);
}

// Replaces a box's entries while keeping the text in its edit field. Clearing the box and adding
// the first entry both change that text, so it is saved first and put back last. The signals are
// blocked throughout, or these passing texts would reach ComboBox2Exit and DataCommentExit as if
// the user had typed them.
void FillPickList(QComboBox* box, const std::vector<std::string>& words) {
  const QSignalBlocker quiet(box);
  const QString shown = box->currentText();
  box->clear();
  // Each entry keeps its own bytes, which a pick stores as they are.
  for (const auto& w : words) box->addItem(Local(w), QByteArray::fromStdString(w));
  box->setEditText(shown);
}

}  // namespace

// Builds the window but starts nothing: settings, devices and the tick wait for FormShow.
// BuildWindow has to come first, since it makes client_, the parent of the tool bar.
TLapMain::TLapMain(const AppServices& services, QWidget* parent)
    : QMainWindow(parent), services_(services) {
  setWindowTitle(QStringLiteral("Corvalen"));
  setWindowIcon(QIcon(QStringLiteral(":/icons/corvalen.png")));
  setFont(DesignFont(12));
  BuildWindow();
  BuildMenus();
  BuildToolBar();

  Timer1 = new QTimer(this);
  // The interval is only set here; FormShow starts the timer once StartUp has succeeded, so no
  // tick meets half-loaded settings.
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, &TLapMain::Timer1Timer);

  // The settings form gets questions to ask rather than values, so it sees the run state and the
  // port's device as they are when it asks, not as they were at construction.
  TForm2::RunView run{[this] { return sw_.State() == RunState::Running; },
                      [this] { return sw_.State() == RunState::Ready; },
                      [this](const std::string& port) { return devices_.DeviceFor(port); }};
  Form2 = new TForm2(settings_, std::move(run), messages_, this);
  Form3 = new TForm3(this);
  summary_ = new DriverSummary(this);
  // Closing the summary unticks its menu item, and the item's toggled signal then runs
  // DriverSummaryClick. Unticking an item that is already off emits nothing, so the two cannot
  // chase each other.
  connect(summary_, &DriverSummary::Closed, this, [this] { driverSummary_->setChecked(false); });
  AboutBox = new TAboutBox(this);

  // The window sees every key before the focused control does, and the events of its controls
  // that the handlers need (LAP's mouse presses, the pick lists' focus loss, the client's size).
  qApp->installEventFilter(this);
  // The size hint is only an estimate of the menu bar's height; FormShow corrects the window when
  // the real one is known.
  resize(514, kClientHeight + menuBar()->sizeHint().height());
}

// The device chain stops with its member, before any control goes.
TLapMain::~TLapMain() { qApp->removeEventFilter(this); }

// Places the controls at their design coordinates inside client_. FormResize later moves or
// stretches the list, its header, the group box, the LAP panel and the bars; the read-outs and
// their labels stay where they are put here.
void TLapMain::BuildWindow() {
  client_ = new QWidget(this);
  setCentralWidget(client_);

  Bevel1 = new QFrame(client_);
  Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  Bevel1->setGeometry(0, 27, 513, 3);

  MakeLabel(client_, QStringLiteral("Split"), 21, 8, 45, 38);  // up to the read-out
  Label1 = MakeReadOut(client_, QStringLiteral("00:00:00.000"), 45, {48, 34, 241, 40},
                       QStringLiteral("Total time"));
  MakeLabel(client_, QStringLiteral("Lap"), 21, 10, 85);
  Label11 = MakeReadOut(client_, QStringLiteral("00:00:00.000"), 45, {48, 77, 241, 40},
                        QStringLiteral("Current lap time"));
  MakeLabel(client_, QStringLiteral("Clock"), 21, 386, 31);
  Label5 = MakeReadOut(client_, QStringLiteral("00:00:00"), 48, {328, 55, 177, 45},
                       QStringLiteral("Clock"));

  HeaderControl1 = new QHeaderView(Qt::Horizontal, client_);
  // A header view has no sections without a model, so this one with six columns and no rows exists
  // only to carry the captions. The laps themselves are drawn by ListBox1.
  auto* columns = new QStandardItemModel(0, 6, HeaderControl1);
  columns->setHorizontalHeaderLabels({QStringLiteral("Lap"), QStringLiteral("Time"),
                                      QStringLiteral("Split Time"), QStringLiteral("Lap Time"),
                                      QStringLiteral("Driver"), QStringLiteral("Comment")});
  HeaderControl1->setModel(columns);
  // Lets "Comment" shrink to nothing when the other columns need the room; the style's own minimum
  // would stop it earlier. The floor of 30 for "Lap" is kept by HeaderControl1SectionResize
  // instead.
  HeaderControl1->setMinimumSectionSize(0);
  HeaderControl1->setSectionsClickable(false);
  HeaderControl1->setSectionsMovable(false);
  // The last column's width is worked out in HeaderControl1SectionResize; stretching would
  // override it.
  HeaderControl1->setStretchLastSection(false);
  HeaderControl1->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  HeaderControl1->setSectionResizeMode(QHeaderView::Interactive);
  // The first five add up to 350 and hold until the user drags them. The last is only a start
  // value, replaced at the first layout.
  const int widths[] = {40, 60, 90, 90, 70, 120};
  for (int i = 0; i < 6; ++i) HeaderControl1->resizeSection(i, widths[i]);
  HeaderControl1->setGeometry(8, 120, 497, 16);
  // Connected after the widths are set: the handler reads ListBox1, which is not made until the
  // next step, so an earlier connection would use it too soon.
  connect(HeaderControl1, &QHeaderView::sectionResized, this,
          [this](int section, int, int) { HeaderControl1SectionResize(section); });

  ListBox1 = new LapListView(HeaderControl1, client_);
  ListBox1->SetTable(&sw_.Selection());
  ListBox1->setGeometry(8, 136, 497, 100);
  connect(ListBox1, &LapListView::SelectionChangedByUser, this, &TLapMain::ListBox1Click);
  // PopupMenu1 is made later, by BuildMenus. The lambda reads the member only when a menu is asked
  // for, so this order works.
  connect(ListBox1, &LapListView::ContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(at); });

  // Made after the list so that it is stacked above it: at 224 to 233 it covers the lower edge of
  // a list that reaches from 136 to 236.
  ProgressBar1 = new QProgressBar(client_);
  ProgressBar1->setGeometry(8, 224, 497, 9);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->hide();

  BuildDataEdit();

  Panel1 = new QFrame(client_);
  Panel1->setGeometry(0, 364, 514, 40);
  LAP = new QPushButton(QStringLiteral("START"), Panel1);
  LAP->setFont(DesignFont(35));
  LAP->setGeometry(24, 0, 465, 40);
  LAP->setToolTip(QStringLiteral("Press to memory the time"));
  connect(LAP, &QPushButton::clicked, this, [this] {
    // Takes the stamp and leaves 0 in one step, so a stamp serves one click only. Without the
    // reset, a later mouse click would be handed the time of an earlier key press.
    const uint64_t stamp = std::exchange(spaceStamp_, 0);
    LAPClick(stamp);
  });
}

// Fills the "Data Edit" box. Typed text and picked entries take different ways to the run: typing
// goes through editTextChanged to the Exit handlers, while a pick goes through activated and
// stores the entry's own bytes.
void TLapMain::BuildDataEdit() {
  GroupBox1 = new DesignGroupBox(QStringLiteral("Data Edit"), client_);
  GroupBox1->setFont(DesignFont(13));
  GroupBox1->setGeometry(8, 244, 497, 114);

  MakeLabel(GroupBox1, QStringLiteral("Lap"), 16, 24, 11);
  Label9 = MakeReadOut(GroupBox1, QStringLiteral("0"), 24, {8, 30, 57, 25}, QString());

  auto makeReadOnly = [this](int x) {
    auto* edit = new QLineEdit(GroupBox1);
    edit->setReadOnly(true);
    edit->setFrame(false);
    edit->setFocusPolicy(Qt::ClickFocus);  // skipped by the Tab key
    edit->setFont(DesignFont(24));
    edit->setGeometry(x, 30, 145, 25);
    // A whole time shows from its first digit: twelve characters fit the field's design width.
    CondenseToFit(edit, QStringLiteral("00:00:00.000"), 145 - 8);
    return edit;
  };
  MakeLabel(GroupBox1, QStringLiteral("Split Time"), 16, 96, 11);
  DataSprit = makeReadOnly(72);
  DataSprit->setText(QStringLiteral("00:00:00.000"));
  MakeLabel(GroupBox1, QStringLiteral("Lap Time"), 16, 256, 11);
  DataLap = makeReadOnly(224);

  Button1 = new QPushButton(QStringLiteral("Last"), GroupBox1);
  Button1->setFont(DesignFont(12));
  Button1->setGeometry(424, 30, 57, 25);
  Button1->setToolTip(QStringLiteral("Move to Last Record"));
  connect(Button1, &QPushButton::clicked, this, &TLapMain::Button1Click);

  auto makePickList = [this](int y, const QString& hint) {
    auto* box = new QComboBox(GroupBox1);
    box->setEditable(true);
    // Enter would otherwise add the typed text to the list, which is to hold only the entries
    // FillPickList puts there.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setFont(DesignFont(16));
    box->setGeometry(104, y, 377, 24);
    box->setToolTip(hint);
    // The racer may type any text: matching entries are offered in a list below, and what was
    // typed stays as typed (no completion into the box, no change of case).
    auto* offer = new QCompleter(box->model(), box);
    offer->setCompletionMode(QCompleter::PopupCompletion);
    offer->setCaseSensitivity(Qt::CaseSensitive);
    // Replaces the completer an editable box brings along. It works on the box's own model, so
    // words loaded later are offered without making a new completer.
    box->setCompleter(offer);
    return box;
  };
  MakeLabel(GroupBox1, QStringLiteral("Driver"), 19, 24, 62);
  ComboBox2 = makePickList(59, QStringLiteral("Driver name"));
  MakeLabel(GroupBox1, QStringLiteral("Comment"), 19, 8, 84);
  DataComment = makePickList(84, QStringLiteral("Comment"));
  connect(ComboBox2, &QComboBox::editTextChanged, this, &TLapMain::ComboBox2Exit);
  // Only a user's pick emits activated. The pick also changes the edit text, so ComboBox2Exit is
  // called as well; this store follows with the bytes kept as item data, which need not survive
  // the conversion to display text and back.
  connect(ComboBox2, &QComboBox::activated, this, [this](int i) {
    StoreDriver(sw_, ComboBox2->itemData(i).toByteArray().toStdString());
    Sync();
  });
  connect(DataComment, &QComboBox::editTextChanged, this, &TLapMain::DataCommentExit);
  connect(DataComment, &QComboBox::activated, this, [this](int i) {
    StoreComment(sw_, DataComment->itemData(i).toByteArray().toStdString());
    Sync();
  });
}

void TLapMain::BuildMenus() {
  // Returns the action so that the items whose caption or state depends on the run can be kept in
  // members, where Sync reaches them. The others need no further handling and their result is
  // dropped.
  auto add = [this](QMenu* menu, const QString& caption, void (TLapMain::*handler)()) {
    QAction* action = menu->addAction(caption);
    connect(action, &QAction::triggered, this, handler);
    return action;
  };
  QMenu* file = menuBar()->addMenu(QStringLiteral("File(&F)"));
  add(file, QStringLiteral("New(&N)"), &TLapMain::CLEAR1Click);
  add(file, QStringLiteral("Save(&S)"), &TLapMain::S1Click);
  add(file, QStringLiteral("Export CSV(&E)..."), &TLapMain::ExportCsvClick);
  file->addSeparator();
  add(file, QStringLiteral("Quit(&X)"), &TLapMain::KX1Click);

  QMenu* edit = menuBar()->addMenu(QStringLiteral("Edit(&E)"));
  add(edit, QStringLiteral("Copy(&C)"), &TLapMain::Copy1Click);
  add(edit, QStringLiteral("Select All(&A)"), &TLapMain::SelectAllA1Click);
  edit->addSeparator();
  add(edit, QStringLiteral("Insert Line(&I)"), &TLapMain::PopupMenu1bClick);
  add(edit, QStringLiteral("Delete Line(&D)"), &TLapMain::PopupMenu1aClick);
  edit->addSeparator();
  add(edit, QStringLiteral("Propaties(&P)"), &TLapMain::PropatieP1Click);

  QMenu* view = menuBar()->addMenu(QStringLiteral("View(&V)"));
  driverSummary_ = view->addAction(QStringLiteral("Driver Summary(&D)"));
  driverSummary_->setCheckable(true);
  // Connected to toggled, not triggered, so a change made by setChecked also runs the handler.
  // StartUp relies on this to apply the saved view choices, and the summary's Closed signal to
  // report its closing.
  connect(driverSummary_, &QAction::toggled, this, &TLapMain::DriverSummaryClick);
  speakLapTimes_ = view->addAction(QStringLiteral("Speak Lap Times(&S)"));
  speakLapTimes_->setCheckable(true);
  connect(speakLapTimes_, &QAction::toggled, this, &TLapMain::SpeakLapTimesClick);
  // This text stands as it is when there is no speaker at all, because the || below then skips
  // Available.
  QString why = QStringLiteral("Speech is not available here.");
  if (!services_.speaker || !services_.speaker->Available(why)) {
    // StartUp looks at this same state and leaves a saved "speak" choice unapplied while the item
    // is disabled.
    speakLapTimes_->setEnabled(false);
    speakLapTimes_->setToolTip(why);
    // Menus do not show their items' tooltips by default, so the reason would stay unseen without
    // this.
    view->setToolTipsVisible(true);
  }

  QMenu* execute = menuBar()->addMenu(QStringLiteral("Execute(&X)"));
  START1 = add(execute, QStringLiteral("Start(&L)"), &TLapMain::START1Click);
  Stop1 = add(execute, QStringLiteral("Stop(&E)"), &TLapMain::Stop1Click);
  CLEAR1 = add(execute, QStringLiteral("Clear(&C)"), &TLapMain::CLEAR1Click);

  QMenu* help = menuBar()->addMenu(QStringLiteral("Help(&H)"));
  add(help, QStringLiteral("About(&A)"), &TLapMain::about1Click);

  // The popup has actions of its own beside the menu bar's. A run-dependent item therefore exists
  // twice, as START1 and Start2 do, and Sync has to update both.
  PopupMenu1 = new QMenu(this);
  Start2 = add(PopupMenu1, QStringLiteral("Start"), &TLapMain::START1Click);
  Stop2 = add(PopupMenu1, QStringLiteral("Stop"), &TLapMain::Stop1Click);
  Clear2 = add(PopupMenu1, QStringLiteral("Clear"), &TLapMain::CLEAR1Click);
  PopupMenu1->addSeparator();
  add(PopupMenu1, QStringLiteral("Copy"), &TLapMain::Copy1Click);
  add(PopupMenu1, QStringLiteral("Select All"), &TLapMain::SelectAllA1Click);
  PopupMenu1->addSeparator();
  add(PopupMenu1, QStringLiteral("Insert Line"), &TLapMain::PopupMenu1bClick);
  add(PopupMenu1, QStringLiteral("Delete Line"), &TLapMain::PopupMenu1aClick);
}

// Tool bar buttons have actions of their own: they stay enabled while the menu items are not.
void TLapMain::BuildToolBar() {
  // A plain child of client_, not a tool bar docked in the main window: it takes its place in the
  // design coordinates, and FormResize has to give it its width.
  ToolBar1 = new QToolBar(client_);
  ToolBar1->setGeometry(0, 0, 514, 26);
  ToolBar1->setIconSize(QSize(16, 16));
  // The icon name becomes a resource path, "new" giving ":/icons/new.png"; the hint serves as both
  // the action's text and its tooltip.
  auto add = [this](const char* icon, const QString& hint, void (TLapMain::*handler)()) {
    QAction* action = ToolBar1->addAction(
        QIcon(QStringLiteral(":/icons/") + QLatin1String(icon) + QStringLiteral(".png")), hint);
    action->setToolTip(hint);
    connect(action, &QAction::triggered, this, handler);
  };
  add("new", QStringLiteral("New"), &TLapMain::CLEAR1Click);
  add("save", QStringLiteral("Open File"), &TLapMain::S1Click);
  ToolBar1->addSeparator();
  add("copy", QStringLiteral("Copy Data"), &TLapMain::Copy1Click);
  ToolBar1->addSeparator();
  add("insert", QStringLiteral("Insert Line"), &TLapMain::PopupMenu1bClick);
  add("delete", QStringLiteral("Delete Line"), &TLapMain::PopupMenu1aClick);
  ToolBar1->addSeparator();
  add("start", QStringLiteral("Start"), &TLapMain::START1Click);
  add("stop", QStringLiteral("Stop"), &TLapMain::Stop1Click);
  add("clear", QStringLiteral("Clear"), &TLapMain::CLEAR1Click);
  ToolBar1->addSeparator();
  add("about", QStringLiteral("About"), &TLapMain::about1Click);
}

void TLapMain::showEvent(QShowEvent* event) {
  FormShow();
  QMainWindow::showEvent(event);
}

// The start steps belong to the window's first showing only: Qt sends a show event again on every
// restore from minimized, un-hide or desktop switch, and none of those starts anything again.
void TLapMain::FormShow() {
  if (shownOnce_) return;
  // Set before the work, not after it. A show event that arrives while the error box below is open
  // does not start everything a second time, and a start-up that failed is not tried again on the
  // next showing.
  shownOnce_ = true;
  // The menu bar's real height is known only now: the client keeps its design height.
  if (const int missing = kClientHeight - client_->height(); missing != 0)
    resize(width(), height() + missing);
  if (!StartupDone) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      move(screen->availableGeometry().center() - rect().center());
    // A start-up that fails half way is reported; the window still shows, without its tick.
    try {
      StartUp();
    } catch (const std::exception& e) {
      services_.messages->Show(e.what());
      // Leaves both timers stopped and StartupDone false.
      return;
    }
    StartupDone = true;
  }
  // A failed device timer is reported but does not hold back the display tick, so the read-outs
  // still run.
  if (devices_.StartTimer() != 0) services_.messages->Show("Fail to start timer");
  Timer1->start();
}

// Brings the run from nothing to ready; the order matters. The program folder comes first because
// the loaders look there, the word lists are loaded before the boxes are filled, and the ports are
// read before an input is selected. A step that throws leaves the earlier ones in effect, and
// FormShow reports it.
void TLapMain::StartUp() {
  settings_.ProgramFolder = services_.programFolder;
  sw_.Reset(GetTickCount());
  // These defaults go in before LoadParameters; set afterwards, they would overwrite whatever it
  // reads into the settings.
  settings_.AutoSave = 0;
  settings_.SaveFileName = "laptime.txt";
  ctrlHeld_ = false;
  lapPressed_ = false;
  ProgressBar1->hide();

  devices_.StartRelay();
  LoadParameters(settings_, *services_.messages);
  view_ = ViewSettings::Load(settings_.ProgramFolder);
  LoadWords(settings_, words_);
  FillPickLists();
  devices_.ReadPorts(true);
  devices_.SelectInput(DeviceInputs::SwitchSeeding::FromLines);
  devices_.StartPoller();

  // Needs the loaded font settings. It ends in FormResize, so the list's whole-row height is
  // worked out with the right row height.
  ApplyListFont();
  Sync();
  // Ticking the items runs their handlers, which is how the saved choices take effect. The items
  // start unticked, so a choice saved as off emits nothing.
  if (speakLapTimes_->isEnabled()) speakLapTimes_->setChecked(view_.speakLapTimes);
  driverSummary_->setChecked(view_.driverSummary);
}

// The pick lists take the word lists' entries; the texts typed in the boxes stay.
void TLapMain::FillPickLists() {
  FillPickList(ComboBox2, words_.drivers);
  FillPickList(DataComment, words_.comments);
}

// The layout rule; W is the outer width the design counts with (client plus borders), H the
// client height.
void TLapMain::FormResize() {
  // At the design's client size of 514 by 404, W is 522 and the list becomes 492 wide. The room
  // for it is 404 - 294 = 110, so it ends at 246 at most, the group box spans 247 to 361, and the
  // LAP panel starts at 364.
  const int W = client_->width() + 8;
  const int H = client_->height();

  const int listWidth = W - 30;
  const int wanted = std::max(H - 294, 50);
  // The list shows whole rows only.
  const int rows = std::max(1, (wanted - ListBox1->HeightForRows(0)) / ListBox1->RowHeight());
  // The height is the rows' share plus what HeightForRows(0) reports for a list without rows. If
  // that is 4 and a row takes 16, a room of 110 gives 106 / 16 = 6 rows. A row taller than the
  // room still gets one.
  ListBox1->setGeometry(8, 136, listWidth, ListBox1->HeightForRows(rows));
  HeaderControl1->setGeometry(8, 120, listWidth, 16);
  const int listBottom = ListBox1->y() + ListBox1->height();

  // Keeps the bar on the list's lower edge, which moves as the row count changes.
  ProgressBar1->setGeometry(8, listBottom - ProgressBar1->height(), listWidth, 9);
  GroupBox1->setGeometry(8, listBottom + 1, W - 26, GroupBox1->height());
  // The -1 names no column: nothing was dragged, only "Comment" has to follow the new width. It
  // comes after the list's setGeometry because it reads the list's width.
  HeaderControl1SectionResize(-1);
  // The box starts at x 104, so taking off 112 leaves 8 pixels free at the right.
  ComboBox2->resize(GroupBox1->width() - 112, ComboBox2->height());
  DataComment->resize(GroupBox1->width() - 112, DataComment->height());

  Panel1->setGeometry(0, H - 40, W - 8, 40);
  LAP->resize(Panel1->width() - 40, LAP->height());
  Bevel1->resize(W - 8, Bevel1->height());
  ToolBar1->resize(W - 8, ToolBar1->height());
}

void TLapMain::ApplyListFont() {
  QFont font = FaceFont(Local(settings_.ListFontName));
  // The setting is in points, 72 to the inch: size 12 at 96 dpi gives 16 pixels.
  const int pixels = qRound(settings_.ListFontSize * logicalDpiY() / 72.0);
  // Qt rejects a pixel size of 0 or less, which a zero font size in the settings would give.
  font.setPixelSize(std::max(1, pixels));
  ListBox1->SetListFont(font);
  // A new font changes the row height, so the number of whole rows has to be worked out again,
  // after SetListFont and not before.
  FormResize();
}

// "Comment" always takes what the list leaves, less 40; "Lap" never goes below 30.
void TLapMain::HeaderControl1SectionResize(int section) {
  // resizeSection emits sectionResized, which is connected to this very method; unblocked, each
  // correction would call it again.
  const QSignalBlocker quiet(HeaderControl1);
  if (section == 0 && HeaderControl1->sectionSize(0) < 30) HeaderControl1->resizeSection(0, 30);
  int used = 0;
  for (int i = 0; i < 5; ++i) used += HeaderControl1->sectionSize(i);
  // With a list 492 wide and the start widths, "Comment" gets 492 - 350 - 40 = 102. It falls to 0
  // when the others take all the room, and a drag of "Comment" itself is undone here.
  HeaderControl1->resizeSection(5, std::max(0, ListBox1->width() - used - 40));
  // The header's signals are blocked above, so the list is told to repaint its columns directly.
  ListBox1->viewport()->update();
}

// Shows the stopwatch's state: read-outs, captions, the "Data Edit" fields and the list.
void TLapMain::Sync() {
  SetTextIfChanged(Label1, sw_.ReadOutTexts().total);
  SetTextIfChanged(Label11, sw_.ReadOutTexts().currentLap);
  SetTextIfChanged(Label5, sw_.ReadOutTexts().clock);

  // Captions and enabled states come from the run state alone, so the LAP button, the menu and the
  // popup cannot disagree about whether the watch runs.
  const RunCaptions captions = CaptionsFor(sw_.State());
  LAP->setText(QLatin1String(captions.lapButton));
  START1->setText(QLatin1String(captions.startItem));
  Start2->setText(QLatin1String(captions.startPopup));
  Stop1->setEnabled(captions.stopEnabled);
  Stop2->setEnabled(captions.stopEnabled);
  CLEAR1->setEnabled(captions.clearEnabled);
  Clear2->setEnabled(captions.clearEnabled);

  SetTextIfChanged(Label9, sw_.Fields().lap);
  SetTextIfChanged(DataSprit, sw_.Fields().split);
  SetTextIfChanged(DataLap, sw_.Fields().lapTime);
  SetTextIfChanged(ComboBox2, sw_.Fields().driver);
  SetTextIfChanged(DataComment, sw_.Fields().comment);

  // Summarizing reads the whole table, so it is done only when the table's revision has moved
  // since the last showing, not on every Sync.
  if (sw_.Table().Revision() != shownRevision_) {
    shownRevision_ = sw_.Table().Revision();
    // Worked out once and used for both the list's marks and the summary, so the two show the same
    // figures.
    const std::vector<DriverFigures> figures = SummarizeDrivers(sw_.Table());
    ListBox1->SetMarks(FindBestLaps(figures));
    ListBox1->Refresh();
    // A hidden summary misses this change. The revision is already noted, so a later Sync will not
    // make up for it: whatever shows the window has to fill it.
    if (summary_->isVisible()) summary_->Show(figures);
  }
}

}  // namespace corvalen
