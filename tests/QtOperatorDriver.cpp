/*
 * Plays the operator on the Qt main window: synthetic keys, clicks and drags go to the real
 * widgets, and the screen's state is read back from those same widgets. Input normally goes
 * through QTest, which delivers it before the call returns. While a plan runs, typed characters,
 * key presses and Click are posted to Qt's event queue instead, because such a call comes from
 * inside the run and the front end takes the queue up itself. Control names become widgets or menu
 * actions through the window's own lookups. A press made by position is remembered until its
 * release, and a timer tick remembers that it is under way, so that nested calls take another
 * path.
 */
#include "tests/QtOperatorDriver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

// The cases cover each enumerator; the return after the switch only gives the function a value on
// the remaining path.
Qt::MouseButton QtButton(Mouse button) {
  switch (button) {
    case Mouse::Left: return Qt::LeftButton;
    case Mouse::Right: return Qt::RightButton;
    case Mouse::Middle: return Qt::MiddleButton;
    case Mouse::X1: return Qt::XButton1;
    case Mouse::X2: return Qt::XButton2;
  }
  return Qt::LeftButton;
}

class QtOperatorDriver final : public OperatorDriver {
 public:
  // The measurement state is reset before the window is built, so that the window starts from
  // fresh values. The window keeps a reference to `dialogs`, a member of the base class, which is
  // therefore constructed before the window and destroyed after it.
  explicit QtOperatorDriver(bool show) {
    ResetMeasurementState();
    window_ = std::make_unique<AnsweredDialogs<QtMainWindow>>(dialogs);
    if (show) Show();
  }

  QtMainWindow& Window() { return *window_; }
  const char* Name() const override { return "Qt"; }
  TAudioANC& Form() override { return window_->form(); }
  FrontEnd& Front() override { return *window_; }

