// Random operator sessions on the real window with a FakeDevice, through the
// operator driver of the front end the program is built with (Qt offscreen,
// or the Windows front end under Wine): long seeded sequences of operator
// actions on the real controls, and after every action the device calls,
// waits and message texts compared with the independent traffic model, and
// the measurement state's invariants checked.
// A failing session is shrunk (whole actions dropped while it still fails)
// and printed with its seed.
//
// Saved tables go to a fresh temporary directory per session, sometimes to a
// path the file system refuses.
//
// Size: KESVO_RANDOM_ACTIONS actions in all (default 200000), in sessions of
// KESVO_RANDOM_SESSION_LENGTH actions (default 500) with the seeds
// KESVO_RANDOM_SEED (default 1) upwards; KESVO_RANDOM_SESSIONS, when set,
// gives the number of sessions instead.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <climits>
#include <iterator>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/MeasurementState.h"
#include "tests/FakeDevice.h"
#include "tests/OperatorDriver.h"
#include "testing/RecordingPlatform.h"
#include "tests/SpectrumOracle.h"
#include "tests/TrafficModel.h"

namespace {

using traffic_model::Bar;
using traffic_model::Edit;
using traffic_model::Model;

// ------------------------------------------------------------------ actions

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
// file used as a directory, the directory itself); the last is the dialog
// cancelled.
const char* const kSavePaths[] = {"fft.csv", "table.csv", "missing/t.csv", "fft.csv/t.csv", "",
                                  nullptr};
constexpr int kSavePathCount = 6;
bool SaveRefused(int target) { return target >= 2 && target <= 4; }

const char* const kEditNames[] = {"Edit1", "Edit2", "Edit3", "Edit4"};
const char* const kBarNames[] = {"ScrollBar1", "ScrollBar2", "StartBar", "BinBar"};

Mouse MouseButton(int b) { return b == 1 ? Mouse::Left : b == 2 ? Mouse::Right : Mouse::Middle; }
const char* ButtonName(int b) { return b == 1 ? "left" : b == 2 ? "right" : "middle"; }

std::string Quoted(const std::string& text) {
  if (text.size() <= 80) return "\"" + text + "\"";
  return "\"" + text.substr(0, 40) + "...\" (" + std::to_string(text.size()) + " characters)";
}

constexpr int KeyCode(Key key) { return static_cast<int>(key); }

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

std::string Describe(const Action& a) {
  std::ostringstream out;
  switch (a.kind) {
    case Kind::TypeAtEnd: out << "type " << Quoted(a.text) << " at the end of " << kEditNames[a.target]; break;
    case Kind::TypeOverAll: out << "select all of " << kEditNames[a.target] << ", type " << Quoted(a.text); break;
    case Kind::Backspace: out << a.count << " x Backspace in " << kEditNames[a.target]; break;
    case Kind::DeleteAll: out << "select all of " << kEditNames[a.target] << ", Delete"; break;
    case Kind::PasteAtEnd: out << "paste " << Quoted(a.text) << " at the end of " << kEditNames[a.target]; break;
    case Kind::PasteOverAll: out << "select all of " << kEditNames[a.target] << ", paste " << Quoted(a.text); break;
    case Kind::BarArrow:
      out << a.count << " click(s) on the " << (a.key < 0 ? "upper/left" : "lower/right") << " arrow of "
          << kBarNames[a.target];
      break;
    case Kind::BarKey: out << "key " << KeyName(a.key) << " on " << kBarNames[a.target]; break;
    case Kind::BarDrag:
      out << "drag the thumb of " << kBarNames[a.target] << " through";
      for (int v : a.values) out << " " << v;
      break;
    case Kind::OutputHold:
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
      break;
    case Kind::OutputDoubleClick: out << "double click (" << ButtonName(a.key) << ") on Output " << a.target; break;
    case Kind::OutputKey: out << (a.key == KeyCode(Key::Space) ? "Space" : "Return") << " on Output " << a.target; break;
    case Kind::LatchClick: out << "click CheckBox" << a.target; break;
    case Kind::LatchSpace: out << "Space on CheckBox" << a.target; break;
    case Kind::LatchRightClick: out << "right click on CheckBox" << a.target; break;
    case Kind::Preset: out << "fn of channel " << a.target; break;
    case Kind::Record: out << "Record"; break;
    case Kind::Tick: out << "timer tick"; break;
    case Kind::RecordContClick: out << "click Record Continuously"; break;
    case Kind::MicClick: out << "click Plot Mic" << a.target; break;
    case Kind::ZoomButton: out << "click Button" << a.target; break;
    case Kind::PlotDrag:
      out << ButtonName(a.values[4]) << " button down at (" << a.values[0] << "," << a.values[1]
          << "), up at (" << a.values[2] << "," << a.values[3] << ")";
      break;
    case Kind::FftTable: out << "Show Last FFT Table"; break;
    case Kind::SweepTable: out << "Show Last Multifrequency Table"; break;
    case Kind::Ok: out << "click OK"; break;
    case Kind::Harmonic: out << "Harmonic (THD)"; break;
    case Kind::Total: out << "Total (TDC)"; break;
    case Kind::DllVersion: out << "DLL Version"; break;
    case Kind::Sweep:
      out << "Run Multifrequency Sweep";
      if (a.count < 11) out << " [recordings after the first " << a.count << " get no data]";
      break;
    case Kind::SaveTable:
      out << "Save Table... to ";
      if (!kSavePaths[a.target]) {
        out << "(cancelled)";
      } else {
        out << "\"<session directory>/" << kSavePaths[a.target] << "\"";
      }
      break;
    case Kind::Idle: out << "event loop runs once"; break;
  }
  if (a.kind == Kind::Record || a.kind == Kind::Tick || a.kind == Kind::Sweep) out << " [block " << a.recordBytes << " bytes]";
  if (a.readbackBytes != 8) out << " [read-back " << a.readbackBytes << " bytes]";
  if (a.ticksDuringMessage) out << " [" << a.ticksDuringMessage << " tick(s) while a message is open]";
  return out.str();
}

// ----------------------------------------------------------- session setup

// What stays the same through a session: the current directory the window
// is shown in, the version text and the words of every recorded block.
struct SessionSetup {
  std::string directory;
  int versionKind = 0;
  int wordsKind = 0;
};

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

const char* const kVersionNames[] = {"a short text", "null", "empty", "255 bytes", "256 bytes",
                                     "100000 bytes"};
const char* const kWordsNames[] = {"a sine", "all INT32_MIN", "all INT32_MAX",
                                   "alternating INT32_MIN/INT32_MAX", "random", "all 0"};

std::vector<int32_t> Words(int kind) {
  std::vector<int32_t> words(8192);
  std::mt19937 random(7);
  for (size_t k = 0; k < words.size(); ++k) {
    switch (kind) {
      case 1: words[k] = INT32_MIN; break;
      case 2: words[k] = INT32_MAX; break;
      case 3: words[k] = k % 2 ? INT32_MAX : INT32_MIN; break;
      case 4: words[k] = static_cast<int32_t>(random()); break;
      case 5: words[k] = 0; break;
      default: words[k] = static_cast<int32_t>(100000 * std::sin(k * 0.2617993877991494)); break;
    }
  }
  return words;
}

std::string DescribeSetup(const SessionSetup& s) {
  return "current directory " + Quoted(s.directory) + ", version text " +
         kVersionNames[s.versionKind] + ", recorded words " + kWordsNames[s.wordsKind];
}

// -------------------------------------------------------------- generator

class Random {
 public:
  explicit Random(uint64_t seed) : engine_(seed) {}
  int Below(int n) { return static_cast<int>(engine_() % static_cast<uint64_t>(n)); }
  int Between(int low, int high) { return low + Below(high - low + 1); }
  bool Chance(int percent) { return Below(100) < percent; }
  uint64_t Bits() { return engine_(); }
  template <typename T, size_t N>
  const T& Pick(const T (&items)[N]) { return items[Below(static_cast<int>(N))]; }

