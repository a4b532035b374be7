#include "app/qt/QtMainWindow.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include "app/qt/Pictures.h"
#include "app/qt/QtGlyphAtlas.h"

namespace {

QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The text as UTF-8 bytes. ASCII text (what the edits normally hold) is
// copied directly, without the temporary QByteArray of toStdString().
std::string TextBytes(const QString& text) {
  std::string bytes(static_cast<size_t>(text.size()), '\0');
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c >= 0x80) return text.toStdString();
    bytes[static_cast<size_t>(i)] = static_cast<char>(c);
  }
  return bytes;
}

QFont ListFont() {
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  font.setPixelSize(13);
  return font;
}

QColor Colour(uint32_t rgb) { return QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff); }

// A scroll bar that shows when it holds the keyboard focus, as every other
// stop of the tab order does: the styles draw no focus mark on scroll bars,
// so the style's focus frame is drawn round it, with a line of the
// highlight colour inside so that it shows on every style.
class FocusMarkedScrollBar final : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QScrollBar::paintEvent(event);
    if (!hasFocus()) return;
    QStylePainter painter(this);
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, frame);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
  }
};

// Makes the widget of one layout row, placed and captioned, under its parent.
QWidget* MakeWidget(const ComponentLayout& c, QWidget* parent) {
  const QString caption = Latin1(c.caption);
  QWidget* widget = nullptr;
  switch (c.kind) {
    case ComponentKind::Panel: {
      auto* panel = new QFrame(parent);
      // The panels on the client area are raised; one inside a panel has no
      // frame.
      if (OnClientArea(c)) {
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setLineWidth(1);
        panel->setAutoFillBackground(true);
      } else {
        panel->setFrameStyle(QFrame::NoFrame);
      }
      widget = panel;
      break;
    }
    case ComponentKind::Label: {
      auto* label = new QLabel(caption, parent);
      if (c.style == TextStyle::Banner) {
        // Large, centred, on a background of its own (ShowColours).
        QFont big = label->font();
        big.setPixelSize(kBannerFontPixels);
        big.setBold(true);
        label->setFont(big);
        label->setAlignment(Qt::AlignCenter);
        label->setAutoFillBackground(true);
      }
      if (c.style == TextStyle::Bold) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Colour(c.textColour));
        label->setPalette(palette);
      }
      widget = label;
      break;
    }
    case ComponentKind::Edit: widget = new QLineEdit(caption, parent); break;
    case ComponentKind::PushButton: widget = new QPushButton(caption, parent); break;
    case ComponentKind::PictureButton: {
      auto* button = new QToolButton(parent);
      button->setIcon(QIcon(LoudspeakerPicture(c.sounding)));
      button->setIconSize(QSize(21, 21));
      button->setAutoRaise(false);
      button->setFocusPolicy(Qt::NoFocus);
      widget = button;
      break;
    }
    case ComponentKind::CheckBox: {
      // A box without a caption is sized to its indicator, so clicks beside
      // it do not toggle it.
      auto* box = new QCheckBox(caption, parent);
      box->setChecked(c.checked);
      widget = box;
      break;
    }
    case ComponentKind::RadioButton: {
      auto* radio = new QRadioButton(caption, parent);
      radio->setChecked(c.checked);
      widget = radio;
      break;
    }
    case ComponentKind::VerticalScrollBar:
    case ComponentKind::HorizontalScrollBar: {
      auto* bar = new FocusMarkedScrollBar(
          c.kind == ComponentKind::VerticalScrollBar ? Qt::Vertical : Qt::Horizontal, parent);
      bar->setRange(0, c.maximum);
      bar->setSingleStep(1);
      // A click beside the thumb moves by one as well (a page step of 0
      // would make such clicks do nothing).
      bar->setPageStep(1);
      bar->setValue(0);
      // A stop of the tab order, taking the focus on a click too, as the
      // scroll bar controls of the Windows front end do.
      bar->setFocusPolicy(Qt::StrongFocus);
      widget = bar;
      break;
    }
    case ComponentKind::ListBox: {
      auto* list = new QListWidget(parent);
      list->setFont(ListFont());
      QPalette palette = list->palette();
      palette.setColor(QPalette::Text, Colour(c.textColour));
      list->setPalette(palette);
      list->setUniformItemSizes(true);
      widget = list;
      break;
    }
    default:
      return nullptr;
  }
  widget->setGeometry(c.left, c.top, c.width, c.height);
  // The platform's font may be wider than the one the layout was made for:
  // widen a label rather than cut its caption.
  if (auto* label = qobject_cast<QLabel*>(widget); label && label->sizeHint().width() > c.width) {
    label->resize(label->sizeHint().width(), c.height);
  }
  widget->setVisible(c.visible);
  return widget;
}

}  // namespace

