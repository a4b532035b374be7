#include "app/KesvoTest1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include "app/Pictures.h"
#include "core/DeviceConnection.h"
#include "core/MeasurementState.h"
#include "core/SettingsCaptions.h"
#include "device/DeviceLibrary.h"
#include "core/Platform.h"
#include "stimulus/ChannelControls.h"
#include "stimulus/Sweep.h"
#include "dsp/Recording.h"
#include "views/Plots.h"
#include "views/ResultTables.h"
#include "views/CsvExport.h"
#include "views/ZoomCursor.h"

namespace {

const char* const kCaption = "Kestrova Test Module 2.00";
const QColor kNavy(0, 0, 128);
const QColor kMaroon(128, 0, 0);

QFont ListFont() {
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  font.setPixelSize(13);
  return font;
}

// Runs the handler when the edit's text really changes. QLineEdit also
// reports a change when a typed key or a paste replaces the selected text by
// the same text ("0" selected, "0" typed); that is no change.
void ConnectTextChange(QLineEdit* edit, QObject* context, std::function<void()> handler) {
  auto last = std::make_shared<QString>(edit->text());
  QObject::connect(edit, &QLineEdit::textChanged, context,
                   [last, handler = std::move(handler)](const QString& text) {
                     if (text == *last) return;
                     *last = text;
                     handler();
                   });
}

template <typename W>
W* Place(W* widget, int left, int top, int width, int height) {
  widget->setGeometry(left, top, width, height);
  return widget;
}

QLabel* MakeLabel(QWidget* parent, const char* text, int left, int top, int width, int height,
                  const QColor* colour = nullptr) {
  auto* label = Place(new QLabel(QString::fromLatin1(text), parent), left, top, width, height);
  if (colour) {
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, *colour);
    label->setPalette(palette);
  }
  // The platform's font may be wider than the one the layout was made for:
  // widen a label rather than cut its caption.
  if (label->sizeHint().width() > width) label->resize(label->sizeHint().width(), height);
  return label;
}

QPushButton* MakeButton(QWidget* parent, const char* caption, int left, int top, int width,
                        int height) {
  return Place(new QPushButton(QString::fromLatin1(caption), parent), left, top, width, height);
}

QLineEdit* MakeEdit(QWidget* parent, const char* text, int left, int top, int width, int height) {
  return Place(new QLineEdit(QString::fromLatin1(text), parent), left, top, width, height);
}

QScrollBar* MakeScrollBar(QWidget* parent, Qt::Orientation orientation, int maximum, int left,
                          int top, int width, int height) {
  auto* bar = Place(new QScrollBar(orientation, parent), left, top, width, height);
  bar->setRange(0, maximum);
  bar->setSingleStep(1);
  // A click beside the thumb moves by one as well (a page step of 0 would
  // make such clicks do nothing).
  bar->setPageStep(1);
  bar->setValue(0);
  return bar;
}

QToolButton* MakeSpeaker(QWidget* parent, bool sounding, int left, int top) {
  auto* button = Place(new QToolButton(parent), left, top, 25, 25);
  button->setIcon(QIcon(LoudspeakerPicture(sounding)));
  button->setIconSize(QSize(21, 21));
  button->setAutoRaise(false);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

QFrame* MakePanel(QWidget* parent, int left, int top, int width, int height) {
  auto* panel = Place(new QFrame(parent), left, top, width, height);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(1);
  panel->setAutoFillBackground(true);
  return panel;
}

}  // namespace

// ---------------------------------------------------------------- ClientArea