 private:
  std::mt19937_64 engine_;
};

std::string Digits(Random& r, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += static_cast<char>('0' + r.Below(10));
  return s;
}

// Texts an operator might type or paste: digits, signs, exponents,
// hexadecimal, spaces, commas, long numbers (up to `longest` digits), and the
// values at the rules' edges.
std::string RandomText(Random& r, int longest) {
  static const char kSoup[] = "0123456789+-eE.xX$abcdefABCDEF ,";
  static const char* const kEdges[] = {
      "250",        "249.9",        "249.5",       "250.4",      "250.5",        "1000.5",
      "1001.5",     "1e3",          " 1000",       "1000 ",      "1,5",          "4294967295",
      "4294967295.4", "4294967295.5", "4294967296", "1e308",     "1e309",        "-1e309",
      "1e-400",     ".5",           "5.",          ".",          "e5",           "+",
      "-",          " ",            "0x7FFF",      "0x8000",     "$FFFF",        "-$8000",
      "x10",        "0X1g",         "32767",       "32768",      "-32768",       "-32769",
      "65535",      "65536",        "70000",       "150",        "-20",          "90",
      "91",         "-813",         "-814",        "12.5x",      "-7a",          "abc",
      "0",          "-0",           "100",         "99999999999999999999",       "1.5e+",
  };
  switch (r.Below(10)) {
    case 0:
    case 1: {
      std::string s;
      int n = r.Between(1, 8);
      for (int i = 0; i < n; ++i) s += kSoup[r.Below(sizeof kSoup - 1)];
      return s;
    }
    case 2: return std::string(r.Below(3), ' ') + (r.Chance(30) ? r.Chance(50) ? "-" : "+" : "") +
                   Digits(r, r.Between(1, 6));
    case 3: {
      std::string s = Digits(r, r.Between(1, 4));
      if (r.Chance(60)) s += "." + Digits(r, r.Between(0, 3));
      if (r.Chance(50)) s += std::string(r.Chance(50) ? "e" : "E") + (r.Chance(30) ? "-" : "") +
                             Digits(r, r.Between(1, 3));
      return s;
    }
    case 4: {
      static const char* const kPrefixes[] = {"$", "x", "X", "0x", "0X"};
      static const char kHex[] = "0123456789abcdefABCDEF";
      std::string s = std::string(r.Chance(20) ? "-" : "") + r.Pick(kPrefixes);
      int n = r.Between(0, 6);
      for (int i = 0; i < n; ++i) s += kHex[r.Below(sizeof kHex - 1)];
      return s;
    }
    case 5:
    case 6: return r.Pick(kEdges);
    case 7: {
      std::string s = Digits(r, r.Between(20, longest));
      if (r.Chance(30)) s.insert(static_cast<size_t>(r.Below(static_cast<int>(s.size()))), ".");
      return s;
    }
    case 8: return Digits(r, r.Between(1, 3));
    default: {
      static const char* const kJunk[] = {" ", ",", "a", ",5", " 1", "e", "."};
      return Digits(r, r.Between(1, 5)) + r.Pick(kJunk);
    }
  }
}

// Byte counts from a hostile distribution: mostly a plain block, often the
// edges of the word count rule, sometimes anything at all.
int32_t RandomRecordBytes(Random& r) {
  static const int32_t kEdges[] = {0,     2,     4,     6,     10,    14,        -4,       -1,
                                   INT32_MIN, 32000, 32767, 32768, 32769, 40000, INT32_MAX};
  int choice = r.Below(100);
  if (choice < 55) return 32000;
  if (choice < 90) return r.Pick(kEdges);
  if (choice < 95) return r.Between(0, 64);
  return static_cast<int32_t>(r.Bits());
}

int32_t RandomReadbackBytes(Random& r) {
  static const int32_t kEdges[] = {0,     1,     2,     4,     6,     -8,       INT32_MIN,
                                   39998, 40000, 40001, 40002, 40004, 40006, INT32_MAX};
  int choice = r.Below(100);
  if (choice < 85) return 8;
  if (choice < 97) return r.Pick(kEdges);
  return static_cast<int32_t>(r.Bits());
}

Action RandomKeyboardAction(Random& r);

// The intensity bars (traffic) more often than the spectrum's (a repaint).
int RandomBar(Random& r) { return r.Chance(70) ? r.Below(2) : 2 + r.Below(2); }

Action RandomAction(Random& r) {
  struct Weighted {
    Kind kind;
    int weight;
  };
  // The channel controls carry the traffic rules and are cheap; actions that
  // repaint the plots (spectrum scroll bars, zoom, drags, recordings) cost a
  // millisecond or more under the sanitizers and come less often.
  static const Weighted kWeights[] = {
      {Kind::TypeAtEnd, 140},    {Kind::TypeOverAll, 90},     {Kind::Backspace, 70},
      {Kind::DeleteAll, 35},     {Kind::PasteAtEnd, 50},      {Kind::PasteOverAll, 50},
      {Kind::BarArrow, 60},      {Kind::BarKey, 35},          {Kind::BarDrag, 25},
      {Kind::OutputHold, 60},    {Kind::OutputDoubleClick, 20}, {Kind::OutputKey, 5},
      {Kind::LatchClick, 45},
      {Kind::LatchSpace, 20},    {Kind::LatchRightClick, 5},  {Kind::Preset, 40},
      {Kind::Record, 20},        {Kind::Tick, 40},            {Kind::RecordContClick, 12},
      {Kind::MicClick, 12},      {Kind::ZoomButton, 18},      {Kind::PlotDrag, 14},
      {Kind::FftTable, 1},       {Kind::SweepTable, 6},       {Kind::Ok, 7},
      {Kind::Harmonic, 8},       {Kind::Total, 8},            {Kind::DllVersion, 10},
      {Kind::Sweep, 2},          {Kind::SaveTable, 4},        {Kind::Idle, 5},
  };

  static const int kTotal = [] {
    int t = 0;
    for (const Weighted& w : kWeights) t += w.weight;
    return t;
  }();
  int pick = r.Below(kTotal);
  Action a;
  for (const Weighted& w : kWeights) {
    if (pick < w.weight) {
      a.kind = w.kind;
      break;
    }
    pick -= w.weight;
  }
  a.readbackBytes = RandomReadbackBytes(r);
  switch (a.kind) {
    case Kind::TypeAtEnd:
    case Kind::TypeOverAll:
    case Kind::PasteAtEnd:
    case Kind::PasteOverAll:
      a.target = r.Below(4);
      // Typed keys are single changes each: long numbers are mostly pasted.
      a.text = RandomText(r, a.kind == Kind::TypeAtEnd || a.kind == Kind::TypeOverAll ? 24 : 400);
      if (a.kind == Kind::PasteOverAll && r.Chance(10)) a.text.clear();
      break;
    case Kind::Backspace:
      a.target = r.Below(4);
      a.count = r.Between(1, 4);
      break;
    case Kind::DeleteAll: a.target = r.Below(4); break;
    case Kind::BarArrow:
      a.target = RandomBar(r);
      a.count = r.Between(1, 2);
      a.key = r.Chance(50) ? -1 : 1;
      break;
    case Kind::BarKey: {
      static const int kKeys[] = {KeyCode(Key::Up),       KeyCode(Key::Down), KeyCode(Key::PageUp),
                                  KeyCode(Key::PageDown), KeyCode(Key::Home), KeyCode(Key::End)};
      a.target = RandomBar(r);
      a.key = r.Pick(kKeys);
      break;
    }
    case Kind::BarDrag: {
      a.target = RandomBar(r);
      const int maximum = a.target < 2 ? 100 : a.target == 2 ? 4090 : 4096;
      int n = r.Between(1, 5);
      for (int i = 0; i < n; ++i) a.values.push_back(r.Between(-20, maximum + 20));
      break;
    }
    case Kind::OutputHold: {
      a.target = r.Between(1, 2);
      // Buttons go down and up in any order; the first press grabs the mouse,
      // so every later press and release goes to the same button.
      std::vector<int> held;
      a.values.push_back(r.Between(1, 3));
      held.push_back(a.values.back());
      while (!held.empty()) {
        if (held.size() < 3 && r.Chance(25)) {
          int b = r.Between(1, 3);
          bool isHeld = false;
          for (int h : held) isHeld = isHeld || h == b;
          if (!isHeld) {
            a.values.push_back(b);
            held.push_back(b);
            continue;
          }
        }
        size_t i = static_cast<size_t>(r.Below(static_cast<int>(held.size())));
        a.values.push_back(-held[i]);
        held.erase(held.begin() + static_cast<long>(i));
      }
      if (r.Chance(30)) {
        int n = r.Between(1, 2);
        for (int i = 0; i < n; ++i) a.inner.push_back(RandomKeyboardAction(r));
      }
      break;
    }
    case Kind::OutputDoubleClick:
      a.target = r.Between(1, 2);
      a.key = r.Between(1, 3);
      break;
    case Kind::OutputKey:
      a.target = r.Between(1, 2);
      a.key = r.Chance(50) ? KeyCode(Key::Space) : KeyCode(Key::Return);
      break;
    case Kind::LatchClick:
    case Kind::LatchSpace:
    case Kind::LatchRightClick:
    case Kind::Preset:
    case Kind::MicClick: a.target = r.Between(1, 2); break;
    case Kind::Record:
    case Kind::Tick:
      a.recordBytes = RandomRecordBytes(r);
      if (r.Chance(30)) a.ticksDuringMessage = r.Between(1, 2);
      break;
    case Kind::DllVersion:
      if (r.Chance(30)) a.ticksDuringMessage = r.Between(1, 2);
      a.recordBytes = RandomRecordBytes(r);
      break;
    case Kind::ZoomButton: a.target = r.Between(8, 11); break;
    case Kind::Sweep:
      a.recordBytes = r.Chance(70) ? 32000 : RandomRecordBytes(r);
      a.count = r.Chance(75) ? 11 : r.Between(0, 10);
      if (r.Chance(30)) a.ticksDuringMessage = r.Between(1, 2);
      break;
    case Kind::SaveTable:
      a.target = r.Below(kSavePathCount);
      if (r.Chance(30)) a.ticksDuringMessage = r.Between(1, 2);
      break;
    case Kind::PlotDrag:
      a.values = {r.Between(0, 470), r.Between(30, 190), r.Between(0, 470), r.Between(30, 190),
                  r.Between(1, 3)};
      if (r.Chance(50)) a.values[3] = a.values[1];
      break;
    default: break;
  }
  return a;
}

// What the operator can do while holding a mouse button on "Output": type,
// and the timer ticks.
Action RandomKeyboardAction(Random& r) {
  Action a;
  a.readbackBytes = 8;
  switch (r.Below(5)) {
    case 0: a.kind = Kind::TypeAtEnd; a.target = r.Below(4); a.text = RandomText(r, 24); break;
    case 1: a.kind = Kind::Backspace; a.target = r.Below(4); a.count = 1; break;
    case 2: a.kind = Kind::LatchSpace; a.target = r.Between(1, 2); break;
    case 3: a.kind = Kind::BarKey; a.target = r.Below(2); a.key = KeyCode(Key::Down); break;
    default: a.kind = Kind::Tick; a.recordBytes = RandomRecordBytes(r); break;
  }
  return a;
}

SessionSetup RandomSetup(Random& r) {
  static const char* const kDirectories[] = {"/lab", "/", "", "/home/operator/bench data\\run 7",
                                             "/tmp/kesvo"};
  SessionSetup s;
  s.directory = r.Pick(kDirectories);
  if (r.Chance(15)) s.directory = "/" + std::string(static_cast<size_t>(r.Between(200, 300)), 'd');
  s.versionKind = r.Chance(50) ? 0 : r.Between(1, 5);
  s.wordsKind = r.Chance(50) ? 0 : r.Between(1, 5);
  return s;
}

// ----------------------------------------------------------------- runner

template <typename T>
std::string Mismatch(const char* what, const T& got, const T& expected) {
  std::ostringstream out;
  out << what << ": program " << got << ", model " << expected;
  return out.str();
}

std::string CallsMismatch(const char* what, const std::vector<std::string>& got,
                          const std::vector<std::string>& expected) {
  std::ostringstream out;
  size_t first = 0;
  while (first < got.size() && first < expected.size() && got[first] == expected[first]) ++first;
  out << what << " differ from entry " << first + 1 << " on: program";
  for (const std::string& c : got) out << " [" << Quoted(c) << "]";
  out << "; model";
  for (const std::string& c : expected) out << " [" << Quoted(c) << "]";
  return out.str();
}

// Whether the program's messages are the model's: a model message ending in
// "\n*" matches its text followed by a non-empty reason.
bool MessagesMatch(const std::vector<std::string>& got, const std::vector<std::string>& expected) {
  if (got.size() != expected.size()) return false;
  for (size_t i = 0; i < got.size(); ++i) {
    const std::string& e = expected[i];
    if (e.ends_with("\n*")) {
      const std::string stem = e.substr(0, e.size() - 1);
      if (!got[i].starts_with(stem) || got[i].size() == stem.size()) return false;
    } else if (got[i] != e) {
      return false;
    }
  }
  return true;
}

// The level at the bin nearest to `frequency` of the spectrum of a block of
// the session's words, from the plain reference transcription of the
// spectrum pipeline: the samples are 200 times the words, the block's last
// word unused. (With one sample the window's weight for it is zero, so the
// earlier contents of the first element do not matter.)
class ReferenceLevels {
 public:
  explicit ReferenceLevels(const std::vector<int32_t>& words) : words_(words) {}
  double At(int32_t sampleCount, double frequency) {
    std::vector<double>& levels = spectra_[sampleCount];
    if (levels.empty()) {
      std::vector<double> re(oracle::kPoints, 0.0), im(oracle::kPoints, 0.0);
      for (int k = 0; k < sampleCount - 1; ++k) re[k] = 200.0 * words_[k];
      double sensitivity = 0;
      oracle::ComputeSpectrum(sampleCount, re.data(), im.data(), sensitivity);
      levels.assign(im.begin(), im.begin() + oracle::kPoints / 2 + 1);
    }
    double bin = traffic_model::Model::RoundHalfEven(frequency / 2.9296875);
    bin = bin < 0 ? 0 : bin > oracle::kPoints / 2 ? oracle::kPoints / 2 : bin;
    return levels[static_cast<size_t>(bin)];
  }