// ---------------------------------------------------------------- ClientArea

ClientArea::ClientArea(QtMainWindow* window) : QWidget(window), window_(window) {
  setFixedSize(kClientWidth, kClientHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ClientArea::paintEvent(QPaintEvent* event) {
  // A paint the window did not ask for itself (first show, uncovering, a
  // control hidden): the picture is drawn anew from the stored state.
  if (!window_->flushing_) window_->form_.Exposed();
  const Canvas& canvas = window_->form_.canvas();
  // A read-only image over the canvas's pixels that shares nothing with it.
  const QImage view(reinterpret_cast<const uchar*>(canvas.Pixels()), canvas.Width(),
                    canvas.Height(), canvas.Width() * static_cast<qsizetype>(sizeof(Rgb)),
                    QImage::Format_RGB32);
  QPainter painter(this);
  painter.drawImage(event->rect(), view, event->rect());
}

// The window's own mouse events, in client coordinates, whatever the button.
void ClientArea::mousePressEvent(QMouseEvent* event) {
  QPoint p = event->position().toPoint();
  window_->form_.ClientMouseDown(p.x(), p.y());
}

void ClientArea::mouseReleaseEvent(QMouseEvent* event) {
  QPoint p = event->position().toPoint();
  window_->form_.ClientMouseUp(p.x(), p.y());
}

// -------------------------------------------------------------- QtMainWindow

QtMainWindow::QtMainWindow(QWidget* parent)
    : QMainWindow(parent),
      form_(*this, WindowGlyphs(), palette().color(QPalette::Button).rgb()) {
  setWindowTitle(Latin1(kWindowCaption));
  setWindowIcon(ApplicationIcon());
  setFont(WindowFont());

  client_ = new ClientArea(this);
  setCentralWidget(client_);
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  BuildControls();
  BuildMenu();
  timer_ = new QTimer(this);
  timer_->setInterval(LayoutOfKind(ComponentKind::Timer).maximum);
  connect(timer_, &QTimer::timeout, this, [this] { form_.TimerTick(); });
  for (const ComponentLayout& layout : WindowLayout()) WireControl(layout);
  // Labels, panels and the other controls keep the presses they do not use:
  // only a press where no control lies reaches FormMouseDown/FormMouseUp.
  for (QWidget* child : client_->findChildren<QWidget*>()) {
    child->setAttribute(Qt::WA_NoMousePropagation);
  }
  timer_->start();
  form_.Created();
}

QtMainWindow::~QtMainWindow() = default;

template <typename T>
T* QtMainWindow::Find(Control control) const {
  return qobject_cast<T*>(widgets_[Index(control)]);
}

void QtMainWindow::BuildControls() {
  for (Control id : CreationOrder()) {
    const ComponentLayout& c = LayoutOf(id);
    widgets_[Index(id)] = MakeWidget(c, OnClientArea(c) ? client_ : widgets_[Index(c.parent)]);
  }
  // Overlapping siblings lie as the layout's stacking column says.
  for (const ComponentLayout& c : WindowLayout()) {
    if (c.stacking == Stacking::Bottom) widgets_[Index(c.id)]->lower();
    if (c.stacking == Stacking::Top) widgets_[Index(c.id)]->raise();
  }
}

void QtMainWindow::BuildMenu() {
  std::array<QMenu*, kComponentCount> menus{};
  for (Control id : MenuOrder()) {
    const ComponentLayout& c = LayoutOf(id);
    const QString caption = Latin1(c.caption);
    QMenu* parent = LayoutOf(c.parent).kind == ComponentKind::MainMenu ? nullptr : menus[Index(c.parent)];
    if (c.kind == ComponentKind::Menu) {
      QMenu* menu = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
      menus[Index(id)] = menu;
      actions_[Index(id)] = menu->menuAction();
    } else if (std::string_view(c.caption) == "-") {
      actions_[Index(id)] = parent->addSeparator();
    } else {
      actions_[Index(id)] = parent->addAction(caption);
    }
  }
}

// Each control reports what the operator did; the window decides whether it
// changed anything and which handler runs.
void QtMainWindow::WireControl(const ComponentLayout& c) {
  const Control id = c.id;
  if (QAction* action = actions_[Index(id)]; action && c.kind == ComponentKind::MenuItem) {
    connect(action, &QAction::triggered, this, [this, id] { form_.OperatorClicked(id); });
    return;
  }
  QWidget* widget = widgets_[Index(id)];
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    connect(edit, &QLineEdit::textChanged, this,
            [this, id](const QString& text) { form_.OperatorChangedText(id, TextBytes(text)); });
  } else if (auto* bar = qobject_cast<QScrollBar*>(widget)) {
    connect(bar, &QScrollBar::valueChanged, this,
            [this, id](int value) { form_.OperatorScrolled(id, value); });
    // Left and Right step the bar (eventFilter).
    bar->installEventFilter(this);
  } else if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
    connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::toggled, this,
            [this, id](bool checked) { form_.OperatorChecked(id, checked); });
    widget->installEventFilter(this);  // its mnemonic (eventFilter)
  } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
    button->installEventFilter(this);  // its mnemonic (eventFilter)
    if (TAudioANC::HandlesPressAndRelease(id)) {
      // A press and a release of any mouse button, and nothing from the
      // keyboard: no button signal is used.
      button->installEventFilter(this);
    } else {
      connect(button, &QPushButton::clicked, this, [this, id] { form_.OperatorClicked(id); });
    }
  }
}

