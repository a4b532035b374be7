// The operator at a front end: what a person does to the window's controls
// (types, presses keys, clicks, presses and releases a mouse button, scrolls,
// tabs, chooses menu commands, closes) and what the screen shows, all named
// by Control. Each front end has an implementation (Qt: QtOperatorDriver,
// Windows: Win32OperatorDriver, and the toolkit-free window on a recording
// front end: HeadlessOperatorDriver), so that one set of window behaviour
// tables runs on every front end that is built and without a toolkit.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/KesvoTest1.h"
#include "core/MeasurementState.h"
#include "dsp/Analysis.h"
#include "tests/FakeDevice.h"
#include "testing/RecordingPlatform.h"

enum class Mouse { Left, Right, Middle, X1, X2 };

// Keys as the operator presses them; SelectAll is Ctrl+A, Paste is Ctrl+V.
enum class Key { Tab, BackTab, Space, Return, Backspace, Delete, Up, Down, PageUp, PageDown, Home, End, SelectAll, Paste,
                 Left, Right, Escape };

// Where a control lies, in its parent's client coordinates, and its size.
struct Place {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Place&) const = default;
};
inline void PrintTo(const Place& p, std::ostream* out) {
  *out << p.left << "," << p.top << " " << p.width << "x" << p.height;
}

// What a click on a scroll bar or a key on it asks for.
enum class ScrollStep { LineUp, LineDown, PageDown, Bottom };

// Where the keyboard goes for a while: a message box over the window, closed
// with Escape; the Results menu, opened with Alt+R and left with Escape; or
// another program's window.
enum class Away { MessageBox, Menu, OtherWindow };

// The file dialogs as the operator answers them: the path chosen, empty for
// a cancelled dialog; while unset, the front end's own dialog opens.
struct DialogAnswers {
  std::optional<std::string> savePath;  // "Save &Table..."
  std::optional<std::string> planPath;  // "Run Test &Plan..."
  std::optional<std::string> logPath;   // "Plan S&tatistics..."
  // The serial dialog's answers, one each time it opens (nullopt: cancelled);
  // once they are used up, the front end's own dialog opens.
  std::vector<std::optional<std::string>> serials;
  size_t serialsAsked = 0;
  // The answers to a plan's prompts, one each time a prompt's box opens
  // (true: OK), and the texts the boxes showed; once the answers are used
  // up, the front end's own box opens.
  std::vector<bool> confirms;
  std::vector<std::string> prompts;
  // What the operator does while a plan runs, each time the run hands the
  // front end what is pending (counted from 1 over the window's life): the
  // input waits in the system's queue until the front end takes it.
  std::function<void(int)> whileRunning;
  int pendingInputCalls = 0;
};

// A front end's window whose file dialogs the test answers.
template <typename Window>
class AnsweredDialogs final : public Window {
 public:
  explicit AnsweredDialogs(DialogAnswers& answers) : answers_(answers) {}
  bool AskUnitSerial(std::string_view prompt, std::string& serial) override {
    if (answers_.serialsAsked >= answers_.serials.size()) return Window::AskUnitSerial(prompt, serial);
    const std::optional<std::string>& answer = answers_.serials[answers_.serialsAsked++];
    if (answer) serial = *answer;
    return answer.has_value();
  }
  std::string AskLogPath() override { return answers_.logPath ? *answers_.logPath : Window::AskLogPath(); }
  bool AskConfirm(std::string_view text) override {
    if (answers_.prompts.size() >= answers_.confirms.size()) return Window::AskConfirm(text);
    answers_.prompts.emplace_back(text);
    return answers_.confirms[answers_.prompts.size() - 1];
  }
  bool HandlePendingInput() override {
    ++answers_.pendingInputCalls;
    if (answers_.whileRunning) answers_.whileRunning(answers_.pendingInputCalls);
    return Window::HandlePendingInput();
  }
  std::string AskSavePath() override {
    return answers_.savePath ? *answers_.savePath : Window::AskSavePath();
  }
  std::string AskPlanPath() override {
    return answers_.planPath ? *answers_.planPath : Window::AskPlanPath();
  }