 private:
  std::vector<int32_t> words_;
  std::map<int32_t, std::vector<double>> spectra_;
};

// A fresh directory for the session's saved tables, removed at its end.
class SaveDirectory {
 public:
  SaveDirectory() {
    // A name no other session of this or another test program uses.
    static int made = 0;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
      const std::filesystem::path candidate = std::filesystem::path(::testing::TempDir()) /
          ("session_" + std::to_string(stamp) + "_" + std::to_string(++made));
      std::error_code error;
      if (std::filesystem::create_directory(candidate, error)) path = candidate.string();
    }
  }
  ~SaveDirectory() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One session on a fresh window: start-up, the actions, the close. Every
// check returns the first difference found, empty when there is none.
class Session {
 public:
  explicit Session(const SessionSetup& setup)
      : setup_(setup), references_(Words(setup.wordsKind)) {
    ResetMeasurementState();
    device_.words = Words(setup.wordsKind);
    model_.levelAt = [this](int32_t count, double frequency) {
      return references_.At(count, frequency);
    };
    device_.version = VersionText(setup.versionKind);
    platform_.currentDirectory = setup.directory;
    // The nested loop of an open message box delivers timer ticks.
    platform_.duringMessage = [this] {
      if (messageDepth_ > 0) return;
      ++messageDepth_;
      for (int i = 0; i < ticksDuringMessage_; ++i) window_->Form().Timer1Timer();
      --messageDepth_;
    };
  }

