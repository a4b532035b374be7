// The vocabulary of a random operator session: the kinds of action an
// operator takes on the window (with what the device answers meanwhile),
// each a row of one table that says how often it comes, how it is drawn,
// described and done; what stays the same through a session; and their
// descriptions for a failure report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "tests/OperatorDriver.h"

namespace traffic_model {
class Model;
}

namespace session {

class Random;

enum class Kind {
  TypeAtEnd,      // keys typed at the end of an edit's text
  TypeOverAll,    // select all, then keys (the first replaces the text)
  Backspace,      // `count` backspaces at the end
  DeleteAll,      // select all, Delete
  PasteAtEnd,     // Ctrl+V at the end
  PasteOverAll,   // select all, Ctrl+V
  BarArrow,       // `count` clicks on one arrow (`key` -1 upper/left, +1 lower/right)
  BarKey,         // one key on a focused scroll bar
  BarDrag,        // the thumb dragged through `values`
  OutputHold,     // mouse buttons down/up on an "Output" button: +b down, -b up
  OutputDoubleClick,
  OutputKey,      // Space or Return on a focused "Output" button: nothing
  LatchClick,     // left click on a latch box
  LatchSpace,     // Space on a latch box
  LatchRightClick,
  Preset,         // "fn"
  Record,         // "Record"
  Tick,           // Timer1
  RecordContClick,
  MicClick,       // "Plot Mic1" / "Plot Mic2"
  ZoomButton,     // Button8 .. Button11 (`target` 8 .. 11)
  PlotDrag,       // press at values[0..1], move, release at values[2..3], button values[4]
  FftTable,
  SweepTable,
  Ok,
  Harmonic,
  Total,
  DllVersion,
  Sweep,          // "Run Multifrequency Sweep"; `count` recordings get data
  SaveTable,      // "Save Table..." on the result panel; `target` picks the path
  Idle,           // the event loop runs once (paints, no timer)
};

constexpr int kKindCount = static_cast<int>(Kind::Idle) + 1;

struct Action {
  Kind kind = Kind::Idle;
  int target = 0;  // edit, bar, channel (1, 2), microphone, zoom button
  std::string text;
  int count = 0;
  int key = 0;
  std::vector<int> values;
  // What the device answers during the action.
  int32_t recordBytes = 32000;
  int32_t readbackBytes = 8;
  int ticksDuringMessage = 0;
  // Keyboard and timer actions while an "Output" button is held.
  std::vector<Action> inner;
};

// Where "Save Table..." writes: names in the session's directory that are
// saved, and paths the file system refuses (a missing directory, a regular
// file used as a directory, the directory itself); the last (null) is the
// dialog cancelled.
constexpr int kSavePathCount = 6;
extern const char* const kSavePaths[kSavePathCount];
bool SaveRefused(int target);

// Edits, bars, channels and buttons as the actions number them.
Control EditOf(int edit);   // 0 to 3: Edit1 to Edit4
Control BarOf(int bar);     // 0 to 3: ScrollBar1, ScrollBar2, StartBar, BinBar
const char* EditName(int edit);
const char* BarName(int bar);
Control Latch(int channel);
Control OutputButton(int channel);
Mouse MouseButton(int b);  // 1 left, 2 right, 3 middle
constexpr int KeyCode(Key key) { return static_cast<int>(key); }

// A text for a report, cut short when long.
std::string Quoted(const std::string& text);
std::string Describe(const Action& a);

// What stays the same through a session: the current directory the window
// is shown in, the version text and the words of every recorded block.
struct SessionSetup {
  std::string directory;
  int versionKind = 0;
  int wordsKind = 0;
};

// What a session found: the first difference, and the number of actions run
// when it showed (0 at start-up, all of them at the close).
struct Failure {
  size_t actions = 0;
  std::string what;
};

// What an action is done on: the window through its operator driver and
// the traffic model that follows it. A table saved into `saveDirectory` is
// checked against the model, its first difference kept in
// `savedTableFailure`.
struct Performance {
  OperatorDriver& window;
  traffic_model::Model& model;
  const std::string& saveDirectory;
  std::string& savedTableFailure;
};

// A kind of action: its name (for the profile), its weight in a random
// session, and how an action of the kind is drawn (after the read-back
// answer every action draws; null: nothing more), described (before the
// read-back and the ticks during a message, which every kind reports alike)
// and done.
struct ActionKind {
  Kind kind;
  const char* name;
  int weight;
  void (*generate)(Random& r, Action& a);
  void (*describe)(const Action& a, std::ostream& out);
  void (*perform)(const Action& a, Performance& p);
};

// Every kind, in the order of Kind.
std::span<const ActionKind> ActionKinds();
const ActionKind& KindOf(Kind kind);
inline const char* KindName(Kind kind) { return KindOf(kind).name; }

// The action done on the window and on the model.
void Perform(const Action& a, Performance& p);

const char* VersionText(int kind);
std::vector<int32_t> Words(int kind);
std::string DescribeSetup(const SessionSetup& s);

}  // namespace session
