/*
 * Turns randomly drawn operator actions into input on the real window and the matching calls on a
 * traffic model, so the two can be compared. The table kKinds has one row per kind of action: how
 * it is drawn, how it is put into words and how it is done. Perform looks up the row and typically
 * drives the window first, then tells the model what should have happened. An Action is plain data
 * whose fields (target, key, count, values) mean something different for each kind, so the three
 * functions of a row must agree on them. The last part supplies the version texts and recorded
 * words that a session's setup selects by number.
 */
#include "tests/SessionActions.h"

#include <climits>
#include <cmath>
#include <iterator>
#include <random>
#include <sstream>

#include "tests/SessionChecks.h"
#include "tests/SessionGenerator.h"
#include "tests/TrafficModel.h"

namespace session {

// Indexed by the target of a SaveTable action, and SaveRefused and DescribeSaveTable depend on
// this order. Entries 0 and 1 are plain file names. Entry 2 needs a directory called "missing",
// entry 3 uses a file name as a directory, and entry 4 leaves just the session directory with a
// slash. The null entry is a cancelled dialog, which is not the same as the empty string.
const char* const kSavePaths[kSavePathCount] = {"fft.csv", "table.csv", "missing/t.csv",
                                                 "fft.csv/t.csv", "", nullptr};
// Targets 2 to 4 are the paths that cannot be opened as a file. Cancelling (5) does not count as
// refused, so callers have to test for an empty path as well. Adding or moving a path in
// kSavePaths means changing this range.
bool SaveRefused(int target) { return target >= 2 && target <= 4; }

// The index must be 0 to 3. Its order also has to match the model's Edit enumeration, because
// actions cast the same number to Edit when they call the model.
Control EditOf(int edit) {
  static const Control edits[] = {Control::Edit1, Control::Edit2, Control::Edit3, Control::Edit4};
  return edits[edit];
}
// Same contract as EditOf: 0 to 3, in the order of the model's Bar enumeration. DrawBarDrag also
// relies on the order when it picks a bar's maximum.
Control BarOf(int bar) {
  static const Control bars[] = {Control::ScrollBar1, Control::ScrollBar2, Control::StartBar,
                                 Control::BinBar};
  return bars[bar];
}
const char* EditName(int edit) { return LayoutOf(EditOf(edit)).name; }
const char* BarName(int bar) { return LayoutOf(BarOf(bar)).name; }
Control Latch(int channel) { return channel == 1 ? Control::CheckBox1 : Control::CheckBox2; }
Control OutputButton(int channel) { return channel == 1 ? Control::Button1 : Control::Button2; }
// The button numbers 1, 2 and 3 must be read the same way in ButtonName, or a description would
// name another button than the one pressed.
Mouse MouseButton(int b) { return b == 1 ? Mouse::Left : b == 2 ? Mouse::Right : Mouse::Middle; }

// Keeps logs readable when long texts are pasted: up to 80 characters appear whole, while a text
// of 400 is cut to its first 40 followed by "(400 characters)".
std::string Quoted(const std::string& text) {
  if (text.size() <= 80) return "\"" + text + "\"";
  return "\"" + text.substr(0, 40) + "...\" (" + std::to_string(text.size()) + " characters)";
}

namespace {

using traffic_model::Bar;
using traffic_model::Edit;
using Out = std::ostream;
using P = Performance;

const char* ButtonName(int b) { return b == 1 ? "left" : b == 2 ? "right" : "middle"; }

// End doubles as the default, so a key added to DrawBarKey needs its own case here or it would be
// described as End.
const char* KeyName(int key) {
  switch (static_cast<Key>(key)) {
    case Key::Up: return "Up";
    case Key::Down: return "Down";
    case Key::PageUp: return "PageUp";
    case Key::PageDown: return "PageDown";
    case Key::Home: return "Home";
    default: return "End";
  }
}

// Same order as the cases of VersionText, whose default is entry 0.
const char* const kVersionNames[] = {"a short text", "null", "empty", "255 bytes", "256 bytes",
                                     "100000 bytes"};
// Same order as the cases of Words, whose default is entry 0.
const char* const kWordsNames[] = {"a sine", "all INT32_MIN", "all INT32_MAX",
                                   "alternating INT32_MIN/INT32_MAX", "random", "all 0"};

// ---- How the kinds are drawn (after the action's read-back answer).

// An edit and a text; typed keys are single changes each, so long numbers
// are mostly pasted.
void DrawEditText(Random& r, Action& a) {
  a.target = r.Below(4);
  a.text = RandomText(r, a.kind == Kind::TypeAtEnd || a.kind == Kind::TypeOverAll ? 24 : 400);
  // Makes sure that pasting an empty clipboard over a selection also gets tried.
  if (a.kind == Kind::PasteOverAll && r.Chance(10)) a.text.clear();
}
void DrawEdit(Random& r, Action& a) { a.target = r.Below(4); }
void DrawChannel(Random& r, Action& a) { a.target = r.Between(1, 2); }
// Leaves ticksDuringMessage at its default unless the chance comes up, then asks for one or two
// ticks.
void DrawTicksDuringMessage(Random& r, Action& a) {
  if (r.Chance(30)) a.ticksDuringMessage = r.Between(1, 2);
}
void DrawRecording(Random& r, Action& a) {
  a.recordBytes = RandomRecordBytes(r);
  DrawTicksDuringMessage(r, a);
}

// Buttons go down and up in any order; the first press grabs the mouse, so
// every later press and release goes to the same button. Sometimes the
// operator types or the timer ticks while the first button is down.
void DrawOutputHold(Random& r, Action& a) {
  // The result in a.values is a signed script: a positive number presses that button, its negative
  // releases it. For example, {1, 3, -1, -3} is left down, middle down, left up, middle up. The
  // first entry is a press, and the loop runs until nothing is held, so each press gets its
  // release.
  a.target = r.Between(1, 2);
  std::vector<int> held;
  a.values.push_back(r.Between(1, 3));
  held.push_back(a.values.back());
  while (!held.empty()) {
    if (held.size() < 3 && r.Chance(25)) {
      int b = r.Between(1, 3);
      bool isHeld = false;
      // A button already down cannot go down again. When the drawn one is held, nothing is pressed
      // and control falls through to a release instead.
      for (int h : held) isHeld = isHeld || h == b;
      if (!isHeld) {
        a.values.push_back(b);
        held.push_back(b);
        continue;
      }
    }
    // Releases any held button, not necessarily the latest. With three held, this branch is always
    // taken, which keeps the script moving towards its end.
    size_t i = static_cast<size_t>(r.Below(static_cast<int>(held.size())));
    a.values.push_back(-held[i]);
    held.erase(held.begin() + static_cast<long>(i));
  }
  if (r.Chance(30)) {
    int n = r.Between(1, 2);
    for (int i = 0; i < n; ++i) a.inner.push_back(RandomKeyboardAction(r));
  }
}

void DrawBarKey(Random& r, Action& a) {
  static const int kKeys[] = {KeyCode(Key::Up),       KeyCode(Key::Down), KeyCode(Key::PageUp),
                              KeyCode(Key::PageDown), KeyCode(Key::Home), KeyCode(Key::End)};
  a.target = RandomBar(r);
  a.key = r.Pick(kKeys);
}

void DrawBarDrag(Random& r, Action& a) {
  a.target = RandomBar(r);
  // The upper end of each bar's range: 100 for the two scroll bars, 4090 for StartBar and 4096 for
  // BinBar. These must follow the ranges of the window's bars.
  const int maximum = a.target < 2 ? 100 : a.target == 2 ? 4090 : 4096;
  int n = r.Between(1, 5);
  // Goes up to 20 past either end on purpose, for StartBar from -20 to 4110. The raw numbers go to
  // both window and model, so both must limit them in the same way.
  for (int i = 0; i < n; ++i) a.values.push_back(r.Between(-20, maximum + 20));
}

void DrawPlotDrag(Random& r, Action& a) {
  // The layout is x and y of the press, x and y of the release, then the button number. DragOnPlot
  // and the description read the values by these positions.
  a.values = {r.Between(0, 470), r.Between(30, 190), r.Between(0, 470), r.Between(30, 190),
              r.Between(1, 3)};
  // Makes about half of the drags exactly horizontal, which two independent draws of y would
  // rarely give.
  if (r.Chance(50)) a.values[3] = a.values[1];
}

// ---- How the kinds are done: on the window, and on the model.

// Keys typed at the end of an edit, or over all of it (the first key
// replaces the text).
void Type(const Action& a, P& p) {
  const bool overAll = a.kind == Kind::TypeOverAll;
  p.window.Focus(EditOf(a.target));
  // The key also settles the selection: SelectAll marks the old text for replacement, while End
  // moves the caret behind it so that typing appends.
  p.window.Press(overAll ? Key::SelectAll : Key::End);
  p.window.Type(a.text);
  // Only the first character is passed as replacing the text. Typing "12" over "500" replaces with
  // '1' and then appends '2'. With an empty text the model is not called, just as the window gets
  // no character.
  for (size_t i = 0; i < a.text.size(); ++i) p.model.TypeChar(static_cast<Edit>(a.target), a.text[i], overAll && i == 0);
}

void Paste(const Action& a, P& p) {
  const bool overAll = a.kind == Kind::PasteOverAll;
  // The clipboard has to be filled before the Paste key is pressed. Unlike typing, a paste reaches
  // the model as one change, whatever its length.
  p.window.SetClipboard(a.text);
  p.window.Focus(EditOf(a.target));
  p.window.Press(overAll ? Key::SelectAll : Key::End);
  p.window.Press(Key::Paste);
  p.model.Paste(static_cast<Edit>(a.target), a.text, overAll);
}

void PressBarKey(const Action& a, P& p) {
  p.window.Focus(BarOf(a.target));
  const Key key = static_cast<Key>(a.key);
  p.window.Press(key);
  const Bar bar = static_cast<Bar>(a.target);
  // Page keys move a bar by the same single step as the arrow keys, so they share a model call.
  if (key == Key::Up || key == Key::PageUp) p.model.BarStep(bar, -1);
  if (key == Key::Down || key == Key::PageDown) p.model.BarStep(bar, 1);
  if (key == Key::Home) p.model.BarTo(bar, 0);
  // The model is expected to bring INT_MAX down to the bar's own maximum, which spares this code
  // from knowing it.
  if (key == Key::End) p.model.BarTo(bar, INT_MAX);
}

// Plays the signed script from DrawOutputHold, keeping the model in step after each press or
// release. The model is told the channel but not which button moved.
void HoldOutput(const Action& a, P& p) {
  for (size_t i = 0; i < a.values.size(); ++i) {
    const int v = a.values[i];
    if (v > 0) {
      p.window.PressButton(OutputButton(a.target), MouseButton(v));
      p.model.OutputDown(a.target);
    } else {
      p.window.ReleaseButton(OutputButton(a.target), MouseButton(-v));
      p.model.OutputUp(a.target);
    }
    // The inner actions run right after the first press, while the output button is still down.
    // They go through Perform and so update the model too.
    if (i == 0) {
      for (const Action& in : a.inner) Perform(in, p);
    }
  }
}

// Gives, for example, "on Output 1: left down [meanwhile: {...}], left up". The inner actions are
// placed after the first entry, where HoldOutput performs them.
void DescribeOutputHold(const Action& a, Out& out) {
  out << "on Output " << a.target << ":";
  for (size_t i = 0; i < a.values.size(); ++i) {
    int v = a.values[i];
    out << (i ? ", " : " ") << ButtonName(v > 0 ? v : -v) << (v > 0 ? " down" : " up");
    if (i == 0 && !a.inner.empty()) {
      out << " [meanwhile:";
      for (const Action& in : a.inner) out << " {" << Describe(in) << "}";
      out << "]";
    }
  }
}

void ClickZoomButton(const Action& a, P& p) {
  static const Control buttons[] = {Control::Button8, Control::Button9, Control::Button10, Control::Button11};
  // Targets are the numbers in the button names, 8 to 11, hence the offset into the array.
  p.window.Click(buttons[a.target - 8]);
  if (a.target == 8) p.model.SpectrumZoomIn();
  if (a.target == 9) p.model.SpectrumZoomOut();
  if (a.target == 10) p.model.TimeZoomIn();
  if (a.target == 11) p.model.TimeZoomOut();
}

void DragOnPlot(const Action& a, P& p) {
  const Mouse b = MouseButton(a.values[4]);
  // Press and release are separate steps, each followed by its model call, because a drag's effect
  // depends on both points.
  p.window.ClientPress(a.values[0], a.values[1], b);
  p.model.PlotDown(a.values[0], a.values[1]);
  p.window.ClientRelease(a.values[2], a.values[3], b);
  p.model.PlotUp(a.values[2], a.values[3]);
}

void DescribeSaveTable(const Action& a, Out& out) {
  out << "Save Table... to ";
  // Tests for null, not for an empty string: entry 4 is an answered dialog and is printed as the
  // directory with a trailing slash.
  if (!kSavePaths[a.target]) {
    out << "(cancelled)";
  } else {
    out << "\"<session directory>/" << kSavePaths[a.target] << "\"";
  }
}

// The button lies on the result panel: only reachable while it shows.
void SaveTable(const Action& a, P& p) {
  // The window is left alone as well as the model, so skipping the action keeps the two in
  // agreement.
  if (!p.model.PanelVisible()) return;
  // An empty path is how the dialog reports cancelling. Entry 4 stays non-empty here because the
  // directory and slash are put in front of it.
  const std::string path = kSavePaths[a.target] ? p.saveDirectory + "/" + kSavePaths[a.target] : std::string();
  // The answer must be in place before the click, since the click is what opens the dialog.
  p.window.dialogs.savePath = path;
  p.window.Click(Control::Button13);
  p.model.SaveTable(path, SaveRefused(a.target), a.ticksDuringMessage);
  // The file is read back only when a save should have succeeded. The finding is kept in
  // p.savedTableFailure for the caller instead of being reported here.
  if (!path.empty() && !SaveRefused(a.target)) p.savedTableFailure = CheckSavedTable(path, p.model);
}

void DescribeBlock(const Action& a, Out& out) { out << " [block " << a.recordBytes << " bytes]"; }

// The channel controls carry the traffic rules and are cheap; actions that
// repaint the plots (spectrum scroll bars, zoom, drags, recordings) cost a
// millisecond or more under the sanitizers and come less often.
constexpr ActionKind kKinds[] = {
    // kind, name, weight, drawn, described, done
    {Kind::TypeAtEnd, "TypeAtEnd", 140, DrawEditText,
     [](const Action& a, Out& out) { out << "type " << Quoted(a.text) << " at the end of " << EditName(a.target); },
     Type},
    {Kind::TypeOverAll, "TypeOverAll", 90, DrawEditText,
     [](const Action& a, Out& out) { out << "select all of " << EditName(a.target) << ", type " << Quoted(a.text); },
     Type},
    {Kind::Backspace, "Backspace", 70,
     [](Random& r, Action& a) {
       a.target = r.Below(4);
       a.count = r.Between(1, 4);
     },
     [](const Action& a, Out& out) { out << a.count << " x Backspace in " << EditName(a.target); },
     [](const Action& a, P& p) {
       p.window.Focus(EditOf(a.target));
       // Moves the caret to the end, so that Backspace removes the last character as the model
       // assumes.
       p.window.Press(Key::End);
       for (int i = 0; i < a.count; ++i) {
         p.window.Press(Key::Backspace);
         p.model.Backspace(static_cast<Edit>(a.target));
       }
     }},
    {Kind::DeleteAll, "DeleteAll", 35, DrawEdit,
     [](const Action& a, Out& out) { out << "select all of " << EditName(a.target) << ", Delete"; },
     [](const Action& a, P& p) {
       p.window.Focus(EditOf(a.target));
       p.window.Press(Key::SelectAll);
       p.window.Press(Key::Delete);
       p.model.DeleteAll(static_cast<Edit>(a.target));
     }},
    {Kind::PasteAtEnd, "PasteAtEnd", 50, DrawEditText,
     [](const Action& a, Out& out) { out << "paste " << Quoted(a.text) << " at the end of " << EditName(a.target); },
     Paste},
    {Kind::PasteOverAll, "PasteOverAll", 50, DrawEditText,
     [](const Action& a, Out& out) { out << "select all of " << EditName(a.target) << ", paste " << Quoted(a.text); },
     Paste},
    {Kind::BarArrow, "BarArrow", 60,
     [](Random& r, Action& a) {
       a.target = RandomBar(r);
       a.count = r.Between(1, 2);
       // Here key is a direction, not a key code: -1 for the upper or left arrow, 1 for the other.
       // It is passed unchanged to the model as the step.
       a.key = r.Chance(50) ? -1 : 1;
     },
     [](const Action& a, Out& out) {
       out << a.count << " click(s) on the " << (a.key < 0 ? "upper/left" : "lower/right") << " arrow of "
           << BarName(a.target);
     },
     [](const Action& a, P& p) {
       for (int i = 0; i < a.count; ++i) {
         p.window.Scroll(BarOf(a.target), a.key < 0 ? ScrollStep::LineUp : ScrollStep::LineDown);
         p.model.BarStep(static_cast<Bar>(a.target), a.key);
       }
     }},
    {Kind::BarKey, "BarKey", 35, DrawBarKey,
     [](const Action& a, Out& out) { out << "key " << KeyName(a.key) << " on " << BarName(a.target); },
     PressBarKey},
    {Kind::BarDrag, "BarDrag", 25, DrawBarDrag,
     [](const Action& a, Out& out) {
       out << "drag the thumb of " << BarName(a.target) << " through";
       for (int v : a.values) out << " " << v;
     },
     [](const Action& a, P& p) {
       // The window gets the positions as one drag, while the model visits them one by one. Stops
       // along the way matter, not just the last position.
       p.window.DragThumb(BarOf(a.target), a.values);
       for (int v : a.values) p.model.BarTo(static_cast<Bar>(a.target), v);
     }},
    {Kind::OutputHold, "OutputHold", 60, DrawOutputHold, DescribeOutputHold, HoldOutput},
    {Kind::OutputDoubleClick, "OutputDoubleClick", 20,
     [](Random& r, Action& a) {
       a.target = r.Between(1, 2);
       a.key = r.Between(1, 3);
     },
     [](const Action& a, Out& out) { out << "double click (" << ButtonName(a.key) << ") on Output " << a.target; },
     [](const Action& a, P& p) {
       p.window.DoubleClickButton(OutputButton(a.target), MouseButton(a.key));
       // A double click counts as two full presses, so the output goes on and off twice in the
       // model.
       for (int i = 0; i < 2; ++i) {
         p.model.OutputDown(a.target);
         p.model.OutputUp(a.target);
       }
     }},
    {Kind::OutputKey, "OutputKey", 5,
     [](Random& r, Action& a) {
       a.target = r.Between(1, 2);
       a.key = r.Chance(50) ? KeyCode(Key::Space) : KeyCode(Key::Return);
     },
     [](const Action& a, Out& out) {
       out << (a.key == KeyCode(Key::Space) ? "Space" : "Return") << " on Output " << a.target;
     },
     [](const Action& a, P& p) {  // a push button that answers presses only: nothing happens
       p.window.Focus(OutputButton(a.target));
       // The model is deliberately not called: the window must stay as it was, and any reaction
       // would show up as a difference.
       p.window.Press(static_cast<Key>(a.key));
     }},
    {Kind::LatchClick, "LatchClick", 45, DrawChannel,
     [](const Action& a, Out& out) { out << "click CheckBox" << a.target; },
     [](const Action& a, P& p) {
       p.window.Click(Latch(a.target));
       p.model.ToggleLatch(a.target);
     }},
    {Kind::LatchSpace, "LatchSpace", 20, DrawChannel,
     [](const Action& a, Out& out) { out << "Space on CheckBox" << a.target; },
     [](const Action& a, P& p) {
       p.window.Focus(Latch(a.target));
       p.window.Press(Key::Space);
       p.model.ToggleLatch(a.target);
     }},
    {Kind::LatchRightClick, "LatchRightClick", 5, DrawChannel,
     [](const Action& a, Out& out) { out << "right click on CheckBox" << a.target; },
     [](const Action& a, P& p) { PressAndRelease(p.window, Latch(a.target), Mouse::Right); }},
    {Kind::Preset, "Preset", 40, DrawChannel,
     [](const Action& a, Out& out) { out << "fn of channel " << a.target; },
     [](const Action& a, P& p) {
       p.window.Click(a.target == 1 ? Control::Button5 : Control::Button6);
       p.model.Preset(a.target);
     }},
    {Kind::Record, "Record", 20, DrawRecording,
     [](const Action& a, Out& out) {
       out << "Record";
       DescribeBlock(a, out);
     },
     [](const Action& a, P& p) {
       // The block size and the read-back size are not used when an action is performed, so
       // whoever calls Perform has to apply them to the device. The ticks are passed to the model
       // alone and need the same care on the window's side.
       p.window.Click(Control::Button3);
       p.model.Record(a.ticksDuringMessage);
     }},
    {Kind::Tick, "Tick", 40, DrawRecording,
     [](const Action& a, Out& out) {
       out << "timer tick";
       DescribeBlock(a, out);
     },
     [](const Action& a, P& p) {
       // Calls the timer's handler directly, so a tick happens at an exact point in the sequence
       // instead of depending on the clock.
       p.window.Form().Timer1Timer();
       p.model.TimerTick(a.ticksDuringMessage);
     }},
    {Kind::RecordContClick, "RecordContClick", 12, nullptr,
     [](const Action&, Out& out) { out << "click Record Continuously"; },
     [](const Action&, P& p) {
       p.window.Click(Control::RecordCont);
       // A click toggles, so the new state is derived from what the model held before it.
       p.model.SetRecordContinuously(!p.model.RecordContinuously());
     }},
    {Kind::MicClick, "MicClick", 12, DrawChannel,
     [](const Action& a, Out& out) { out << "click Plot Mic" << a.target; },
     [](const Action& a, P& p) {
       p.window.Click(a.target == 1 ? Control::RadioButton1 : Control::RadioButton2);
       p.model.ChooseMicrophone(a.target);
     }},
    {Kind::ZoomButton, "ZoomButton", 18, [](Random& r, Action& a) { a.target = r.Between(8, 11); },
     [](const Action& a, Out& out) { out << "click Button" << a.target; }, ClickZoomButton},
    {Kind::PlotDrag, "PlotDrag", 14, DrawPlotDrag,
     [](const Action& a, Out& out) {
       out << ButtonName(a.values[4]) << " button down at (" << a.values[0] << "," << a.values[1]
           << "), up at (" << a.values[2] << "," << a.values[3] << ")";
     },
     DragOnPlot},
    {Kind::FftTable, "FftTable", 1, nullptr, [](const Action&, Out& out) { out << "Show Last FFT Table"; },
     [](const Action&, P& p) {
       p.window.ChooseMenu(Control::ShowTable1);
       p.model.ShowFftTable();
     }},
    {Kind::SweepTable, "SweepTable", 6, nullptr,
     [](const Action&, Out& out) { out << "Show Last Multifrequency Table"; },
     [](const Action&, P& p) {
       p.window.ChooseMenu(Control::ShowLastSpectra1);
       p.model.ShowSweepTable();
     }},
    {Kind::Ok, "Ok", 7, nullptr, [](const Action&, Out& out) { out << "click OK"; },
     [](const Action&, P& p) {
       // The button lies on the result panel: only reachable while it shows.
       if (!p.model.PanelVisible()) return;
       // Clicking before telling the model matters: the check above relies on the model still
       // counting the panel as visible.
       p.window.Click(Control::Button7);
       p.model.HidePanel();
     }},
    {Kind::Harmonic, "Harmonic", 8, nullptr, [](const Action&, Out& out) { out << "Harmonic (THD)"; },
     [](const Action&, P& p) {
       p.window.ChooseMenu(Control::Harmonic1);
       p.model.DistortionMode(0);
     }},
    {Kind::Total, "Total", 8, nullptr, [](const Action&, Out& out) { out << "Total (TDC)"; },
     [](const Action&, P& p) {
       p.window.ChooseMenu(Control::All1);
       p.model.DistortionMode(1);
     }},
    {Kind::DllVersion, "DllVersion", 10,
     [](Random& r, Action& a) {
       DrawTicksDuringMessage(r, a);
       a.recordBytes = RandomRecordBytes(r);
     },
     [](const Action&, Out& out) { out << "DLL Version"; },
     [](const Action& a, P& p) {
       p.window.Click(Control::Button12);
       p.model.DllVersion(a.ticksDuringMessage);
     }},
    {Kind::Sweep, "Sweep", 2,
     [](Random& r, Action& a) {
       a.recordBytes = r.Chance(70) ? 32000 : RandomRecordBytes(r);
       // 11 means that each recording of the sweep gets its data. A smaller number is how many do
       // before the data stops, and 0 starves the sweep from the first one.
       a.count = r.Chance(75) ? 11 : r.Between(0, 10);
       DrawTicksDuringMessage(r, a);
     },
     [](const Action& a, Out& out) {
       out << "Run Multifrequency Sweep";
       if (a.count < 11) out << " [recordings after the first " << a.count << " get no data]";
       DescribeBlock(a, out);
     },
     [](const Action& a, P& p) {
       p.window.ChooseMenu(Control::RunSweep1);
       // The count goes to the model but not to the window, which meets the shortage through the
       // recordings themselves.
       p.model.Sweep(a.count, a.ticksDuringMessage);
     }},
    {Kind::SaveTable, "SaveTable", 4,
     [](Random& r, Action& a) {
       // Covers the whole path list, including the refused paths and the cancelled dialog.
       a.target = r.Below(kSavePathCount);
       DrawTicksDuringMessage(r, a);
     },
     DescribeSaveTable, SaveTable},
    {Kind::Idle, "Idle", 5, nullptr, [](const Action&, Out& out) { out << "event loop runs once"; },
     [](const Action&, P& p) { p.window.Idle(); }},
};

// Runs at compile time. The loop catches a row out of place, and the size comparison catches
// surplus rows. A table that is too short fails as well, because reading past its end is not
// allowed in a constant expression.
constexpr bool InKindOrder() {
  for (int i = 0; i < kKindCount; ++i) {
    if (static_cast<int>(kKinds[i].kind) != i) return false;
  }
  return std::size(kKinds) == kKindCount;
}
static_assert(InKindOrder(), "each kind's row sits at the index of its Kind value");

}  // namespace

// The span refers to a table with static lifetime, so callers may keep it.
std::span<const ActionKind> ActionKinds() { return kKinds; }
// Indexes directly instead of searching, which is valid because of the static_assert above.
const ActionKind& KindOf(Kind kind) { return kKinds[static_cast<size_t>(kind)]; }

// Adds the circumstances shared by all kinds after the kind's own words, and only when they differ
// from the usual: a read-back of 8 bytes and no ticks. An ordinary click stays "click CheckBox1",
// while a short read-back gives "click CheckBox1 [read-back 4 bytes]".
std::string Describe(const Action& a) {
  std::ostringstream out;
  KindOf(a.kind).describe(a, out);
  if (a.readbackBytes != 8) out << " [read-back " << a.readbackBytes << " bytes]";
  if (a.ticksDuringMessage) out << " [" << a.ticksDuringMessage << " tick(s) while a message is open]";
  return out.str();
}

void Perform(const Action& a, Performance& p) { KindOf(a.kind).perform(a, p); }

// The long texts are static so that the returned pointers stay valid after the call. Kind 1
// returns a real null pointer, distinct from the empty text of kind 2. The lengths 255 and 256 sit
// on either side of a byte-sized limit.
const char* VersionText(int kind) {
  static const std::string exact255(255, 'v');
  static const std::string long256(256, 'w');
  static const std::string huge(100000, 'h');
  switch (kind) {
    case 1: return nullptr;
    case 2: return "";
    case 3: return exact255.c_str();
    case 4: return long256.c_str();
    case 5: return huge.c_str();
    default: return "FakeDevice 1.0";
  }
}

std::vector<int32_t> Words(int kind) {
  std::vector<int32_t> words(8192);
  // The fixed seed gives the same "random" words on each call, so a session can be repeated and
  // the model can work from identical data.
  std::mt19937 random(7);
  for (size_t k = 0; k < words.size(); ++k) {
    switch (kind) {
      case 1: words[k] = INT32_MIN; break;
      case 2: words[k] = INT32_MAX; break;
      case 3: words[k] = k % 2 ? INT32_MAX : INT32_MIN; break;
      // The generator yields unsigned 32-bit values, and the cast maps the upper half to negative
      // numbers, so both signs occur.
      case 4: words[k] = static_cast<int32_t>(random()); break;
      case 5: words[k] = 0; break;
      // A sine of amplitude 100000 that repeats every 24 words, since 24 times the factor is about
      // 6.2832. The cast drops the fraction.
      default: words[k] = static_cast<int32_t>(100000 * std::sin(k * 0.2617993877991494)); break;
    }
  }
  return words;
}

// Both kinds index the name tables directly and must lie between 0 and 5, although VersionText and
// Words would accept other numbers through their defaults.
std::string DescribeSetup(const SessionSetup& s) {
  return "current directory " + Quoted(s.directory) + ", version text " +
         kVersionNames[s.versionKind] + ", recorded words " + kWordsNames[s.wordsKind];
}

}  // namespace session