  ~Session() {
    window_.reset();
    ResetMeasurementState();
  }

  std::string Start() {
    Prepare(Action{});
    window_ = OpenWindow(false);
    // Ticks come only from the actions.
    window_->Front().StopTimer();
    window_->Show();
    window_->Idle();  // the first paint
    model_.Show(setup_.directory);
    return Check();
  }

  std::string Do(const Action& a) {
    const auto started = std::chrono::steady_clock::now();
    Prepare(a);
    Perform(a);
    std::string failure = Check();
    ActionTimes& times = Times()[static_cast<int>(a.kind)];
    times.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ++times.count;
    return failure;
  }

  // Time spent per kind of action, for KESVO_RANDOM_PROFILE.
  struct ActionTimes {
    double seconds = 0;
    long count = 0;
  };
  static std::array<ActionTimes, static_cast<int>(Kind::Idle) + 1>& Times() {
    static std::array<ActionTimes, static_cast<int>(Kind::Idle) + 1> times;
    return times;
  }

  std::string Finish() {
    Prepare(Action{});
    window_->CloseBox();
    model_.Close();
    std::string failure = CheckEffects();
    if (failure.empty() && State.AudioANC && window_->WindowShown()) failure = "the window stays open";
    return failure;
  }

 private:
  void Prepare(const Action& a) {
    device_.Clear();
    platform_.sleeps.clear();
    platform_.messages.clear();
    model_.effects.Clear();
    model_.answers.recordBytes = a.recordBytes;
    model_.answers.readbackBytes = a.readbackBytes;
    model_.answers.version = device_.version;
    const int32_t record = a.recordBytes, readback = a.readbackBytes;
    // A sweep's later recordings may get no data.
    const int withData = a.kind == Kind::Sweep ? a.count : INT_MAX;
    device_.rxResult = [record, readback, withData, recordings = 0](int function) mutable {
      if (function == 101) return readback;
      if (function != 201 && function != 202) return 0;
      return recordings++ < withData ? record : 0;
    };
    fileFailure_.clear();
    ticksDuringMessage_ = a.ticksDuringMessage;
  }

