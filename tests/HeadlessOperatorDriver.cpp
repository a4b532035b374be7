#include "tests/HeadlessOperatorDriver.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/WindowLayout.h"
#include "core/MeasurementState.h"
#include "tests/HeadlessWindow.h"

namespace {

using C = Control;
using K = ComponentKind;

size_t Index(Control c) { return static_cast<size_t>(c); }
// A control's kind; the window itself is no control that keys act on.
K KindOf(Control c) { return c == C::Form ? K::MainMenu : LayoutOf(c).kind; }
bool IsScrollBar(Control c) { return KindOf(c) == K::VerticalScrollBar || KindOf(c) == K::HorizontalScrollBar; }

// The list box's fixed-pitch font: 8 pixels a character, 15 a row, inside a
// frame of 2 pixels and item margins of 2, beside a vertical scroll bar 17
// wide. An edit's characters are 7 pixels wide after a margin of 3.
constexpr int kListAdvance = 8, kListRow = 15, kListFrame = 2, kListMargin = 2, kListScrollBar = 17;
constexpr int kEditAdvance = 7, kEditMargin = 3;

// What a screen shows of the window: each control as the front end made it
// from the layout and as the window wrote it since, the focus with an edit's
// caret and selection, and the canvas as last copied. It records what the
// window asks of it as the RecordingFrontEnd does.
class HeadlessScreen final : public RecordingFrontEnd {
 public:
  struct Shown {
    std::string text;
    bool checked = false;
    int position = 0;
    bool visible = true;
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::string> lines;
    // An edit's caret and the other end of its selection (equal: none).
    size_t caret = 0, anchor = 0;
  };

  explicit HeadlessScreen(DialogAnswers& answers) : answers_(answers) {
    for (const ComponentLayout& c : WindowLayout()) {
      Shown& s = controls[Index(c.id)];
      s.text = c.caption;
      s.checked = c.checked;
      s.visible = c.visible;
      s.left = c.left;
      s.top = c.top;
      s.width = c.width;
      s.height = c.height;
      s.caret = s.anchor = s.text.size();
    }
  }

  void Attach(TAudioANC& window) { window_ = &window; }

  void ShowText(Control c, std::string_view text) override {
    RecordingFrontEnd::ShowText(c, text);
    Shown& s = controls[Index(c)];
    s.text.assign(text);
    // A written text puts the caret after it, as the toolkits' edits do.
    s.caret = s.anchor = s.text.size();
  }
  void ShowChecked(Control c, bool checked) override {
    RecordingFrontEnd::ShowChecked(c, checked);
    controls[Index(c)].checked = checked;
  }
  void ShowPosition(Control c, int position) override {
    RecordingFrontEnd::ShowPosition(c, position);
    controls[Index(c)].position = std::clamp(position, 0, LayoutOf(c).maximum);
  }
  void ShowVisible(Control c, bool visible) override {
    RecordingFrontEnd::ShowVisible(c, visible);
    controls[Index(c)].visible = visible;
  }
  void ShowPlace(Control c, int left, int top) override {
    RecordingFrontEnd::ShowPlace(c, left, top);
    controls[Index(c)].left = left;
    controls[Index(c)].top = top;
  }
  void ShowSize(Control c, int width, int height) override {
    controls[Index(c)].width = width;
    controls[Index(c)].height = height;
  }
  void ShowList(Control c, const std::vector<std::string>& lines) override {
    RecordingFrontEnd::ShowList(c, lines);
    controls[Index(c)].lines = lines;
  }
  void ShowCanvas() override {
    RecordingFrontEnd::ShowCanvas();
    CopyCanvas();
  }
  // The focus moved by the program: an edit gets it with its whole text
  // selected, as by Tab.
  void ShowFocus(Control c) override {
    RecordingFrontEnd::ShowFocus(c);
    SelectAll(c);
  }
  void CloseWindow() override {
    RecordingFrontEnd::CloseWindow();
    Close();
  }
  void StopTimer() override {
    RecordingFrontEnd::StopTimer();
    timerRunning = false;
  }
  std::string AskSavePath() override {
    return answers_.savePath ? *answers_.savePath : RecordingFrontEnd::AskSavePath();
  }
  std::string AskPlanPath() override {
    return answers_.planPath ? *answers_.planPath : RecordingFrontEnd::AskPlanPath();
  }
  std::string AskLogPath() override { return answers_.logPath ? *answers_.logPath : std::string(); }
  // A prompt's box without a screen: the scripted answer, Cancel once they
  // are used up.
  bool AskConfirm(std::string_view text) override {
    if (answers_.prompts.size() >= answers_.confirms.size()) return false;
    answers_.prompts.emplace_back(text);
    return answers_.confirms[answers_.prompts.size() - 1];
  }
  bool AskUnitSerial(std::string_view prompt, std::string& serial) override {
    if (answers_.serialsAsked >= answers_.serials.size()) return RecordingFrontEnd::AskUnitSerial(prompt, serial);
    const std::optional<std::string>& answer = answers_.serials[answers_.serialsAsked++];
    if (answer) serial = *answer;
    return answer.has_value();
  }
  // While a plan runs the operator's input waits until now and is dropped,
  // all but Esc.
  bool HandlePendingInput() override {
    ++answers_.pendingInputCalls;
    if (answers_.whileRunning) answers_.whileRunning(answers_.pendingInputCalls);
    const bool escape = escapePending;
    escapePending = false;
    return escape;
  }
  int ListColumns(Control list) const override {
    const int room = LayoutOf(list).width - 2 * kListFrame - kListScrollBar - 2 * kListMargin;
    return std::max(room / kListAdvance, 1);
  }