bool QtMainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Expose && watched == windowHandle()) {
    // Every expose of the window (uncovered, mapped again) redraws the client
    // area through FormPaint; without this the toolkit would show its stored
    // copy of the last picture.
    if (windowHandle()->isExposed()) client_->update();
    return QMainWindow::eventFilter(watched, event);
  }
  // A button's mnemonic gives it the focus as it clicks it, as the dialog
  // manager of the Windows front end does: the keys that follow go on from
  // there.
  if (event->type() == QEvent::Shortcut) {
    if (auto* button = qobject_cast<QAbstractButton*>(watched); button && button->focusPolicy() != Qt::NoFocus) {
      button->setFocus(Qt::ShortcutFocusReason);
    }
  }
  // Left steps a scroll bar towards its lower position and Right towards
  // the higher one, whatever its orientation, as Home and End do (a scroll
  // bar's own keys run the other way round).
  if (event->type() == QEvent::KeyPress) {
    auto* bar = qobject_cast<QScrollBar*>(watched);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (bar && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      bar->triggerAction(key->key() == Qt::Key_Left ? QAbstractSlider::SliderSingleStepSub
                                                    : QAbstractSlider::SliderSingleStepAdd);
      return true;
    }
  }
  // The buttons that handle their press and release (WireControl).
  const QEvent::Type type = event->type();
  const bool press = type == QEvent::MouseButtonPress ||
                     type == QEvent::MouseButtonDblClick;  // a fast second press arrives as this
  if (press || type == QEvent::MouseButtonRelease) {
    for (const ComponentLayout& c : WindowLayout()) {
      if (watched != widgets_[Index(c.id)]) continue;
      if (press) {
        form_.OperatorMouseDown(c.id);
      } else {
        form_.OperatorMouseUp(c.id);
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void QtMainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  if (QWindow* handle = windowHandle()) handle->installEventFilter(this);
  form_.Shown();
  // The first stop of the tab order has the focus when the window opens,
  // with the text the start-up wrote.
  ShowFocus(TabOrder().front());
}

void QtMainWindow::closeEvent(QCloseEvent* event) {
  // During a plan run the window closes once the run has stopped.
  if (!form_.Closing()) {
    event->ignore();
    return;
  }
  event->accept();
}

// ------------------------------------------------------------- FrontEnd

void QtMainWindow::ShowText(Control control, std::string_view text) {
  switch (LayoutOf(control).kind) {
    case ComponentKind::Menu:
      // A submenu's caption is its title.
      if (QAction* action = Action(control); action && action->menu()) action->menu()->setTitle(Utf8(text));
      break;
    case ComponentKind::MenuItem:
      if (QAction* action = Action(control)) action->setText(Utf8(text));
      break;
    case ComponentKind::Edit:
      if (auto* edit = Find<QLineEdit>(control)) edit->setText(Utf8(text));
      break;
    case ComponentKind::Label:
      // Plain text: a plan's names are shown as written, never as markup.
      if (auto* label = Find<QLabel>(control)) {
        label->setTextFormat(Qt::PlainText);
        // A centred banner wider than its place would lose its start (the
        // verdict): it ends in an ellipsis instead, as on Windows.
        if (LayoutOf(control).style == TextStyle::Banner) {
          label->setText(label->fontMetrics().elidedText(Utf8(text), Qt::ElideRight, label->contentsRect().width()));
        } else {
          label->setText(Utf8(text));
        }
      }
      break;
    default:
      break;
  }
}

void QtMainWindow::ShowChecked(Control control, bool checked) {
  if (auto* box = Find<QAbstractButton>(control)) box->setChecked(checked);
}

void QtMainWindow::ShowPosition(Control control, int position) {
  if (auto* bar = Find<QScrollBar>(control)) bar->setValue(position);
}

void QtMainWindow::ShowVisible(Control control, bool visible) {
  if (QWidget* widget = Widget(control)) widget->setVisible(visible);
}

Control QtMainWindow::FocusedControl() const {
  // The window's focus widget, also while the window is not the active one.
  const QWidget* focused = focusWidget();
  for (const ComponentLayout& c : WindowLayout()) {
    if (focused && widgets_[Index(c.id)] == focused) return c.id;
  }
  return Control::Form;
}

// As the Tab key does: an edit gets the focus with its whole text selected
// (also while the window is not yet active, when the focus arrives later).
void QtMainWindow::ShowFocus(Control control) {
  QWidget* widget = Widget(control);
  if (!widget) return;
  widget->setFocus(Qt::TabFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->selectAll();
}

bool QtMainWindow::focusNextPrevChild(bool next) {
  const Control to = form_.NextTabStop(FocusedControl(), next);
  if (to == Control::Form) return false;
  Widget(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

void QtMainWindow::ShowPlace(Control control, int left, int top) {
  if (QWidget* widget = Widget(control)) widget->move(left, top);
}

void QtMainWindow::ShowSize(Control control, int width, int height) {
  if (QWidget* widget = Widget(control)) widget->resize(width, height);
}

void QtMainWindow::ShowColours(Control control, uint32_t text, uint32_t background) {
  QWidget* widget = Widget(control);
  if (!widget) return;
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, Colour(text));
  palette.setColor(QPalette::Window, Colour(background));
  widget->setPalette(palette);
}

void QtMainWindow::ShowList(Control control, const std::vector<std::string>& lines) {
  auto* list = Find<QListWidget>(control);
  if (!list) return;
  QStringList items;
  items.reserve(static_cast<qsizetype>(lines.size()));
  // Plan results hold the plan's step names, which are UTF-8.
  for (const std::string& line : lines) items.append(Utf8(line));
  list->clear();
  list->addItems(items);
}

void QtMainWindow::ShowCanvas() {
  flushing_ = true;
  client_->repaint();
  flushing_ = false;
}

void QtMainWindow::CloseWindow() { close(); }

void QtMainWindow::StopTimer() {
  timer_->stop();
  timer_->setInterval(0);
}

// Runs a file dialog: the chosen path in the file system's encoding, empty
// when cancelled.
static std::string ChosenPath(QFileDialog& dialog) {
  const int result = dialog.exec();
  // The completion list of the file name is a window of its own that can
  // stay on the screen after the dialog closed (Enter while it is open):
  // it closes with the dialog.
  for (QCompleter* completer : dialog.findChildren<QCompleter*>()) {
    if (QAbstractItemView* list = completer->popup(); list && list->isVisible()) list->hide();
  }
  if (result != QDialog::Accepted) return std::string();
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? std::string() : QFile::encodeName(files.first()).toStdString();
}

// The save dialog, made on first use: the chosen path, empty when cancelled.
std::string QtMainWindow::AskSavePath() {
  if (!saveDialog_) {
    saveDialog_ = new QFileDialog(this, Latin1(LayoutOfKind(ComponentKind::SaveDialog).caption));
    saveDialog_->setAcceptMode(QFileDialog::AcceptSave);
    saveDialog_->setFileMode(QFileDialog::AnyFile);
    saveDialog_->setNameFilters({QStringLiteral("CSV files (*.csv)"), QStringLiteral("All files (*)")});
    saveDialog_->setDefaultSuffix(QStringLiteral("csv"));
  }
  return ChosenPath(*saveDialog_);
}

// The open dialog, made on first use: the plan chosen, empty when cancelled.
std::string QtMainWindow::AskPlanPath() {
  if (!openDialog_) {
    openDialog_ = new QFileDialog(this, Latin1(LayoutOfKind(ComponentKind::OpenDialog).caption));
    openDialog_->setAcceptMode(QFileDialog::AcceptOpen);
    openDialog_->setFileMode(QFileDialog::ExistingFile);
    openDialog_->setNameFilters({QStringLiteral("Test plans (*.plan)"), QStringLiteral("All files (*)")});
  }
  return ChosenPath(*openDialog_);
}

// The serial dialog: the window's prompt over one edit, OK and Cancel; Enter
// in the edit accepts.
bool QtMainWindow::AskUnitSerial(std::string_view prompt, std::string& serial) {
  QInputDialog dialog(this);
  dialog.setWindowTitle(Latin1(LayoutOfKind(ComponentKind::TextDialog).caption));
  dialog.setInputMode(QInputDialog::TextInput);
  // The prompt holds the plan's name: plain text, never markup, and an "&"
  // in it is a character, not the mark of the edit's shortcut.
  dialog.setLabelText(Utf8(prompt).replace(QLatin1Char('&'), QStringLiteral("&&")));
  for (QLabel* label : dialog.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
  dialog.setTextValue(QString());
  if (dialog.exec() != QDialog::Accepted) return false;
  serial = dialog.textValue().toStdString();
  return true;
}

// A plan's prompt: plain text (never markup) over OK and Cancel; Esc or the
// close box cancels.
bool QtMainWindow::AskConfirm(std::string_view text) {
  QMessageBox box(QMessageBox::NoIcon, Latin1(kPromptCaption), Utf8(text),
                  QMessageBox::Ok | QMessageBox::Cancel, this);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Cancel);
  return box.exec() == QMessageBox::Ok;
}

std::string QtMainWindow::AskLogPath() {
  if (!logDialog_) {
    logDialog_ = new QFileDialog(this, Latin1(LayoutOfKind(ComponentKind::OpenLogDialog).caption));
    logDialog_->setAcceptMode(QFileDialog::AcceptOpen);
    logDialog_->setFileMode(QFileDialog::ExistingFile);
    logDialog_->setNameFilters({QStringLiteral("Results logs (*.csv)"), QStringLiteral("All files (*)")});
  }
  return ChosenPath(*logDialog_);
}

namespace {

// Installed on the application while a plan run delivers what is pending:
// the operator's input reaches no control, and Esc is noted.
class RunInputFilter final : public QObject {
 public:
  bool escape = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) escape = true;
        return true;
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::InputMethod:
      case QEvent::Drop:
        return true;
      default:
        return QObject::eventFilter(watched, event);
    }
  }
};

}  // namespace

bool QtMainWindow::HandlePendingInput() {
  RunInputFilter filter;
  qApp->installEventFilter(&filter);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  qApp->removeEventFilter(&filter);
  return filter.escape;
}

int QtMainWindow::ListColumns(Control control) const {
  auto* list = Find<QListWidget>(control);
  if (!list) return 0;
  // The text's room: the frame's inside, less the vertical scroll bar
  // whether it shows or not, less the item's margins on both sides.
  const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
  const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
  const int room = list->contentsRect().width() - scrollBar - margin;
  const int advance = QFontMetrics(list->font()).horizontalAdvance(QLatin1Char('M'));
  return advance > 0 && room > 0 ? room / advance : 0;
}