  static Control EditOf(int e) {
    static const Control edits[] = {Control::Edit1, Control::Edit2, Control::Edit3, Control::Edit4};
    return edits[e];
  }
  static Control BarOf(int b) {
    static const Control bars[] = {Control::ScrollBar1, Control::ScrollBar2, Control::StartBar, Control::BinBar};
    return bars[b];
  }
  static Control Latch(int channel) { return channel == 1 ? Control::CheckBox1 : Control::CheckBox2; }
  static Control OutputButton(int channel) { return channel == 1 ? Control::Button1 : Control::Button2; }

  void Perform(const Action& a) {
    OperatorDriver& w = *window_;
    const Edit edit = static_cast<Edit>(a.target);
    switch (a.kind) {
      case Kind::TypeAtEnd:
      case Kind::TypeOverAll: {
        w.Focus(EditOf(a.target));
        w.Press(a.kind == Kind::TypeOverAll ? Key::SelectAll : Key::End);
        w.Type(a.text);
        for (size_t i = 0; i < a.text.size(); ++i) {
          model_.TypeChar(edit, a.text[i], a.kind == Kind::TypeOverAll && i == 0);
        }
        break;
      }
      case Kind::Backspace: {
        w.Focus(EditOf(a.target));
        w.Press(Key::End);
        for (int i = 0; i < a.count; ++i) {
          w.Press(Key::Backspace);
          model_.Backspace(edit);
        }
        break;
      }
      case Kind::DeleteAll:
        w.Focus(EditOf(a.target));
        w.Press(Key::SelectAll);
        w.Press(Key::Delete);
        model_.DeleteAll(edit);
        break;
      case Kind::PasteAtEnd:
      case Kind::PasteOverAll: {
        w.SetClipboard(a.text);
        w.Focus(EditOf(a.target));
        w.Press(a.kind == Kind::PasteOverAll ? Key::SelectAll : Key::End);
        w.Press(Key::Paste);
        model_.Paste(edit, a.text, a.kind == Kind::PasteOverAll);
        break;
      }
      case Kind::BarArrow:
        for (int i = 0; i < a.count; ++i) {
          w.Scroll(BarOf(a.target), a.key < 0 ? ScrollStep::LineUp : ScrollStep::LineDown);
          model_.BarStep(static_cast<Bar>(a.target), a.key);
        }
        break;
      case Kind::BarKey: {
        w.Focus(BarOf(a.target));
        const Key key = static_cast<Key>(a.key);
        w.Press(key);
        const Bar bar = static_cast<Bar>(a.target);
        if (key == Key::Up || key == Key::PageUp) model_.BarStep(bar, -1);
        if (key == Key::Down || key == Key::PageDown) model_.BarStep(bar, 1);
        if (key == Key::Home) model_.BarTo(bar, 0);
        if (key == Key::End) model_.BarTo(bar, INT_MAX);
        break;
      }
      case Kind::BarDrag:
        w.DragThumb(BarOf(a.target), a.values);
        for (int p : a.values) model_.BarTo(static_cast<Bar>(a.target), p);
        break;
      case Kind::OutputHold:
        for (size_t i = 0; i < a.values.size(); ++i) {
          const int v = a.values[i];
          if (v > 0) {
            w.PressButton(OutputButton(a.target), MouseButton(v));
            model_.OutputDown(a.target);
          } else {
            w.ReleaseButton(OutputButton(a.target), MouseButton(-v));
            model_.OutputUp(a.target);
          }
          if (i == 0) {
            for (const Action& in : a.inner) Perform(in);
          }
        }
        break;
      case Kind::OutputDoubleClick:
        w.DoubleClickButton(OutputButton(a.target), MouseButton(a.key));
        for (int i = 0; i < 2; ++i) {
          model_.OutputDown(a.target);
          model_.OutputUp(a.target);
        }
        break;
      case Kind::OutputKey:
        w.Focus(OutputButton(a.target));
        w.Press(static_cast<Key>(a.key));
        break;
      case Kind::LatchClick:
        w.Click(Latch(a.target));
        model_.ToggleLatch(a.target);
        break;
      case Kind::LatchSpace:
        w.Focus(Latch(a.target));
        w.Press(Key::Space);
        model_.ToggleLatch(a.target);
        break;
      case Kind::LatchRightClick: PressAndRelease(w, Latch(a.target), Mouse::Right); break;
      case Kind::Preset:
        w.Click(a.target == 1 ? Control::Button5 : Control::Button6);
        model_.Preset(a.target);
        break;
      case Kind::Record:
        w.Click(Control::Button3);
        model_.Record(a.ticksDuringMessage);
        break;
      case Kind::Tick:
        w.Form().Timer1Timer();
        model_.TimerTick(a.ticksDuringMessage);
        break;
      case Kind::RecordContClick:
        w.Click(Control::RecordCont);
        model_.SetRecordContinuously(!model_.RecordContinuously());
        break;
      case Kind::MicClick:
        w.Click(a.target == 1 ? Control::RadioButton1 : Control::RadioButton2);
        model_.ChooseMicrophone(a.target);
        break;
      case Kind::ZoomButton: {
        static const Control buttons[] = {Control::Button8, Control::Button9, Control::Button10, Control::Button11};
        w.Click(buttons[a.target - 8]);
        if (a.target == 8) model_.SpectrumZoomIn();
        if (a.target == 9) model_.SpectrumZoomOut();
        if (a.target == 10) model_.TimeZoomIn();
        if (a.target == 11) model_.TimeZoomOut();
        break;
      }
      case Kind::PlotDrag: {
        const Mouse b = MouseButton(a.values[4]);
        w.ClientPress(a.values[0], a.values[1], b);
        model_.PlotDown(a.values[0], a.values[1]);
        w.ClientRelease(a.values[2], a.values[3], b);
        model_.PlotUp(a.values[2], a.values[3]);
        break;
      }
      case Kind::FftTable:
        w.ChooseMenu(Control::ShowTable1);
        model_.ShowFftTable();
        break;
      case Kind::SweepTable:
        w.ChooseMenu(Control::ShowLastSpectra1);
        model_.ShowSweepTable();
        break;
      case Kind::Ok:
        w.Click(Control::Button7);
        model_.HidePanel();
        break;
      case Kind::Harmonic:
        w.ChooseMenu(Control::Harmonic1);
        model_.DistortionMode(0);
        break;
      case Kind::Total:
        w.ChooseMenu(Control::All1);
        model_.DistortionMode(1);
        break;
      case Kind::DllVersion:
        w.Click(Control::Button12);
        model_.DllVersion(a.ticksDuringMessage);
        break;
      case Kind::Sweep:
        w.ChooseMenu(Control::RunSweep1);
        model_.Sweep(a.count, a.ticksDuringMessage);
        break;
      case Kind::SaveTable: {
        // The button lies on the result panel: only reachable while it shows.
        if (!model_.PanelVisible()) break;
        const std::string path =
            kSavePaths[a.target] ? saveDirectory_.path + "/" + kSavePaths[a.target] : std::string();
        w.Form().SavePathChooser = [path] { return path; };
        w.Click(Control::Button13);
        model_.SaveTable(path, SaveRefused(a.target), a.ticksDuringMessage);
        if (!path.empty() && !SaveRefused(a.target)) CheckSavedFile(path);
        break;
      }
      case Kind::Idle: w.Idle(); break;
    }
  }