 private:
  DialogAnswers& answers_;
};

class OperatorDriver {
 public:
  virtual ~OperatorDriver() = default;
  // "Qt", "Win32" or "Headless".
  virtual const char* Name() const = 0;
  // Whether the front end shows the window's icon (a window on a system's
  // screen does; the toolkit-free one has no screen).
  virtual bool ShowsIcon() const { return true; }
  virtual TAudioANC& Form() = 0;
  // The front end itself, as the window sees it.
  virtual FrontEnd& Front() = 0;

  // ---- What the operator does.
  // Shows the window (once) as the program does; OpenWindow shows it already
  // unless asked not to.
  virtual void Show() = 0;
  // Puts the keyboard focus on a control, as a click into it would, without
  // anything else a click does (an edit keeps its caret where it was).
  virtual void Focus(Control control) = 0;
  // Characters typed on the keyboard, to whatever holds the focus.
  virtual void Type(std::string_view text) = 0;
  virtual void Press(Key key) = 0;
  // A click of the left button on a control (its middle, or a point left of
  // the middle for check boxes and radio buttons, on their indicator).
  virtual void Click(Control control) = 0;
  virtual void PressButton(Control control, Mouse button) = 0;
  virtual void ReleaseButton(Control control, Mouse button) = 0;
  // Two quick presses and releases: the system reports the second press as
  // a double-click.
  virtual void DoubleClickButton(Control control, Mouse button) = 0;
  // A press or release at a point of the client area: whatever lies there
  // gets it.
  virtual void PressAt(int x, int y, Mouse button) = 0;
  virtual void ReleaseAt(int x, int y, Mouse button) = 0;
  // A press and release at a point delivered together, so that a control
  // that follows the mouse in a loop of its own until the release (a scroll
  // bar's track) gets both.
  virtual void ClickAt(int x, int y, Mouse button) = 0;
  // A press or release delivered to the client area itself at a point,
  // whatever lies above it there: what the system delivers where no control
  // lies.
  virtual void ClientPress(int x, int y, Mouse button) = 0;
  virtual void ClientRelease(int x, int y, Mouse button) = 0;
  virtual void Scroll(Control bar, ScrollStep step) = 0;
  // The thumb pressed, dragged through the positions (the track holds it
  // within the range) and let go.
  virtual void DragThumb(Control bar, const std::vector<int>& positions) = 0;
  virtual void ChooseMenu(Control item) = 0;
  // The text a paste (Key::Paste) inserts.
  virtual void SetClipboard(std::string_view text) = 0;
  // The keyboard leaves the window's controls and comes back, as when a
  // message box over the window is closed, a menu is left, or the operator
  // comes back from another program's window.
  virtual void GoAwayAndBack(Away away) = 0;
  // The window's close box.
  virtual void CloseBox() = 0;
  // The system ends the session (the operator logs off): it asks the window
  // whether the session may end and then ends it, or ends it without asking
  // when `forced` (the operator chose to log off anyway). False when the front
  // end has no session to end.
  virtual bool EndSession(bool /*forced*/) { return false; }
  // The system asks for the whole picture again: the window was covered and
  // is uncovered (kind 0), or hidden and shown again (kind 1).
  virtual void Uncover(int kind) = 0;
  // The timer's tick, as the system delivers it.
  virtual void TimerTick() = 0;
  // The event loop runs once: whatever is pending (paints) is delivered.
  virtual void Idle() = 0;