  void Show() override {
    window_->show();
    // The active window, as the program's window is when the operator works
    // in it: keys and mnemonics go to it.
    window_->activateWindow();
    QApplication::setActiveWindow(window_.get());
    QApplication::processEvents();
  }
  // The mouse reason matters: a QLineEdit that gets the focus by Tab or a shortcut selects its
  // whole text, and the next typed character would replace it. With this reason the caret and
  // selection stay as they were.
  void Focus(Control control) override { Widget(control)->setFocus(Qt::MouseFocusReason); }
  // The text is read as Latin-1, one character for each byte, so a UTF-8 sequence would arrive as
  // several characters. The queued form carries key code 0 and only the text, which is what an
  // edit inserts.
  void Type(std::string_view text) override {
    if (Running()) {
      for (char c : text) PostKey(0, {}, QString(QLatin1Char(c)));
      return;
    }
    QTest::keyClicks(Target(), QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
  }
  void Press(Key key) override {
    if (Running()) {
      // While a plan runs the keys wait in the queue for the front end.
      switch (key) {
        case Key::Escape: PostKey(Qt::Key_Escape, {}, QString()); break;
        case Key::Tab: PostKey(Qt::Key_Tab, {}, QString()); break;
        case Key::Return: PostKey(Qt::Key_Return, {}, QString()); break;
        case Key::Space: PostKey(Qt::Key_Space, {}, QStringLiteral(" ")); break;
        // A key without a queued form fails the test here rather than being dropped unnoticed. To
        // queue another kind, add its case with the text that the key would carry.
        default: ADD_FAILURE() << "no key of this kind is queued during a run"; break;
      }
      return;
    }
    switch (key) {
      case Key::Escape: QTest::keyClick(Target(), Qt::Key_Escape); break;
      case Key::Tab: QTest::keyClick(Target(), Qt::Key_Tab); break;
      case Key::BackTab: QTest::keyClick(Target(), Qt::Key_Backtab, Qt::ShiftModifier); break;
      case Key::Space: QTest::keyClick(Target(), Qt::Key_Space); break;
      case Key::Return: QTest::keyClick(Target(), Qt::Key_Return); break;
      case Key::Backspace: QTest::keyClick(Target(), Qt::Key_Backspace); break;
      case Key::Delete: QTest::keyClick(Target(), Qt::Key_Delete); break;
      case Key::Up: QTest::keyClick(Target(), Qt::Key_Up); break;
      case Key::Down: QTest::keyClick(Target(), Qt::Key_Down); break;
      case Key::Left: QTest::keyClick(Target(), Qt::Key_Left); break;
      case Key::Right: QTest::keyClick(Target(), Qt::Key_Right); break;
      case Key::PageUp: QTest::keyClick(Target(), Qt::Key_PageUp); break;
      case Key::PageDown: QTest::keyClick(Target(), Qt::Key_PageDown); break;
      case Key::Home: QTest::keyClick(Target(), Qt::Key_Home); break;
      case Key::End: QTest::keyClick(Target(), Qt::Key_End); break;
      case Key::SelectAll: QTest::keyClick(Target(), Qt::Key_A, Qt::ControlModifier); break;
      case Key::Paste: QTest::keyClick(Target(), Qt::Key_V, Qt::ControlModifier); break;
    }
  }
  void Click(Control control) override {
    QWidget* w = Widget(control);
    if (Running()) {
      const QPoint at = PointOn(control);
      // The press reports the left button as held and the release reports none, as Qt does for a
      // real click. Qt owns the posted events and deletes them after delivery.
      for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QCoreApplication::postEvent(
            w, new QMouseEvent(type, at, w->mapToGlobal(at), Qt::LeftButton,
                               type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
      }
      return;
    }
    QTest::mouseClick(w, Qt::LeftButton, {}, PointOn(control));
  }
  void PressButton(Control control, Mouse button) override {
    QTest::mousePress(Widget(control), QtButton(button), {}, PointOn(control));
  }
  void ReleaseButton(Control control, Mouse button) override {
    QTest::mouseRelease(Widget(control), QtButton(button), {}, PointOn(control));
  }
  void DoubleClickButton(Control control, Mouse button) override {
    QWidget* w = Widget(control);
    QTest::mousePress(w, QtButton(button), {}, PointOn(control));
    QTest::mouseRelease(w, QtButton(button), {}, PointOn(control));
    // Qt reports a second press in quick succession as a double-click.
    QTest::mouseDClick(w, QtButton(button), {}, PointOn(control));
    QTest::mouseRelease(w, QtButton(button), {}, PointOn(control));
  }
  void PressAt(int x, int y, Mouse button) override {
    // The deepest widget at the point gets the press and, until the
    // release, the mouse.
    QWidget* client = window_->client();
    // childAt returns null where no visible child lies, and the client area then takes the press
    // itself. The point is translated into the receiver's own coordinates: for a direct child
    // placed at 100,40, a press at 110,45 arrives as 10,5.
    pressed_ = client->childAt(x, y);
    if (!pressed_) pressed_ = client;
    QTest::mousePress(pressed_, QtButton(button), {}, pressed_->mapFrom(client, QPoint(x, y)));
  }
  void ReleaseAt(int x, int y, Mouse button) override {
    QWidget* client = window_->client();
    // The release goes to the widget that got the press even when the point now lies outside it,
    // as with Qt's mouse grab. Without an earlier PressAt it goes to the client area. The memory
    // is cleared before delivery, so the next release starts afresh.
    QWidget* target = pressed_ ? pressed_ : client;
    pressed_ = nullptr;
    QTest::mouseRelease(target, QtButton(button), {}, target->mapFrom(client, QPoint(x, y)));
  }
  void ClickAt(int x, int y, Mouse button) override {
    PressAt(x, y, button);
    ReleaseAt(x, y, button);
  }
  void ClientPress(int x, int y, Mouse button) override {
    QTest::mousePress(window_->client(), QtButton(button), {}, QPoint(x, y));
  }
  void ClientRelease(int x, int y, Mouse button) override {
    QTest::mouseRelease(window_->client(), QtButton(button), {}, QPoint(x, y));
  }
  void Scroll(Control bar, ScrollStep step) override {
    auto* scrollBar = qobject_cast<QScrollBar*>(Widget(bar));
    const bool vertical = scrollBar->orientation() == Qt::Vertical;
    // Points 3 pixels in from either end, centred across the bar, so that they fall on the arrow
    // buttons. A vertical bar 16 wide and 200 high gives 8,3 and 8,197.
    const QPoint first = vertical ? QPoint(scrollBar->width() / 2, 3) : QPoint(3, scrollBar->height() / 2);
    const QPoint last = vertical ? QPoint(scrollBar->width() / 2, scrollBar->height() - 3)
                                 : QPoint(scrollBar->width() - 3, scrollBar->height() / 2);
    switch (step) {
      case ScrollStep::LineUp: QTest::mouseClick(scrollBar, Qt::LeftButton, {}, first); break;
      case ScrollStep::LineDown: QTest::mouseClick(scrollBar, Qt::LeftButton, {}, last); break;
      // The key is sent straight to the bar, so it works whichever control holds the focus.
      case ScrollStep::PageDown: QTest::keyClick(scrollBar, Qt::Key_PageDown); break;
      case ScrollStep::Bottom: QTest::keyClick(scrollBar, Qt::Key_End); break;
    }
  }
  void DragThumb(Control bar, const std::vector<int>& positions) override {
    // What a drag of the thumb does inside the scroll bar: the slider is
    // down and each new position is reported while it moves.
    auto* scrollBar = qobject_cast<QScrollBar*>(Widget(bar));
    scrollBar->setSliderDown(true);
    // Qt holds the position within the bar's range. With tracking on, which is its default, the
    // value follows at each step and not only when the slider is let go.
    for (int p : positions) scrollBar->setSliderPosition(p);
    scrollBar->setSliderDown(false);
  }
  void ChooseMenu(Control item) override { window_->Action(item)->trigger(); }
  void SetClipboard(std::string_view text) override {
    QApplication::clipboard()->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
  }
  void GoAwayAndBack(Away away) override {
    if (away == Away::MessageBox) {
      QMessageBox box(QMessageBox::Information, window_->windowTitle(), QStringLiteral("A message"),
                      QMessageBox::Ok, window_.get());
      // Escape, once the box is open and active (the system activates it).
      QTimer::singleShot(0, &box, [this, &box] {
        QApplication::setActiveWindow(&box);
        EXPECT_FALSE(window_->isActiveWindow()) << "the message box took the activation";
        QTest::keyClick(&box, Qt::Key_Escape);
      });
      // exec runs an event loop of its own and returns only when the box is closed, so the Escape
      // has to be scheduled before it. The box is the timer's context object, which ties the shot
      // to the box's lifetime.
      box.exec();
    } else if (away == Away::Menu) {
      QTest::keyClick(window_.get(), Qt::Key_R, Qt::AltModifier);
      QMenu* menu = window_->Action(Control::Results1)->menu();
      EXPECT_TRUE(menu->isVisible()) << "Alt+R opened the Results menu";
      QTest::keyClick(menu, Qt::Key_Escape);
      // Out of the menu bar as well.
      if (QWidget* focused = QApplication::focusWidget()) QTest::keyClick(focused, Qt::Key_Escape);
    } else {
      // A top-level widget without a parent stands in for the other program. It is destroyed at
      // the end of this block, before Show activates the main window again.
      QWidget other;
      other.setWindowTitle(QStringLiteral("Another program"));
      other.show();
      other.activateWindow();
      QApplication::setActiveWindow(&other);
      QApplication::processEvents();
      EXPECT_FALSE(window_->isActiveWindow()) << "the other window took the activation";
    }
    // The system hands the activation back to the window.
    Show();
  }
  void CloseBox() override { window_->close(); }
  void Uncover(int kind) override {
    if (kind == 0) {
      // What the toolkit does for an expose: the client area paints.
      window_->client()->repaint();
    } else {
      window_->hide();
      window_->show();
      QApplication::processEvents();
    }
  }
  void TimerTick() override {
    QTimer* timer = window_->timer();
    // A stopped timer delivers nothing, so a test can call this after the window has stopped its
    // timer and see no tick.
    if (!timer->isActive()) return;
    // Inside a tick (a message box's loop) or a plan run's pass over the
    // queue, Qt would hold the timer's next tick back: it is delivered as
    // that loop delivers it.
    if (ticking_ || Running()) {
      window_->form().TimerTick();
      return;
    }
    // The real timer, due at once: one pass of the event loop delivers its
    // tick.
    ticking_ = true;
    // start(0) overwrites the timer's interval, so the window's own is kept here for the restart
    // after the tick.
    const int interval = timer->interval();
    timer->start(0);
    QApplication::processEvents();
    timer->start(interval);
    ticking_ = false;
  }
  void Idle() override { QApplication::processEvents(); }

  std::string Text(Control control) override {
    if (control == Control::DistortionCalculation1) return window_->Action(Control::DistortionCalculation1)->text().toStdString();
    // Menu items are actions rather than widgets, so the action is looked up before the widget
    // casts. A control that is neither an action, an edit nor a label gives an empty string.
    if (QAction* action = window_->Action(control)) return action->text().toStdString();
    if (auto* edit = qobject_cast<QLineEdit*>(Widget(control))) return edit->text().toStdString();
    if (auto* label = qobject_cast<QLabel*>(Widget(control))) return label->text().toStdString();
    return std::string();
  }
  std::vector<std::string> ListItems(Control control) override {
    std::vector<std::string> items;
    auto* list = qobject_cast<QListWidget*>(Widget(control));
    // A control that is not a list box makes the cast null, and the loop then ends at once with no
    // items.
    for (int i = 0; list && i < list->count(); ++i) items.push_back(list->item(i)->text().toStdString());
    return items;
  }
  int ListLinesCut(Control control) override {
    // The item's text is drawn inside a margin on either side; a wider text
    // is cut with an ellipsis.
    auto* list = qobject_cast<QListWidget*>(Widget(control));
    // With a style margin of 2 this is 2 * (2 + 1) = 6 pixels. In a viewport 200 wide, a text of
    // 194 still fits, while one of 195 makes 201 and counts as cut.
    const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    const QFontMetrics metrics(list->font());
    int cut = 0;
    for (int i = 0; i < list->count(); ++i) {
      cut += metrics.horizontalAdvance(list->item(i)->text()) + margin > list->viewport()->width();
    }
    return cut;
  }
  int ListRowsShown(Control control) override {
    auto* list = qobject_cast<QListWidget*>(Widget(control));
    // The empty list is answered first because the division below needs the height of row 0.
    if (list->count() == 0 || list->verticalScrollBar()->value() != 0) return 0;
    // Row 0's height stands for every row, and the integer division counts whole rows only: a
    // viewport 100 high with rows of 15 shows 6, or 4 when the list has just 4 lines.
    return std::min(list->count(), list->viewport()->height() / list->sizeHintForRow(0));
  }
  bool Checked(Control control) override {
    auto* button = qobject_cast<QAbstractButton*>(Widget(control));
    return button && button->isChecked();
  }
  int Position(Control control) override {
    auto* bar = qobject_cast<QScrollBar*>(Widget(control));
    return bar ? bar->value() : 0;
  }
  // isHidden looks at the control's own flag. isVisible would also be false for a control whose
  // panel is hidden, which is not what callers ask.
  bool Shown(Control control) override { return !Widget(control)->isHidden(); }
  Place PlaceOf(Control control) override {
    const QRect g = Widget(control)->geometry();
    return {g.x(), g.y(), g.width(), g.height()};
  }
  Control Focused() override { return window_->FocusedControl(); }
  std::string Caption() override { return window_->windowTitle().toStdString(); }
  int ClientWidth() override { return window_->client()->width(); }
  int ClientHeight() override { return window_->client()->height(); }
  // A window of fixed size has equal minimum and maximum sizes.
  bool Resizable() override { return window_->minimumSize() != window_->maximumSize(); }
  bool WindowShown() override { return window_->isVisible(); }
  bool TimerRunning() override { return window_->timer()->isActive(); }
  std::vector<std::string> MenuBarCaptions() override {
    std::vector<std::string> captions;
    for (QAction* action : window_->menuBar()->actions()) captions.push_back(action->text().toStdString());
    return captions;
  }
  int PixelsDifferingFromTheCanvas() override {
    // What the screen shows: the offscreen platform's copy of the window,
    // taken without painting anew.
    QWidget* client = window_->client();
    const QPoint origin = client->mapTo(window_.get(), QPoint(0, 0));
    const QImage screen = window_->screen()
                              ->grabWindow(window_->winId(), origin.x(), origin.y(), kClientWidth, kClientHeight)
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    // A grab of another size cannot be compared pixel by pixel; -1 cannot be mistaken for a count.
    if (screen.width() != kClientWidth || screen.height() != kClientHeight) return -1;
    const Canvas& canvas = window_->canvas();
    int differing = 0;
    for (int y = 0; y < kClientHeight; ++y) {
      for (int x = 0; x < kClientWidth; ++x) {
        if (client->childAt(x, y)) continue;
        // The top byte is set on both sides so that only the colour decides: 0x00102030 and
        // 0xff102030 count as equal.
        differing += (screen.pixel(x, y) | 0xff000000u) != (canvas.Pixel(x, y) | 0xff000000u);
      }
    }
    return differing;
  }
  // Pending events are delivered first, so that the control is in its latest state. grab then has
  // the widget render itself into an image, unlike the canvas comparison, which reads the screen's
  // copy. Pixel x,y lands at index y * width + x.
  std::vector<uint32_t> ControlPixels(Control control) override {
    QApplication::processEvents();
    const QImage image = Widget(control)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) pixels.push_back(image.pixel(x, y) & 0xffffffu);
    return pixels;
  }
  std::vector<uint32_t> IconPixels() override {
    // This format keeps alpha in the top byte and the colours not multiplied by it, so the pixels
    // can be returned unmasked.
    const QImage icon = window_->windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < icon.height(); ++y)
      for (int x = 0; x < icon.width(); ++x) pixels.push_back(icon.pixel(x, y));
    return pixels;
  }