  // The file holds the listed table: the multifrequency table byte for byte,
  // the FFT table as its header and 4096 rows.
  void CheckSavedFile(const std::string& path) {
    const std::string saved = ReadWholeFile(path);
    if (model_.ListedTable() == traffic_model::Model::Table::kSweep) {
      if (saved != model_.ListedSweepCsv()) {
        fileFailure_ = "saved multifrequency table " + Quoted(saved) + ", model " +
                       Quoted(model_.ListedSweepCsv());
      }
    } else if (!saved.starts_with("frequency_hz,level_db_spl\n0,") ||
               std::count(saved.begin(), saved.end(), '\n') != 4097) {
      fileFailure_ = "saved FFT table " + Quoted(saved);
    }
  }

  std::string CheckEffects() {
    if (device_.calls != model_.effects.calls) {
      return CallsMismatch("device calls", device_.calls, model_.effects.calls);
    }
    if (!MessagesMatch(platform_.messages, model_.effects.messages)) {
      return CallsMismatch("messages", platform_.messages, model_.effects.messages);
    }
    if (platform_.sleeps != model_.effects.sleeps) {
      std::vector<std::string> got, expected;
      for (int s : platform_.sleeps) got.push_back(std::to_string(s));
      for (int s : model_.effects.sleeps) expected.push_back(std::to_string(s));
      return CallsMismatch("waits", got, expected);
    }
    return std::string();
  }