ClientArea::ClientArea(TAudioANC* window) : QWidget(window), window_(window) {
  setFixedSize(TAudioANC::kClientWidth, TAudioANC::kClientHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ClientArea::paintEvent(QPaintEvent* event) {
  if (!window_->flushing_) {
    // The system asks for the picture (first show, uncovering, a control
    // hidden): draw it anew from the stored state.
    window_->canvas().SetBrushColor(window_->canvas().WindowColor());
    window_->canvas().FillRect(0, 0, width(), height());
    window_->FormPaint();
  }
  QPainter painter(this);
  painter.drawImage(event->rect(), window_->canvas().ScreenView(), event->rect());
}

// The window's own mouse events, in client coordinates, whatever the button.
void ClientArea::mousePressEvent(QMouseEvent* event) {
  QPoint p = event->position().toPoint();
  window_->FormMouseDown(p.x(), p.y());
}

void ClientArea::mouseReleaseEvent(QMouseEvent* event) {
  QPoint p = event->position().toPoint();
  window_->FormMouseUp(p.x(), p.y());
}

// ----------------------------------------------------------------- TAudioANC

TAudioANC::TAudioANC(QWidget* parent) : QMainWindow(parent) {
  // The reference is stored before anything else, so that the creation and
  // show events already reach the window through it.
  State.AudioANC = this;

  setWindowTitle(QString::fromLatin1(kCaption));
  setWindowIcon(ApplicationIcon());
  setFont(WindowFont());

  client_ = new ClientArea(this);
  setCentralWidget(client_);
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  QColor face = palette().color(QPalette::Button);
  canvas_ = std::make_unique<Canvas>(kClientWidth, kClientHeight, face.rgb(), font());

  BuildChannelPanel();
  BuildSpectrumControls();
  BuildResultPanel();
  BuildMenu();

  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);

  WireEvents();
  // Labels, panels and the other controls keep the presses they do not use:
  // only a press where no control lies reaches FormMouseDown/FormMouseUp.
  for (QWidget* child : client_->findChildren<QWidget*>()) {
    child->setAttribute(Qt::WA_NoMousePropagation);
  }
  Timer1->start();

  FormCreate();
}

TAudioANC::~TAudioANC() {
  if (State.AudioANC == this) State.AudioANC = nullptr;
}

void TAudioANC::BuildChannelPanel() {
  panel1 = MakePanel(client_, 8, 344, 545, 153);
  Label2 = MakeLabel(panel1, "Frequency", 48, 8, 68, 16, &kNavy);
  Label3 = MakeLabel(panel1, "Intensity", 144, 8, 56, 16, &kNavy);
  Label1 = MakeLabel(panel1, "Chn1:", 8, 40, 37, 16, &kMaroon);
  Label4 = MakeLabel(panel1, "Chn2:", 8, 72, 37, 16, &kMaroon);
  Edit1 = MakeEdit(panel1, "Edit1", 48, 32, 65, 24);
  Edit3 = MakeEdit(panel1, "Edit3", 48, 64, 65, 24);
  Button5 = MakeButton(panel1, "fn", 120, 32, 17, 25);
  Button6 = MakeButton(panel1, "fn", 120, 64, 17, 25);
  Edit2 = MakeEdit(panel1, "90", 143, 30, 57, 24);
  Edit4 = MakeEdit(panel1, "90", 144, 64, 57, 24);
  ScrollBar1 = MakeScrollBar(panel1, Qt::Vertical, 100, 208, 32, 17, 25);
  ScrollBar2 = MakeScrollBar(panel1, Qt::Vertical, 100, 208, 64, 17, 25);
  Button1 = MakeButton(panel1, "Output", 233, 33, 89, 25);
  Button2 = MakeButton(panel1, "Output", 232, 64, 89, 25);
  // The boxes have no caption: size them to their indicator so clicks beside
  // them do not toggle them.
  CheckBox1 = Place(new QCheckBox(panel1), 328, 36, 17, 17);
  CheckBox2 = Place(new QCheckBox(panel1), 328, 69, 17, 17);
  SpeedButton1 = MakeSpeaker(panel1, false, 348, 32);
  SpeedButton3 = MakeSpeaker(panel1, true, 348, 32);
  SpeedButton2 = MakeSpeaker(panel1, false, 348, 64);
  SpeedButton4 = MakeSpeaker(panel1, true, 348, 64);
  SpeedButton3->setVisible(false);
  SpeedButton4->setVisible(false);
  RecordCont = Place(new QCheckBox(QStringLiteral("Record Continuously"), panel1), 16, 104, 161, 17);
  Button3 = MakeButton(panel1, "Record", 183, 104, 129, 25);
  Panel2 = Place(new QFrame(panel1), 328, 103, 129, 34);
  Panel2->setFrameStyle(QFrame::NoFrame);
  RadioButton1 = Place(new QRadioButton(QStringLiteral("Plot Mic1"), Panel2), 8, 0, 113, 17);
  RadioButton2 = Place(new QRadioButton(QStringLiteral("Plot Mic2"), Panel2), 8, 17, 113, 17);
  RadioButton1->setChecked(true);
  Button12 = MakeButton(panel1, "DLL Version", 431, 8, 106, 25);
}

void TAudioANC::BuildSpectrumControls() {
  Label14 = MakeLabel(client_, "Start Freq:", 8, 168, 67, 16);
  StartBar = MakeScrollBar(client_, Qt::Horizontal, 4090, 81, 168, 137, 17);
  Label13 = MakeLabel(client_, "Meas.Bin:", 224, 168, 66, 16);
  BinBar = MakeScrollBar(client_, Qt::Horizontal, 4096, 296, 168, 137, 17);
  Button8 = MakeButton(client_, "+", 512, 8, 41, 41);
  Button9 = MakeButton(client_, "-", 512, 56, 41, 41);
  Button10 = MakeButton(client_, "+", 512, 208, 43, 41);
  Button11 = MakeButton(client_, "-", 512, 256, 43, 41);
  for (QWidget* w : {static_cast<QWidget*>(Label14), static_cast<QWidget*>(StartBar),
                     static_cast<QWidget*>(Label13), static_cast<QWidget*>(BinBar),
                     static_cast<QWidget*>(Button8), static_cast<QWidget*>(Button9),
                     static_cast<QWidget*>(Button10), static_cast<QWidget*>(Button11)}) {
    w->setVisible(false);
  }
}

void TAudioANC::BuildResultPanel() {
  Panel3 = MakePanel(client_, 560, 8, 473, 377);
  Panel3->setObjectName(QStringLiteral("Panel3"));
  ListBox1 = Place(new QListWidget(Panel3), 16, 8, 441, 329);
  ListBox1->setFont(ListFont());
  QPalette listPalette = ListBox1->palette();
  listPalette.setColor(QPalette::Text, Qt::black);
  ListBox1->setPalette(listPalette);
  ListBox1->setUniformItemSizes(true);
  Button7 = MakeButton(Panel3, "OK", 16, 344, 89, 25);
  // Its accelerator letter is one that no menu bar item uses, so Alt+S
  // always opens "&Settings".
  Button13 = MakeButton(Panel3, "Save &Table...", 112, 344, 105, 25);
  Panel3->setVisible(false);
  Panel3->raise();
}

void TAudioANC::BuildMenu() {
  MainMenu1 = menuBar();
  System1 = MainMenu1->addMenu(QStringLiteral("&Settings"));
  StimulusSamplingRate1 = System1->addAction(QStringLiteral("Stimulus Sampling Rate:"));
  N6 = System1->addSeparator();
  Microphone1 = System1->addAction(QStringLiteral("&Sensitivity:  1 V/Pa"));
  N7 = System1->addSeparator();
  Exit1 = System1->addAction(QStringLiteral("&Exit"));

  Display1 = MainMenu1->addMenu(QStringLiteral("&Display"));
  DistortionCalculation1 = Display1->addMenu(QStringLiteral("&Distortion Calculation:"));
  Harmonic1 = DistortionCalculation1->addAction(QStringLiteral("&Harmonic (THD)"));
  All1 = DistortionCalculation1->addAction(QStringLiteral("&Total (all major peaks) (TDC)"));

  Results1 = MainMenu1->addMenu(QStringLiteral("&Results"));
  RunSweep1 = Results1->addAction(QStringLiteral("Run Multifrequency &Sweep"));
  ShowTable1 = Results1->addAction(QStringLiteral("Show Last &FFT Table"));
  ShowLastSpectra1 = Results1->addAction(QStringLiteral("Show Last &Multifrequency Table"));
}

void TAudioANC::WireEvents() {
  connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
  connect(CheckBox2, &QCheckBox::toggled, this, [this] { CheckBox2Click(); });
  ConnectTextChange(Edit2, this, [this] { Edit2Change(); });
  ConnectTextChange(Edit4, this, [this] { Edit4Change(); });
  ConnectTextChange(Edit1, this, [this] { Edit1Change(); });
  ConnectTextChange(Edit3, this, [this] { Edit3Change(); });
  connect(ScrollBar1, &QScrollBar::valueChanged, this, [this] { ScrollBar1Change(); });
  connect(ScrollBar2, &QScrollBar::valueChanged, this, [this] { ScrollBar2Change(); });
  // The "Output" buttons react to a press and a release of any mouse button
  // and to nothing from the keyboard: no button signal is connected.
  Button1->installEventFilter(this);
  Button2->installEventFilter(this);
  connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
  connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
  connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
  connect(Button12, &QPushButton::clicked, this, [this] { Button12Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
  connect(Harmonic1, &QAction::triggered, this, [this] { Harmonic1Click(); });
  connect(All1, &QAction::triggered, this, [this] { All1Click(); });
  connect(Button8, &QPushButton::clicked, this, [this] { Button8Click(); });
  connect(Button9, &QPushButton::clicked, this, [this] { Button9Click(); });
  connect(Button10, &QPushButton::clicked, this, [this] { Button10Click(); });
  connect(Button11, &QPushButton::clicked, this, [this] { Button11Click(); });
  connect(StartBar, &QScrollBar::valueChanged, this, [this] { StartBarChange(); });
  connect(BinBar, &QScrollBar::valueChanged, this, [this] { BinBarChange(); });
  connect(ShowTable1, &QAction::triggered, this, [this] { ShowTable1Click(); });
  connect(ShowLastSpectra1, &QAction::triggered, this, [this] { ShowLastSpectra1Click(); });
  connect(RunSweep1, &QAction::triggered, this, [this] { RunSweep1Click(); });
  connect(Button13, &QPushButton::clicked, this, [this] { Button13Click(); });
}

bool TAudioANC::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Expose && watched == windowHandle()) {
    if (shown_ && windowHandle()->isExposed()) client_->update();
    return QMainWindow::eventFilter(watched, event);
  }
  if (watched == Button1 || watched == Button2) {
    bool first = watched == Button1;
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        first ? Button1MouseDown() : Button2MouseDown();
        break;
      case QEvent::MouseButtonRelease:
        first ? Button1MouseUp() : Button2MouseUp();
        break;
      default:
        break;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// ------------------------------------------------------------ window events

void TAudioANC::FormCreate() {
  State.DeviceLibHandle = nullptr;
  State.DeviceLibHandle = LoadDeviceLibraryHandle();
  if (!State.DeviceLibHandle) {
    CurrentPlatform().ShowMessage("Error Loading VTQInterface DLL Library");
  }
}

void TAudioANC::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!shown_) {
    shown_ = true;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect frame = frameGeometry();
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
    // Every expose of the window (uncovered, mapped again) redraws the
    // client area through FormPaint; without this the toolkit would show its
    // stored copy of the last picture.
    if (QWindow* handle = windowHandle()) handle->installEventFilter(this);
    FormShow();
  }
}

void TAudioANC::FormShow() { RunShowSequence(); }

void TAudioANC::FormPaint() {
  // Both bands are erased with the window colour; the plots draw into them
  // from the stored state, without device traffic.
  DrawPlots(*canvas_);
}

void TAudioANC::closeEvent(QCloseEvent* event) {
  if (!closed_) {
    closed_ = true;
    FormClose();
  }
  event->accept();
}

void TAudioANC::FormClose() { RunCloseSequence(); }

void TAudioANC::RepaintNow() {
  canvas_->SetBrushColor(canvas_->WindowColor());
  canvas_->FillRect(0, 0, kClientWidth, kClientHeight);
  FormPaint();
  FlushCanvas();
}

void TAudioANC::FlushCanvas() {
  flushing_ = true;
  client_->repaint();
  flushing_ = false;
}

// ------------------------------------------------------------ control events

void TAudioANC::CheckBox1Click() { CheckBoxClick(Channel(1)); }
void TAudioANC::CheckBox2Click() { CheckBoxClick(Channel(2)); }
void TAudioANC::Edit2Change() { IntensityEditChange(Channel(1)); }
void TAudioANC::Edit4Change() { IntensityEditChange(Channel(2)); }
void TAudioANC::Edit1Change() { FrequencyEditChange(Channel(1)); }
void TAudioANC::Edit3Change() { FrequencyEditChange(Channel(2)); }
void TAudioANC::Button1MouseDown() { OutputButtonDown(Channel(1)); }
void TAudioANC::Button1MouseUp() { OutputButtonUp(Channel(1)); }
void TAudioANC::Button2MouseDown() { OutputButtonDown(Channel(2)); }
void TAudioANC::Button2MouseUp() { OutputButtonUp(Channel(2)); }
void TAudioANC::ScrollBar1Change() { IntensityBarChange(Channel(1)); }
void TAudioANC::ScrollBar2Change() { IntensityBarChange(Channel(2)); }
void TAudioANC::Button5Click() { PresetButtonClick(Channel(1)); }
void TAudioANC::Button6Click() { PresetButtonClick(Channel(2)); }

void TAudioANC::Button7Click() {
  Panel3->setVisible(false);
  RepaintNow();
}

void TAudioANC::Button12Click() { ShowDeviceVersion(); }

void TAudioANC::Button3Click() {
  if (RecordAndDraw(*canvas_)) FlushCanvas();
}

// "Record Continuously" clicks "Record" from the program, unless a recording
// or its message box is still open.
void TAudioANC::Timer1Timer() {
  if (TimerStartsRecording(RecordCont->isChecked())) Button3->click();
}

void TAudioANC::Exit1Click() { close(); }

void TAudioANC::Harmonic1Click() {
  State.DistortionMode = 0;
  UpdateSettingsCaptions();
}

void TAudioANC::All1Click() {
  State.DistortionMode = 1;
  UpdateSettingsCaptions();
}

void TAudioANC::Button8Click() { SpectrumZoomIn(); }
void TAudioANC::Button9Click() { SpectrumZoomOut(); }
void TAudioANC::Button10Click() { TimeZoomIn(); }
void TAudioANC::Button11Click() { TimeZoomOut(); }
void TAudioANC::StartBarChange() { RepaintNow(); }
void TAudioANC::BinBarChange() { RepaintNow(); }
void TAudioANC::FormMouseDown(int x, int y) { SpectrumMouseDown(x, y); }
void TAudioANC::FormMouseUp(int x, int y) { SpectrumMouseUp(x, y); }

void TAudioANC::ShowTable(const std::vector<std::string>& lines) {
  QStringList items;
  items.reserve(static_cast<qsizetype>(lines.size()));
  for (const std::string& line : lines) items.append(QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())));
  ListBox1->addItems(items);
}