  void SelectAll(Control c) {
    if (KindOf(c) != K::Edit) return;
    Shown& s = controls[Index(c)];
    s.anchor = 0;
    s.caret = s.text.size();
  }
  // The window asked to close, or the close box: the window decides.
  void Close() {
    if (window_ && window_->Closing()) windowShown = false;
  }
  void CopyCanvas() {
    const Canvas& canvas = window_->canvas();
    screen.assign(canvas.Pixels(), canvas.Pixels() + static_cast<size_t>(canvas.Width()) * canvas.Height());
  }

  std::array<Shown, kComponentCount> controls;
  std::vector<Rgb> screen;
  bool windowShown = false;
  bool timerRunning = true;
  bool escapePending = false;

 private:
  DialogAnswers& answers_;
  TAudioANC* window_ = nullptr;
};

class HeadlessOperatorDriver final : public OperatorDriver {
 public:
  explicit HeadlessOperatorDriver(bool show) : screen_(dialogs) {
    // The front end makes its controls and starts the timer as the window
    // is created.
    window_ = OpenedWindow(screen_, PatternGlyphs());
    screen_.Attach(*window_);
    window_->Created();
    if (show) Show();
  }

  RecordingFrontEnd& Screen() { return screen_; }
  const char* Name() const override { return "Headless"; }
  TAudioANC& Form() override { return *window_; }
  FrontEnd& Front() override { return screen_; }
  bool ShowsIcon() const override { return false; }