  // The traffic of the action, then the state against the model and the
  // invariants of the measurement state.
  std::string Check() {
    std::string failure = CheckEffects();
    if (!failure.empty()) return failure;
    OperatorDriver& w = *window_;
    const MeasurementState& s = State;
    for (int e = 0; e < 4; ++e) {
      const std::string text = w.Text(EditOf(e));
      if (text != model_.Text(static_cast<Edit>(e))) {
        return std::string(kEditNames[e]) + " reads " + Quoted(text) + ", model " +
               Quoted(model_.Text(static_cast<Edit>(e)));
      }
    }
    for (int b = 0; b < 4; ++b) {
      if (w.Position(BarOf(b)) != model_.Position(static_cast<Bar>(b))) {
        return Mismatch(kBarNames[b], w.Position(BarOf(b)), model_.Position(static_cast<Bar>(b)));
      }
    }
    for (int c = 1; c <= 2; ++c) {
      const bool out = c == 1 ? s.Out1On : s.Out2On;
      const bool latched = w.Checked(Latch(c));
      if (latched != model_.Latched(c)) {
        return Mismatch(c == 1 ? "CheckBox1" : "CheckBox2", latched, model_.Latched(c));
      }
      if (out != latched) return Mismatch("output flag against its check box", out, latched);
      if (out != model_.OutputOn(c)) return Mismatch("output flag", out, model_.OutputOn(c));
      const bool offShown = w.Shown(c == 1 ? Control::SpeedButton1 : Control::SpeedButton2);
      const bool onShown = w.Shown(c == 1 ? Control::SpeedButton3 : Control::SpeedButton4);
      if (offShown == model_.IndicatorOn(c) || onShown != model_.IndicatorOn(c)) {
        return Mismatch("output indicator on", onShown ? 1 : 0, model_.IndicatorOn(c) ? 1 : 0) +
               " (channel " + std::to_string(c) + ")";
      }
      const int16_t level = c == 1 ? s.Level1 : s.Level2;
      if (level != model_.Level(c)) return Mismatch(c == 1 ? "Level1" : "Level2", level, model_.Level(c));
      const double frequency = c == 1 ? s.Freq1 : s.Freq2;
      if (!(frequency == model_.Frequency(c))) {
        return Mismatch(c == 1 ? "Freq1" : "Freq2", frequency, model_.Frequency(c));
      }
      const int16_t preset = c == 1 ? s.Preset1 : s.Preset2;
      if (preset != model_.PresetIndex(c)) return Mismatch("preset index", preset, model_.PresetIndex(c));
    }
    for (int32_t zoom : {s.SpectrumZoom, s.TimeZoom}) {
      if (zoom < 1 || zoom > 40) return Mismatch("zoom within 1 to 40", zoom, 1);
    }
    if (s.SpectrumZoom != model_.SpectrumZoom()) return Mismatch("SpectrumZoom", s.SpectrumZoom, model_.SpectrumZoom());
    if (s.TimeZoom != model_.TimeZoom()) return Mismatch("TimeZoom", s.TimeZoom, model_.TimeZoom());
    if (s.AnchorBin != model_.AnchorBin()) return Mismatch("AnchorBin", s.AnchorBin, model_.AnchorBin());
    if (s.SampleCount != model_.SampleCount()) return Mismatch("SampleCount", s.SampleCount, model_.SampleCount());
    if (s.SampleCount < INT16_MIN || s.SampleCount > INT16_MAX) return "SampleCount outside 16 bits";
    const double sensitivity = model_.Recorded() ? 2000.0 : 5.0;
    if (s.Sensitivity != sensitivity) return Mismatch("Sensitivity", s.Sensitivity, sensitivity);
    if (w.Shown(Control::Panel3) != model_.PanelVisible()) return Mismatch("result panel shown", w.Shown(Control::Panel3), model_.PanelVisible());
    if (s.DistortionMode != model_.DistortionModeValue()) return Mismatch("DistortionMode", s.DistortionMode, static_cast<int16_t>(model_.DistortionModeValue()));
    const std::string caption = w.Text(Control::DistortionCalculation1);
    const std::string expectedCaption = model_.DistortionModeValue() == 0
                                            ? "&Distortion Calculation: Harmonic (THD)"
                                            : "&Distortion Calculation: Total (TDC)";
    if (caption != expectedCaption) return Mismatch("distortion caption", caption, expectedCaption);
    if (w.Checked(Control::RecordCont) != model_.RecordContinuously()) return Mismatch("Record Continuously", w.Checked(Control::RecordCont), model_.RecordContinuously());
    if (w.Checked(Control::RadioButton1) != (model_.Microphone() == 1)) return Mismatch("Plot Mic1 ticked", w.Checked(Control::RadioButton1), model_.Microphone() == 1);
    if (s.Updating) return "Updating is raised between events";
    if (s.BinWidth != 2.9296875 || s.SampleRate != 24000.0 || s.FftSize != 8192) return "the constants changed";
    if (!fileFailure_.empty()) return fileFailure_;
    if (s.SweepResultCount != model_.StoreCount()) return Mismatch("SweepResultCount", s.SweepResultCount, model_.StoreCount());
    if (s.SweepReferenceLevel != model_.ReferenceLevel()) return Mismatch("SweepReferenceLevel", s.SweepReferenceLevel, model_.ReferenceLevel());
    static_assert(traffic_model::kStoreEntries == kSweepEntries);
    for (int j = 0; j < kSweepEntries; ++j) {
      const traffic_model::StoreEntry& expected = model_.Store()[static_cast<size_t>(j)];
      const SweepEntry& entry = s.SweepResults[j];
      // Bit for bit: the fast spectrum matches the reference exactly.
      if (!(entry.Frequency == expected.frequency) || !(entry.Level == expected.level)) {
        std::ostringstream out;
        out.precision(17);
        out << "multifrequency entry " << j << ": program (" << entry.Frequency << ", " << entry.Level
            << "), model (" << expected.frequency << ", " << expected.level << ")";
        return out.str();
      }
    }
    return std::string();
  }