 private:
  QWidget* Widget(Control control) const { return window_->Widget(control); }
  // Chooses between immediate and queued input. It is true when a test's `whileRunning` callback
  // acts from within a run; the window's HandlePendingInput is called right after that callback.
  bool Running() { return window_->form().PlanRunning(); }
  // A key press and release queued for the focus widget.
  void PostKey(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      // The receiver is fixed when the event is posted, not when it is delivered. Keys queued in
      // one go therefore all reach the widget focused at that moment, even if an earlier one, such
      // as Tab, moves the focus.
      QCoreApplication::postEvent(Target(), new QKeyEvent(type, key, modifiers, text));
    }
  }
  // Keys go to the window's focus widget.
  QWidget* Target() const {
    // The window's own focusWidget is asked, not the application's: it names the child that has or
    // would get the focus even while the window is not active. With no such child the window
    // itself takes the keys.
    QWidget* focused = window_->focusWidget();
    return focused ? focused : window_.get();
  }
  QPoint PointOn(Control control) const {
    QWidget* w = Widget(control);
    const ComponentKind kind = LayoutOf(control).kind;
    // A check box or radio button may be wider than its indicator and text, and a click at its
    // middle could miss both; 8 pixels from the left edge aims at the indicator. Other controls
    // are hit at their centre, 37,12 for one of 75 x 25.
    if (kind == ComponentKind::CheckBox || kind == ComponentKind::RadioButton) return QPoint(8, w->height() / 2);
    return w->rect().center();
  }

  std::unique_ptr<AnsweredDialogs<QtMainWindow>> window_;
  // Set by PressAt and cleared by ReleaseAt; null while no press by position is outstanding.
  // PressButton and ClientPress leave it alone.
  QWidget* pressed_ = nullptr;
  // True while TimerTick runs the event loop. A tick asked for from within that loop calls the
  // form directly instead of restarting the timer.
  bool ticking_ = false;
};

}  // namespace

std::unique_ptr<OperatorDriver> OpenWindow(bool show) { return std::make_unique<QtOperatorDriver>(show); }

// The cast is unchecked, so the driver must come from the OpenWindow above. The reference is good
// only as long as that driver lives, since the driver owns the window.
QtMainWindow& QtWindowOf(OperatorDriver& driver) { return static_cast<QtOperatorDriver&>(driver).Window(); }