  void Show() override {
    if (shownOnce_) return;
    shownOnce_ = true;
    screen_.windowShown = true;
    window_->Shown();
    screen_.ShowFocus(TabOrder().front());
    Uncover(0);
  }
  void Focus(Control control) override {
    if (Busy()) return;
    screen_.focused = control;
  }
  void Type(std::string_view text) override {
    if (Busy()) return;
    for (char c : text) {
      if (KindOf(Focused()) == K::Edit) {
        ReplaceSelection(Focused(), std::string(1, c));
      } else if (c == ' ') {
        Press(Key::Space);
      }
    }
  }
  void Press(Key key) override {
    if (window_->PlanRunning()) {
      // The keys wait for the run to take them; only Esc counts.
      if (key == Key::Escape) screen_.escapePending = true;
      return;
    }
    const Control focused = Focused();
    const K kind = KindOf(focused);
    switch (key) {
      case Key::Tab:
      case Key::BackTab: {
        const Control to = window_->NextTabStop(focused, key == Key::Tab);
        if (to == C::Form) return;
        screen_.focused = to;
        screen_.SelectAll(to);
        return;
      }
      case Key::Space:
        if (kind == K::Edit) {
          ReplaceSelection(focused, " ");
        } else if (kind == K::CheckBox || kind == K::RadioButton || kind == K::PushButton) {
          Activate(focused);
        }
        return;
      case Key::Escape:
      case Key::Return:
        return;
      default:
        break;
    }
    if (kind == K::Edit) {
      EditKey(focused, key);
    } else if (IsScrollBar(focused)) {
      const int maximum = LayoutOf(focused).maximum, at = Screen(focused).position;
      switch (key) {
        case Key::Left: case Key::Up: case Key::PageUp: MoveBar(focused, at - 1); break;
        case Key::Right: case Key::Down: case Key::PageDown: MoveBar(focused, at + 1); break;
        case Key::Home: MoveBar(focused, 0); break;
        case Key::End: MoveBar(focused, maximum); break;
        default: break;
      }
    }
  }
  void Click(Control control) override {
    if (Busy()) return;
    const ComponentLayout& c = LayoutOf(control);
    const bool indicator = c.kind == K::CheckBox || c.kind == K::RadioButton;
    ClickOn(control, indicator ? 8 : c.width / 2, c.height / 2);
  }
  void PressButton(Control control, Mouse button) override {
    if (Busy()) return;
    pressed_ = control;
    if (TAudioANC::HandlesPressAndRelease(control)) window_->OperatorMouseDown(control);
    (void)button;
  }
  void ReleaseButton(Control control, Mouse button) override {
    if (Busy()) return;
    // The control that took the press has the mouse until the release; with
    // no press, the release goes to the control under the mouse.
    const Control pressed = std::exchange(pressed_, C::Form);
    const Control target = pressed != C::Form ? pressed : control;
    if (TAudioANC::HandlesPressAndRelease(target)) {
      window_->OperatorMouseUp(target);
    } else if (button == Mouse::Left && pressed == control) {
      Click(control);
    }
  }
  void DoubleClickButton(Control control, Mouse button) override {
    for (int i = 0; i < 2; ++i) {
      PressButton(control, button);
      ReleaseButton(control, button);
    }
  }
  void PressAt(int x, int y, Mouse button) override {
    if (Busy()) return;
    int localX = 0, localY = 0;
    pressed_ = ControlAt(x, y, localX, localY);
    if (pressed_ == C::Form) {
      window_->ClientMouseDown(x, y);
    } else if (TAudioANC::HandlesPressAndRelease(pressed_)) {
      window_->OperatorMouseDown(pressed_);
    }
    (void)button;
  }
  void ReleaseAt(int x, int y, Mouse button) override {
    if (Busy()) return;
    const Control pressed = std::exchange(pressed_, C::Form);
    int localX = 0, localY = 0;
    const Control under = ControlAt(x, y, localX, localY);
    if (pressed == C::Form) {
      // The client area had the press, so it has the release: the mouse
      // stays with whatever took the press.
      window_->ClientMouseUp(x, y);
    } else if (TAudioANC::HandlesPressAndRelease(pressed)) {
      window_->OperatorMouseUp(pressed);
    } else if (button == Mouse::Left && under == pressed) {
      ClickOn(pressed, localX, localY);
    }
  }
  void ClickAt(int x, int y, Mouse button) override {
    PressAt(x, y, button);
    ReleaseAt(x, y, button);
  }
  void ClientPress(int x, int y, Mouse) override {
    if (!Busy()) window_->ClientMouseDown(x, y);
  }
  void ClientRelease(int x, int y, Mouse) override {
    if (!Busy()) window_->ClientMouseUp(x, y);
  }
  void Scroll(Control bar, ScrollStep step) override {
    if (Busy()) return;
    const int at = Screen(bar).position;
    switch (step) {
      case ScrollStep::LineUp: MoveBar(bar, at - 1); break;
      case ScrollStep::LineDown:
      case ScrollStep::PageDown: MoveBar(bar, at + 1); break;  // a page is one step
      case ScrollStep::Bottom: MoveBar(bar, LayoutOf(bar).maximum); break;
    }
  }
  void DragThumb(Control bar, const std::vector<int>& positions) override {
    if (Busy()) return;
    for (int p : positions) MoveBar(bar, p);
  }
  void ChooseMenu(Control item) override {
    if (Busy()) return;
    window_->OperatorClicked(item);
  }
  void SetClipboard(std::string_view text) override { clipboard_.assign(text); }
  // The focus and an edit's caret stay where they were: the screen keeps
  // them while a message box, a menu or another window has the keyboard.
  void GoAwayAndBack(Away) override {}
  void CloseBox() override { screen_.Close(); }
  void Uncover(int) override {
    window_->Exposed();
    screen_.CopyCanvas();
  }
  void TimerTick() override {
    if (screen_.timerRunning) window_->TimerTick();
  }
  void Idle() override {}