  SessionSetup setup_;
  ReferenceLevels references_;
  SaveDirectory saveDirectory_;
  std::string fileFailure_;
  FakeDevice device_;
  RecordingPlatform platform_;
  Model model_;
  std::unique_ptr<OperatorDriver> window_;
  int ticksDuringMessage_ = 0;
  int messageDepth_ = 0;
};

struct Failure {
  size_t actions = 0;  // actions run when it showed: 0 at start-up, all at the close
  std::string what;
};

std::optional<Failure> RunSession(const SessionSetup& setup, const std::vector<Action>& actions) {
  Session session(setup);
  std::string failure = session.Start();
  if (!failure.empty()) return Failure{0, "at start-up: " + failure};
  for (size_t i = 0; i < actions.size(); ++i) {
    failure = session.Do(actions[i]);
    if (!failure.empty()) return Failure{i + 1, failure};
  }
  failure = session.Finish();
  if (!failure.empty()) return Failure{actions.size(), "at close: " + failure};
  return std::nullopt;
}

// Delta debugging: drop chunks of actions while the session still fails,
// with ever smaller chunks, down to single actions.
std::vector<Action> Shrink(const SessionSetup& setup, std::vector<Action> actions, int budget) {
  size_t parts = 2;
  while (actions.size() >= 2 && budget > 0) {
    const size_t chunk = (actions.size() + parts - 1) / parts;
    bool reduced = false;
    for (size_t start = 0; start < actions.size() && budget > 0; start += chunk) {
      std::vector<Action> candidate(actions.begin(), actions.begin() + static_cast<long>(start));
      candidate.insert(candidate.end(),
                       actions.begin() + static_cast<long>(std::min(actions.size(), start + chunk)),
                       actions.end());
      --budget;
      if (auto failure = RunSession(setup, candidate)) {
        // Nothing after the failing action matters.
        candidate.resize(std::min(candidate.size(), failure->actions));
        actions = std::move(candidate);
        parts = std::max<size_t>(parts - 1, 2);
        reduced = true;
        break;
      }
    }
    if (!reduced) {
      if (parts >= actions.size()) break;
      parts = std::min(parts * 2, actions.size());
    }
  }
  return actions;
}

long EnvNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

TEST(RandomSessions, ModelAndInvariantsHoldAfterEveryAction) {
  const long totalActions = EnvNumber("KESVO_RANDOM_ACTIONS", 200000);
  const long length = std::max(1L, EnvNumber("KESVO_RANDOM_SESSION_LENGTH", 500));
  const long firstSeed = EnvNumber("KESVO_RANDOM_SEED", 1);
  const long sessions = EnvNumber("KESVO_RANDOM_SESSIONS", (totalActions + length - 1) / length);
  const auto started = std::chrono::steady_clock::now();
  long actionsRun = 0, sessionsRun = 0;
  for (long n = 0; n < sessions; ++n) {
    ++sessionsRun;
    const uint64_t seed = static_cast<uint64_t>(firstSeed + n);
    Random random(seed);
    const SessionSetup setup = RandomSetup(random);
    std::vector<Action> actions;
    for (long i = 0; i < length; ++i) actions.push_back(RandomAction(random));
    std::optional<Failure> failure = RunSession(setup, actions);
    actionsRun += failure ? static_cast<long>(failure->actions) : length;
    if (!failure) continue;

    actions.resize(std::min(actions.size(), failure->actions));
    std::vector<Action> shortest = Shrink(setup, actions, 3000);
    std::optional<Failure> shortestFailure = RunSession(setup, shortest);
    std::ostringstream report;
    report << "session seed " << seed << " fails after action " << failure->actions << " of "
           << length << ": "
           << failure->what << "\nrerun: KESVO_RANDOM_SEED=" << seed
           << " KESVO_RANDOM_SESSIONS=1 KESVO_RANDOM_SESSION_LENGTH=" << length
           << "\nsetup: " << DescribeSetup(setup) << "\nshortest sequence (" << shortest.size()
           << " actions), after start-up:\n";
    for (size_t i = 0; i < shortest.size(); ++i) report << "  " << i + 1 << ". " << Describe(shortest[i]) << "\n";
    report << "then close\nits failure: "
           << (shortestFailure ? shortestFailure->what : std::string("(none: the failure did not repeat)"));
    ADD_FAILURE() << report.str();
    break;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (EnvNumber("KESVO_RANDOM_PROFILE", 0)) {
    for (size_t k = 0; k < Session::Times().size(); ++k) {
      const auto& t = Session::Times()[k];
      if (!t.count) continue;
      static const char* const kNames[] = {
          "TypeAtEnd",  "TypeOverAll", "Backspace",  "DeleteAll",   "PasteAtEnd",      "PasteOverAll",
          "BarArrow",   "BarKey",      "BarDrag",    "OutputHold",  "OutputDoubleClick", "OutputKey",
          "LatchClick",
          "LatchSpace", "LatchRightClick", "Preset", "Record",      "Tick",            "RecordContClick",
          "MicClick",   "ZoomButton",  "PlotDrag",   "FftTable",    "SweepTable",      "Ok",
          "Harmonic",   "Total",       "DllVersion", "Sweep",       "SaveTable",       "Idle"};
      static_assert(std::size(kNames) == static_cast<size_t>(Kind::Idle) + 1);
      std::printf("  %-18s %8ld actions %8.3f s %8.1f us each\n", kNames[k], t.count, t.seconds,
                  1e6 * t.seconds / t.count);
    }
  }
  std::printf("random sessions: %ld actions in %ld session(s) of %ld, seeds %ld to %ld, %.1f s (%.0f actions/s)\n",
              actionsRun, sessionsRun, length, firstSeed, firstSeed + sessionsRun - 1, seconds,
              actionsRun / seconds);
}

}  // namespace