void TAudioANC::ShowTable1Click() {
  ListBox1->clear();
  Panel3->move(20, Panel3->y());
  ShowTable(FftTableLines(State));
  listedTableCsv_ = FftTableCsv(State);
  Panel3->setVisible(true);
}

void TAudioANC::ShowLastSpectra1Click() {
  Panel3->move(20, Panel3->y());
  ListBox1->clear();
  ShowTable(SweepTableLines(State));
  listedTableCsv_ = SweepTableCsv(State);
  Panel3->setVisible(true);
}

namespace {

// The window's part of a sweep: each recording takes the path of "Record"
// and is shown at once; the table is listed at the end.
class WindowSweepHost final : public SweepHost {
 public:
  explicit WindowSweepHost(TAudioANC& window) : window_(window) {}
  bool RecordAndShow() override {
    if (!RecordAndDraw(window_.canvas())) return false;
    window_.FlushCanvas();
    return true;
  }
  void ShowSweepTable() override { window_.ShowLastSpectra1Click(); }

 private:
  TAudioANC& window_;
};

// SaveDialog1, made on first use: the chosen path, empty when cancelled.
std::string AskSavePath(TAudioANC& window) {
  if (!window.SaveDialog1) {
    window.SaveDialog1 = new QFileDialog(&window, QStringLiteral("Save Table"));
    window.SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    window.SaveDialog1->setFileMode(QFileDialog::AnyFile);
    window.SaveDialog1->setNameFilters(
        {QStringLiteral("CSV files (*.csv)"), QStringLiteral("All files (*)")});
    window.SaveDialog1->setDefaultSuffix(QStringLiteral("csv"));
  }
  if (window.SaveDialog1->exec() != QDialog::Accepted) return std::string();
  const QStringList files = window.SaveDialog1->selectedFiles();
  return files.isEmpty() ? std::string() : QFile::encodeName(files.first()).toStdString();
}

}  // namespace

