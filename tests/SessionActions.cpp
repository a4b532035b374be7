#include "tests/SessionActions.h"

#include <climits>
#include <cmath>
#include <iterator>
#include <random>
#include <sstream>

namespace session {

const char* const kSavePaths[kSavePathCount] = {"fft.csv", "table.csv", "missing/t.csv",
                                                 "fft.csv/t.csv", "", nullptr};
bool SaveRefused(int target) { return target >= 2 && target <= 4; }

const char* const kEditNames[4] = {"Edit1", "Edit2", "Edit3", "Edit4"};
const char* const kBarNames[4] = {"ScrollBar1", "ScrollBar2", "StartBar", "BinBar"};

Control EditOf(int edit) {
  static const Control edits[] = {Control::Edit1, Control::Edit2, Control::Edit3, Control::Edit4};
  return edits[edit];
}
Control BarOf(int bar) {
  static const Control bars[] = {Control::ScrollBar1, Control::ScrollBar2, Control::StartBar,
                                 Control::BinBar};
  return bars[bar];
}
Control Latch(int channel) { return channel == 1 ? Control::CheckBox1 : Control::CheckBox2; }
Control OutputButton(int channel) { return channel == 1 ? Control::Button1 : Control::Button2; }
Mouse MouseButton(int b) { return b == 1 ? Mouse::Left : b == 2 ? Mouse::Right : Mouse::Middle; }

namespace {

const char* ButtonName(int b) { return b == 1 ? "left" : b == 2 ? "right" : "middle"; }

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

const char* const kVersionNames[] = {"a short text", "null", "empty", "255 bytes", "256 bytes",
                                     "100000 bytes"};
const char* const kWordsNames[] = {"a sine", "all INT32_MIN", "all INT32_MAX",
                                   "alternating INT32_MIN/INT32_MAX", "random", "all 0"};

}  // namespace

std::string Quoted(const std::string& text) {
  if (text.size() <= 80) return "\"" + text + "\"";
  return "\"" + text.substr(0, 40) + "...\" (" + std::to_string(text.size()) + " characters)";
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

const char* KindName(Kind kind) {
  static const char* const kNames[] = {
      "TypeAtEnd",  "TypeOverAll", "Backspace",  "DeleteAll",   "PasteAtEnd",      "PasteOverAll",
      "BarArrow",   "BarKey",      "BarDrag",    "OutputHold",  "OutputDoubleClick", "OutputKey",
      "LatchClick",
      "LatchSpace", "LatchRightClick", "Preset", "Record",      "Tick",            "RecordContClick",
      "MicClick",   "ZoomButton",  "PlotDrag",   "FftTable",    "SweepTable",      "Ok",
      "Harmonic",   "Total",       "DllVersion", "Sweep",       "SaveTable",       "Idle"};
  static_assert(std::size(kNames) == static_cast<size_t>(Kind::Idle) + 1);
  return kNames[static_cast<size_t>(kind)];
}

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

}  // namespace session