  std::string Text(Control control) override { return Screen(control).text; }
  bool Checked(Control control) override { return Screen(control).checked; }
  int Position(Control control) override { return Screen(control).position; }
  bool Shown(Control control) override { return Screen(control).visible; }
  Place PlaceOf(Control control) override {
    return {Screen(control).left, Screen(control).top, Screen(control).width, Screen(control).height};
  }
  Control Focused() override { return screen_.focused; }
  std::string Caption() override { return kWindowCaption; }
  int ClientWidth() override { return kClientWidth; }
  int ClientHeight() override { return kClientHeight; }
  bool Resizable() override { return false; }
  bool WindowShown() override { return screen_.windowShown; }
  bool TimerRunning() override { return screen_.timerRunning; }
  std::vector<std::string> MenuBarCaptions() override {
    std::vector<std::string> captions;
    for (Control item : MenuOrder()) {
      if (KindOf(LayoutOf(item).parent) == K::MainMenu) captions.push_back(Text(item));
    }
    return captions;
  }
  std::vector<std::string> ListItems(Control list) override { return Screen(list).lines; }
  int ListLinesCut(Control list) override {
    const size_t columns = static_cast<size_t>(screen_.ListColumns(list));
    int cut = 0;
    for (const std::string& line : Screen(list).lines) cut += CharacterCount(line) > columns;
    return cut;
  }
  int ListRowsShown(Control list) override {
    const int rows = (Screen(list).height - 2 * kListFrame) / kListRow;
    return std::min(static_cast<int>(Screen(list).lines.size()), rows);
  }
  int PixelsDifferingFromTheCanvas() override {
    const Canvas& canvas = window_->canvas();
    if (screen_.screen.size() != static_cast<size_t>(canvas.Width()) * canvas.Height()) return -1;
    int differing = 0;
    for (size_t i = 0; i < screen_.screen.size(); ++i) differing += screen_.screen[i] != canvas.Pixels()[i];
    return differing;
  }
  std::vector<uint32_t> IconPixels() override { return {}; }
  std::vector<uint32_t> ControlPixels(Control) override { return {}; }

 private:
  HeadlessScreen::Shown& Screen(Control c) { return screen_.controls[Index(c)]; }
  // While a plan runs the operator's input waits in the queue and is
  // dropped when the run takes it.
  bool Busy() const { return window_->PlanRunning(); }