  // ---- What the screen shows.
  // An edit's text, a menu item's caption ("&" marking its accelerator).
  virtual std::string Text(Control control) = 0;
  virtual bool Checked(Control control) = 0;
  virtual int Position(Control control) = 0;
  // Whether the control itself is shown (its panel may still be hidden).
  virtual bool Shown(Control control) = 0;
  virtual Place PlaceOf(Control control) = 0;
  // The control that holds the keyboard focus, Control::Form for none.
  virtual Control Focused() = 0;
  virtual std::string Caption() = 0;
  virtual int ClientWidth() = 0;
  virtual int ClientHeight() = 0;
  virtual bool Resizable() = 0;
  virtual bool WindowShown() = 0;
  virtual bool TimerRunning() = 0;
  // The captions of the menu bar, left to right.
  virtual std::vector<std::string> MenuBarCaptions() = 0;
  // The lines a list box shows, as UTF-8.
  virtual std::vector<std::string> ListItems(Control list) = 0;
  // How many of them are wider than the room the list box gives its text
  // (they would be cut), and how many rows it shows from its first without
  // scrolling (0 when it is scrolled away from its first line).
  virtual int ListLinesCut(Control list) = 0;
  virtual int ListRowsShown(Control list) = 0;
  // Pixels of the client area where no control lies that differ between the
  // screen and the window's canvas.
  virtual int PixelsDifferingFromTheCanvas() = 0;
  // The window's icon at 32 x 32, 0xAARRGGBB, rows from the top.
  virtual std::vector<uint32_t> IconPixels() = 0;
  // A control as the screen shows it, 0xRRGGBB, PlaceOf's width a row, rows
  // from the top; empty where there is no screen (the toolkit-free window).
  virtual std::vector<uint32_t> ControlPixels(Control control) = 0;

  // What the file dialogs answer from now on.
  DialogAnswers dialogs;
};

// A fresh measurement state and a new main window of the front end built
// into the test program, shown unless `show` is false.
std::unique_ptr<OperatorDriver> OpenWindow(bool show = true);

// ---- What an operator does in several steps.
inline void TypeInto(OperatorDriver& d, Control edit, std::string_view text) {
  d.Focus(edit);
  d.Press(Key::End);
  d.Type(text);
}
// Ctrl+A, then Backspace.
inline void Empty(OperatorDriver& d, Control edit) {
  d.Focus(edit);
  d.Press(Key::SelectAll);
  d.Press(Key::Backspace);
}
// The edit's whole text replaced at once: selected, and the clipboard's text
// pasted over it (one change, as a program's write is).
inline void PasteOver(OperatorDriver& d, Control edit, std::string_view text) {
  d.SetClipboard(text);
  d.Focus(edit);
  d.Press(Key::SelectAll);
  d.Press(Key::Paste);
}
inline void PressAndRelease(OperatorDriver& d, Control control, Mouse button) {
  d.PressButton(control, button);
  d.ReleaseButton(control, button);
}

// Channel 1 latched at 1000 Hz, 90 dB, the microphone's radio button
// clicked, then "Record": the readouts of the recording, as the window
// analyses it.
inline SpectrumAnalysis RecordTone(OperatorDriver& d, Control microphone) {
  Empty(d, Control::Edit1);
  TypeInto(d, Control::Edit1, "1000");
  Empty(d, Control::Edit2);
  TypeInto(d, Control::Edit2, "90");
  if (!State.Out1On) d.Click(Control::CheckBox1);
  d.Click(microphone);
  d.Click(Control::Button3);
  SpectrumAnalysis analysis;
  AnalyzeSpectrum("1000", analysis);
  return analysis;
}

// A shown window on a FakeDevice and a RecordingPlatform.
class OperatorFixture : public ::testing::Test {
 protected:
  void SetUp() override { driver = OpenWindow(); }
  void TearDown() override {
    driver.reset();
    ResetMeasurementState();
  }
  // Device calls since the last Clear, and clears them.
  std::vector<std::string> TakeCalls() {
    auto calls = device.calls;
    device.Clear();
    return calls;
  }

  FakeDevice device;
  RecordingPlatform platform;
  std::unique_ptr<OperatorDriver> driver;
};