void TAudioANC::RunSweep1Click() {
  WindowSweepHost host(*this);
  RunMultifrequencySweep(host);
}

// "Save &Table...": the listed table, as it was listed, to the chosen file.
void TAudioANC::Button13Click() {
  if (listedTableCsv_.empty()) return;
  const std::string path = SavePathChooser ? SavePathChooser() : AskSavePath(*this);
  if (!path.empty()) SaveTableCsv(path, listedTableCsv_);
}

// ---------------------------------------------------------- WindowControls

QWidget* TAudioANC::Widget(Control control) const {
  switch (control) {
    case Control::Edit1: return Edit1;
    case Control::Edit2: return Edit2;
    case Control::Edit3: return Edit3;
    case Control::Edit4: return Edit4;
    case Control::CheckBox1: return CheckBox1;
    case Control::CheckBox2: return CheckBox2;
    case Control::ScrollBar1: return ScrollBar1;
    case Control::ScrollBar2: return ScrollBar2;
    case Control::SpeedButton1: return SpeedButton1;
    case Control::SpeedButton2: return SpeedButton2;
    case Control::SpeedButton3: return SpeedButton3;
    case Control::SpeedButton4: return SpeedButton4;
    case Control::RecordCont: return RecordCont;
    case Control::RadioButton1: return RadioButton1;
    case Control::RadioButton2: return RadioButton2;
    case Control::StartBar: return StartBar;
    case Control::BinBar: return BinBar;
    case Control::Label13: return Label13;
    case Control::Label14: return Label14;
    case Control::Button8: return Button8;
    case Control::Button9: return Button9;
    case Control::Button10: return Button10;
    case Control::Button11: return Button11;
    case Control::Panel3: return Panel3;
    default: return nullptr;
  }
}