  static size_t CharacterCount(std::string_view utf8) {
    return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(),
                                             [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  }

  // The selection, or the caret's place, replaced by `text`: one change.
  void ReplaceSelection(Control edit, const std::string& text) {
    HeadlessScreen::Shown& s = Screen(edit);
    const size_t from = std::min({s.caret, s.anchor, s.text.size()});
    const size_t to = std::min(std::max(s.caret, s.anchor), s.text.size());
    s.text = s.text.substr(0, from) + text + s.text.substr(to);
    s.caret = s.anchor = from + text.size();
    window_->OperatorChangedText(edit, s.text);
  }
  void EditKey(Control edit, Key key) {
    HeadlessScreen::Shown& s = Screen(edit);
    const bool selection = s.caret != s.anchor;
    switch (key) {
      case Key::SelectAll: screen_.SelectAll(edit); break;
      case Key::Paste: ReplaceSelection(edit, clipboard_); break;
      case Key::Home: s.caret = s.anchor = 0; break;
      case Key::End: s.caret = s.anchor = s.text.size(); break;
      case Key::Left: s.caret = s.anchor = selection ? std::min(s.caret, s.anchor) : (s.caret ? s.caret - 1 : 0); break;
      case Key::Right:
        s.caret = s.anchor = selection ? std::max(s.caret, s.anchor) : std::min(s.caret + 1, s.text.size());
        break;
      case Key::Backspace:
        if (!selection && s.caret == 0) break;
        if (!selection) s.anchor = s.caret - 1;
        ReplaceSelection(edit, std::string());
        break;
      case Key::Delete:
        if (!selection && s.caret == s.text.size()) break;
        if (!selection) s.anchor = s.caret + 1;
        ReplaceSelection(edit, std::string());
        break;
      default: break;
    }
  }
  // The bar's thumb at `position`, held in the range: the screen shows it,
  // then the window hears of it.
  void MoveBar(Control bar, int position) {
    position = std::clamp(position, 0, LayoutOf(bar).maximum);
    Screen(bar).position = position;
    window_->OperatorScrolled(bar, position);
  }
  // A click's work on a focused control that takes clicks and keys: a box
  // toggles, a radio button is chosen, a push button clicks.
  void Activate(Control control) {
    HeadlessScreen::Shown& s = Screen(control);
    switch (LayoutOf(control).kind) {
      case K::CheckBox:
        s.checked = !s.checked;
        window_->OperatorChecked(control, s.checked);
        break;
      case K::RadioButton:
        s.checked = true;
        window_->OperatorChecked(control, true);
        break;
      case K::PushButton:
        // "Output" answers presses and releases of the mouse, no key.
        if (!TAudioANC::HandlesPressAndRelease(control)) window_->OperatorClicked(control);
        break;
      default: break;
    }
  }
  // A left click at a point of a control (from its top-left corner).
  void ClickOn(Control control, int x, int y) {
    const ComponentLayout& c = LayoutOf(control);
    switch (c.kind) {
      case K::Edit: {
        screen_.focused = control;
        HeadlessScreen::Shown& s = Screen(control);
        const int at = std::max(0, (x - kEditMargin + kEditAdvance / 2) / kEditAdvance);
        s.caret = s.anchor = std::min(static_cast<size_t>(at), s.text.size());
        break;
      }
      case K::CheckBox:
      case K::RadioButton:
        screen_.focused = control;
        Activate(control);
        break;
      case K::PushButton:
        if (TAudioANC::HandlesPressAndRelease(control)) {
          window_->OperatorMouseDown(control);
          window_->OperatorMouseUp(control);
        } else {
          screen_.focused = control;
          window_->OperatorClicked(control);
        }
        break;
      case K::VerticalScrollBar:
      case K::HorizontalScrollBar: {
        // The arrows at either end step by one, the track beside the thumb
        // by a page, which is one step too.
        screen_.focused = control;
        const bool vertical = c.kind == K::VerticalScrollBar;
        const int length = vertical ? c.height : c.width, thickness = vertical ? c.width : c.height;
        const int along = vertical ? y : x, at = Screen(control).position;
        bool up;
        if (2 * thickness >= length) {
          up = 2 * along < length;
        } else if (along < thickness || along >= length - thickness) {
          up = along < thickness;
        } else {
          const int track = length - 2 * thickness;
          const int thumb = thickness + (c.maximum > 0 ? track * at / c.maximum : 0);
          up = along < thumb;
        }
        MoveBar(control, up ? at - 1 : at + 1);
        break;
      }
      case K::ListBox: screen_.focused = control; break;
      default: break;  // labels, panels and pictures keep their presses
    }
  }
  // The deepest shown control at a point of the client area, and the point
  // on it; Control::Form where none lies. Among siblings that overlap, the
  // one above takes it: the layout's stacking, then the order of making.
  Control ControlAt(int x, int y, int& localX, int& localY) {
    Control parent = C::Form;
    localX = x;
    localY = y;
    for (;;) {
      Control hit = C::Form;
      for (Stacking stacking : {Stacking::Bottom, Stacking::Created, Stacking::Top}) {
        for (Control c : CreationOrder()) {
          const ComponentLayout& l = LayoutOf(c);
          if (l.parent != parent || l.stacking != stacking || !Screen(c).visible) continue;
          const int left = Screen(c).left, top = Screen(c).top;
          if (localX >= left && localX < left + l.width && localY >= top && localY < top + l.height) hit = c;
        }
      }
      if (hit == C::Form) return parent;
      localX -= Screen(hit).left;
      localY -= Screen(hit).top;
      parent = hit;
    }
  }

  HeadlessScreen screen_;
  std::unique_ptr<TAudioANC> window_;
  bool shownOnce_ = false;
  Control pressed_ = C::Form;
  std::string clipboard_;
};

}  // namespace

std::unique_ptr<OperatorDriver> OpenWindow(bool show) { return std::make_unique<HeadlessOperatorDriver>(show); }

RecordingFrontEnd& HeadlessFrontEndOf(OperatorDriver& driver) {
  return static_cast<HeadlessOperatorDriver&>(driver).Screen();
}