QAction* TAudioANC::MenuAction(Control control) const {
  switch (control) {
    case Control::StimulusSamplingRate1: return StimulusSamplingRate1;
    case Control::Microphone1: return Microphone1;
    case Control::DistortionCalculation1: return DistortionCalculation1->menuAction();
    default: return nullptr;
  }
}

namespace {

// The text as UTF-8 bytes. ASCII text (what the edits normally hold) is
// copied directly, without the temporary QByteArray of toStdString(): the
// analysis reads the latched channel's frequency text on every recording and
// repaint, and a short text then allocates nothing.
std::string TextBytes(const QString& text) {
  std::string bytes(static_cast<size_t>(text.size()), '\0');
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c >= 0x80) return text.toStdString();
    bytes[static_cast<size_t>(i)] = static_cast<char>(c);
  }
  return bytes;
}

}  // namespace

std::string TAudioANC::Text(Control control) const {
  if (QAction* action = MenuAction(control)) return action->text().toStdString();
  if (auto* edit = qobject_cast<QLineEdit*>(Widget(control))) return TextBytes(edit->text());
  return std::string();
}

void TAudioANC::SetText(Control control, std::string_view text) {
  QString value = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (control == Control::DistortionCalculation1) {
    DistortionCalculation1->setTitle(value);
  } else if (QAction* action = MenuAction(control)) {
    action->setText(value);
  } else if (auto* edit = qobject_cast<QLineEdit*>(Widget(control))) {
    edit->setText(value);  // emits textChanged only when the text differs
  }
}

bool TAudioANC::Checked(Control control) const {
  if (auto* box = qobject_cast<QAbstractButton*>(Widget(control))) return box->isChecked();
  return false;
}

void TAudioANC::SetChecked(Control control, bool checked) {
  if (auto* box = qobject_cast<QAbstractButton*>(Widget(control))) box->setChecked(checked);
}

int TAudioANC::Position(Control control) const {
  if (auto* bar = qobject_cast<QScrollBar*>(Widget(control))) return bar->value();
  return 0;
}

void TAudioANC::SetPosition(Control control, int position) {
  if (auto* bar = qobject_cast<QScrollBar*>(Widget(control))) bar->setValue(position);
}

bool TAudioANC::Visible(Control control) const {
  QWidget* widget = Widget(control);
  return widget && !widget->isHidden();
}

void TAudioANC::SetVisible(Control control, bool visible) {
  if (QWidget* widget = Widget(control)) widget->setVisible(visible);
}

void TAudioANC::StopTimer() {
  Timer1->stop();
  Timer1->setInterval(0);
}
