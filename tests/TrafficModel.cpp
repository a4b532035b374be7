/*
 * Replays operator actions on a copy of the controls' state and appends the expected calls, waits
 * and messages to `effects`, which no method here clears. Text and bar changes go through SetText
 * and SetBar, which run a change handler only when the value really differs; the handlers update
 * frequency or level and end in Transfer, which reports both channels. The flag updating_ keeps an
 * edit and its scroll bar from triggering each other endlessly. Recordings, timer ticks and
 * message boxes can nest, which recording_ and messageDepth_ keep in bounds. The caller sets
 * `answers` before an action, since the methods read it while they run.
 */
#include "tests/TrafficModel.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "tests/TrafficText.h"

namespace traffic_model {

namespace {

#if defined(_WIN32)
constexpr const char* kCalibrationName = "\\Sample020_CalibrationModule.OUT";
#else
constexpr const char* kCalibrationName = "/Sample020_CalibrationModule.OUT";
#endif
constexpr int kPathLimit = 255;
constexpr int kVersionLimit = 255;
constexpr int kReadbackCapacity = 10000;  // words the program's buffer holds
constexpr int kLargestBlock = 8192;       // words a recording keeps
constexpr int kLevelCap = 90;
// Both Preset and Sweep step through these texts. They are typed into the edit as they stand, so
// an edit already showing the same text causes no traffic.
const char* const kPresets[11] = {"250",  "500",  "750",  "1000", "1500", "2000",
                                  "3000", "4000", "6000", "8000", "10000"};

// The C library's reading of a decimal text in the "C" locale, whatever
// locale the application object has switched to.
double CLocaleValue(const std::string& text) {
#if defined(_WIN32)
  static _locale_t c = _create_locale(LC_ALL, "C");
  return text.empty() ? 0.0 : _strtod_l(text.c_str(), nullptr, c);
#else
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return text.empty() ? 0.0 : strtod_l(text.c_str(), nullptr, c);
#endif
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Gives -1 for a character that is no digit in this base: 'a' is 10 in base 16, but fails the v <
// base test in base 10.
int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v < base ? v : -1;
}

std::string Hex(const unsigned char* bytes, int count) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += ' ';
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

// Least significant byte first: 1000 is 0x3E8 and gives "E8 03 00 00".
std::string LittleEndian(uint32_t value) {
  unsigned char bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  return Hex(bytes, 4);
}

}  // namespace

// Leading spaces, a sign, digits with at most one point (at least one digit
// in all), then optionally E or e, a sign and at least one digit; nothing
// else. A broken text reads as the whole number of the mantissa's digits up
// to the first character that does not fit, the point left out.
RealReading ReadReal(std::string_view text) {
  size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  const size_t start = i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::string digits;
  bool point = false;
  for (; i < n; ++i) {
    if (IsDigit(text[i])) {
      digits += text[i];
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  bool ok = !digits.empty();
  if (ok && i < n && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
    size_t firstDigit = j;
    while (j < n && IsDigit(text[j])) ++j;
    // An exponent without digits leaves i on the E, so "1e" is broken and reads as 1 from the
    // digits gathered before it.
    if (j > firstDigit) {
      i = j;
    } else {
      ok = false;
    }
  }
  ok = ok && i == n;
  RealReading reading;
  reading.ok = ok;
  // The C library sees only text that already passed the grammar above, so its wider syntax, such
  // as hexadecimal or "inf", cannot get in. A broken text loses its sign as well as its point:
  // "-12.5x" reads as 125.
  reading.value = ok ? CLocaleValue(std::string(text.substr(start))) : CLocaleValue(digits);
  return reading;
}

// Leading spaces, a sign, then decimal digits or hexadecimal digits after
// "$", "x", "X", "0x" or "0X". A text that ends in the number gives its
// signed value, one that does not the magnitude of the digits before the
// first stranger; in both cases the low 16 bits, as a signed number.
int16_t ReadInteger(std::string_view text) {
  size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    i += 1;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  uint32_t low = 0;  // the value modulo 65536
  for (; i < n; ++i) {
    int d = DigitValue(text[i], base);
    if (d < 0) break;
    // Reducing at every digit keeps a text of any length from overflowing: "70000" ends as 4464.
    low = (low * static_cast<uint32_t>(base) + static_cast<uint32_t>(d)) & 0xFFFF;
  }
  const bool complete = i == n;
  // The sign counts only for a complete text: "-5" gives 65531, which becomes -5 below, while
  // "-5x" gives 5.
  if (complete && negative) low = (0x10000 - low) & 0xFFFF;
  return static_cast<int16_t>(low >= 0x8000 ? static_cast<int32_t>(low) - 0x10000
                                            : static_cast<int32_t>(low));
}

// Works from the floor, so it does not depend on the current rounding mode: 2.5 gives 2, 3.5 gives
// 4 and -0.5 gives 0.
double Model::RoundHalfEven(double x) {
  double lower = std::floor(x);
  double fraction = x - lower;
  if (fraction > 0.5) return lower + 1;
  if (fraction < 0.5) return lower;
  return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

int32_t Model::ZoomIn(int32_t zoom) { return zoom * 2 > 40 ? 40 : zoom * 2; }

// Repeated from 40 this gives 20, 10, 5, 2, 1 and then stays at 1, because half of 5 rounds to the
// even 2. BinUnder divides by the zoom, so it must not reach 0.
int32_t Model::ZoomOut(int32_t zoom) {
  double half = RoundHalfEven(zoom / 2.0);
  return half < 1 ? 1 : static_cast<int32_t>(half);
}

// Level 90 is amplitude 1 and 70 is 0.1; higher levels are capped at 1. There is no lower cap, so
// a very low level can underflow to the same zero bytes as an output that is off.
std::string Model::AmplitudeBytes(int level, bool on) {
  float amplitude = 0.0f;
  if (on) {
    int capped = level > kLevelCap ? kLevelCap : level;
    amplitude = static_cast<float>(powl(10.0L, (capped - kLevelCap) / 20.0L));
  }
  unsigned char bytes[4];
  std::memcpy(bytes, &amplitude, 4);  // little-endian machine
  return Hex(bytes, 4);
}

int Model::BarMaximum(Bar bar) {
  switch (bar) {
    case kScrollBar1:
    case kScrollBar2: return 100;
    case kStartBar: return 4090;
    default: return 4096;
  }
}

void Model::Show(const std::string& currentDirectory) {
  std::string path = currentDirectory + kCalibrationName;
  // The limit applies to directory and file name together, so a long directory cuts into the name.
  if (path.size() > static_cast<size_t>(kPathLimit)) path.resize(kPathLimit);
  effects.calls.push_back("Initialize " + std::to_string(path.size()) + " " + path);
  // With the handlers held off, the four starting texts cause no calls of their own and the single
  // Transfer below reports the state. That is also why frequency_ and level_ are set by hand.
  updating_ = true;
  frequency_ = {1000.0, 1000.0};
  level_ = {0, 0};
  SetText(kEdit2, "0");
  SetText(kEdit4, "0");
  SetText(kEdit1, "1000");
  SetText(kEdit3, "1000");
  updating_ = false;
  effects.sleeps.push_back(100);
  Transfer();
}

void Model::Close() {
  // The latches go off before the device closes; a channel that is not latched adds no transfer.
  SetLatch(1, false);
  SetLatch(2, false);
  effects.sleeps.push_back(100);
  effects.calls.push_back("Close");
}

void Model::TypeChar(Edit edit, char c, bool overAll) {
  std::string text = overAll ? std::string() : text_[edit];
  // In a full edit the character is dropped, and SetText then sees no difference and does nothing.
  if (text.size() < static_cast<size_t>(kMaxEditLength)) text += c;
  SetText(edit, std::move(text));
}

void Model::Backspace(Edit edit) {
  if (text_[edit].empty()) return;
  SetText(edit, text_[edit].substr(0, text_[edit].size() - 1));
}

void Model::DeleteAll(Edit edit) { SetText(edit, std::string()); }

void Model::Paste(Edit edit, std::string_view pasted, bool overAll) {
  std::string text = overAll ? std::string() : text_[edit];
  // Cannot wrap below zero, because typing and pasting both keep the text within kMaxEditLength.
  size_t room = static_cast<size_t>(kMaxEditLength) - text.size();
  text += pasted.substr(0, room);
  SetText(edit, std::move(text));
}

void Model::SetText(Edit edit, std::string text) {
  if (text == text_[edit]) return;
  text_[edit] = std::move(text);
  EditChanged(edit);
}

// A frequency edit sends its command and then a transfer; a level edit moves its scroll bar and
// then transfers.
void Model::EditChanged(Edit edit) {
  if (updating_) return;
  if (edit == kEdit1 || edit == kEdit3) {
    const int channel = edit == kEdit1 ? 1 : 2;
    RealReading reading = ReadReal(text_[edit]);
    frequency_[channel - 1] = reading.value;
    // The value is stored before this test, so "200" changes frequency_ although no call is made.
    // A broken text is likewise stored but not sent.
    if (!reading.ok || !(reading.value >= 250.0)) return;
    const double hertz = RoundHalfEven(reading.value);
    if (!(hertz < 4294967296.0)) return;  // does not fit the 4-byte payload
    const std::vector<std::string> command =
        traffic::Frequency(channel == 1 ? 111 : 112, LittleEndian(static_cast<uint32_t>(hertz)).c_str());
    effects.calls.insert(effects.calls.end(), command.begin(), command.end());
    Transfer();
  } else {
    const int channel = edit == kEdit2 ? 1 : 2;
    level_[channel - 1] = ReadInteger(text_[edit]);
    updating_ = true;
    // The bar clamps but the level does not: level -20 asks for position 120 and gets 100. With
    // updating_ set, BarChanged does not write that clamped value back over the operator's text.
    SetBar(channel == 1 ? kScrollBar1 : kScrollBar2, 100 - level_[channel - 1]);
    updating_ = false;
    Transfer();
  }
}

void Model::BarStep(Bar bar, int delta) { SetBar(bar, position_[bar] + delta); }

void Model::BarTo(Bar bar, int position) { SetBar(bar, position); }

void Model::SetBar(Bar bar, int position) {
  if (position < 0) position = 0;
  if (position > BarMaximum(bar)) position = BarMaximum(bar);
  // Compared after clamping, so a step beyond the end of the bar has no effect.
  if (position == position_[bar]) return;
  position_[bar] = position;
  BarChanged(bar);
}

void Model::BarChanged(Bar bar) {
  if (bar != kScrollBar1 && bar != kScrollBar2) return;  // a repaint only
  if (updating_) return;
  // Dragging to 30 writes "70"; EditChanged then stores level 70 and asks for position 30 again,
  // which SetBar ignores, so the round ends there.
  SetText(bar == kScrollBar1 ? kEdit2 : kEdit4, std::to_string(100 - position_[bar]));
}

// The output follows the latch, and one transfer is made per real change.
void Model::SetLatch(int channel, bool on) {
  if (latched_[channel - 1] == on) return;
  latched_[channel - 1] = on;
  outputOn_[channel - 1] = on;
  Transfer();
}

// From an unlatched state this makes two transfers, one in SetLatch and one here; if already
// latched, only the second.
void Model::OutputDown(int channel) {
  outputOn_[channel - 1] = true;
  SetLatch(channel, true);
  Transfer();
  // Must follow Transfer, which derives the indicator from the amplitude bytes and would leave it
  // off for a level so low that they are all zero.
  indicatorOn_[channel - 1] = true;
}

// Releasing the button also clears a latch that was set before the press, with two transfers in
// that case and one otherwise.
void Model::OutputUp(int channel) {
  outputOn_[channel - 1] = false;
  SetLatch(channel, false);
  Transfer();
  indicatorOn_[channel - 1] = false;
}

void Model::ToggleLatch(int channel) { SetLatch(channel, !latched_[channel - 1]); }

void Model::Preset(int channel) {
  int16_t& index = preset_[channel - 1];
  index = static_cast<int16_t>(index + 1);
  // The index counts from 1, and 0 means not used yet: the first press gives "250", the eleventh
  // "10000" and the twelfth "250" again.
  if (index > 11 || index < 1) index = 1;
  SetText(channel == 1 ? kEdit1 : kEdit3, kPresets[index - 1]);
}

void Model::Transfer() {
  const std::string a1 = AmplitudeBytes(level_[0], outputOn_[0]);
  const std::string a2 = AmplitudeBytes(level_[1], outputOn_[1]);
  indicatorOn_[0] = a1 != traffic::kOff;
  indicatorOn_[1] = a2 != traffic::kOff;
  const std::vector<std::string> transfer = traffic::Transfer(a1.c_str(), a2.c_str());
  effects.calls.insert(effects.calls.end(), transfer.begin(), transfer.end());
  // 8 bytes give "Get 2", while 2 bytes round from 0.5 to 0 words and fetch nothing.
  const double words = RoundHalfEven(answers.readbackBytes / 4.0);
  if (words > 0) {
    const int fetched = words > kReadbackCapacity ? kReadbackCapacity : static_cast<int>(words);
    effects.calls.push_back("Get " + std::to_string(fetched));
  }
}

void Model::Message(const std::string& text, int ticksDuringMessage) {
  effects.messages.push_back(text);
  // Only the outermost message box's loop is given ticks.
  if (messageDepth_ > 0) return;
  ++messageDepth_;
  // Passing 0 means that a recording started by such a tick gets no ticks for its own message.
  for (int i = 0; i < ticksDuringMessage; ++i) Tick(0);
  --messageDepth_;
}

// Takes one recording, from call to fetched samples. recording_ stays set while the error message
// is open, so ticks arriving then cannot start a second recording inside this one.
void Model::Record(int ticksDuringMessage) {
  const int function = microphone_ == 1 ? 201 : 202;
  recording_ = true;
  effects.calls.push_back("Tx " + std::to_string(function) + " 0");
  effects.sleeps.push_back(50);
  effects.calls.push_back("Rx " + std::to_string(function));
  int32_t words = 0;
  // A negative answer counts as no data and ends in the message, as do 0 to 2 bytes, which round
  // to 0 words. The usual 32000 bytes give 8000 words.
  if (answers.recordBytes >= 0) {
    double rounded = RoundHalfEven(answers.recordBytes / 4.0);
    words = rounded > kLargestBlock ? kLargestBlock : static_cast<int32_t>(rounded);
  }
  sampleCount_ = words;
  if (words == 0) {
    Message("Error Reading Data...", ticksDuringMessage);
  } else {
    effects.calls.push_back("Get " + std::to_string(words));
    recorded_ = true;
  }
  recording_ = false;
}

void Model::Tick(int ticksDuringMessage) {
  if (recordContinuously_ && !recording_) Record(ticksDuringMessage);
}

void Model::TimerTick(int ticksDuringMessage) { Tick(ticksDuringMessage); }

void Model::DllVersion(int ticksDuringMessage) {
  effects.calls.push_back("DLLVer");
  std::string text;
  // Reads at most 255 characters, so a longer text is cut; a null version still shows an empty
  // message.
  if (answers.version) text.assign(answers.version, strnlen(answers.version, kVersionLimit));
  Message(text, ticksDuringMessage);
}

// Pixel 15 shows the first bin of the view. At zoom 1 a pixel spans 10 bins, so x = 25 is 100 bins
// beyond the start; at zoom 10 it is 10 bins.
int32_t Model::BinUnder(int x) const {
  return static_cast<int32_t>(
      RoundHalfEven((x - 15) * 10.0 / spectrumZoom_ + position_[kStartBar]));
}

void Model::PlotDown(int x, int y) {
  if (!(10 < x && x < 450 && 50 < y && y < 170)) return;
  // The anchor keeps the unclamped bin, which can be negative left of pixel 15; only the bar is
  // clamped.
  anchorBin_ = BinUnder(x);
  SetBar(kBinBar, anchorBin_);
}

void Model::PlotUp(int x, int y) {
  if (!(10 < x && x < 450 && 50 < y && y < 170)) return;
  // Must be read before the bars and the zoom change, since BinUnder depends on both.
  const int32_t bin = BinUnder(x);
  // A drag to the right by more than 10 bins zooms in: from 100 to 200 the bin bar goes to 150 and
  // the view starts at 100. The same distance to the left zooms out, and anything shorter changes
  // nothing.
  if (static_cast<int64_t>(anchorBin_) + 10 < bin) {
    SetBar(kBinBar, static_cast<int>(RoundHalfEven((bin - anchorBin_) / 2.0)) + anchorBin_);
    SetBar(kStartBar, anchorBin_);
    spectrumZoom_ = spectrumZoom_ < 10 ? 10 : ZoomIn(spectrumZoom_);
  } else if (static_cast<int64_t>(anchorBin_) - 10 > bin) {
    SetBar(kBinBar, bin);
    spectrumZoom_ = ZoomOut(spectrumZoom_);
  }
}

void Model::ShowFftTable() {
  panelVisible_ = true;
  listedTable_ = Table::kFft;
}

void Model::ShowSweepTable() {
  panelVisible_ = true;
  listedTable_ = Table::kSweep;
  // The text is fixed when the table is listed, so later changes to the store do not alter it.
  listedSweepCsv_ = SweepCsv();
}

// The table lists entries 0 to the count, stopping before an entry whose
// frequency is -1; numbers in their shortest exact text, "-0" as "0".
std::string Model::SweepCsv() const {
  auto number = [](std::string& out, double value) {
    // Negative zero compares equal to 0, so this assignment removes its sign.
    if (value == 0) value = 0;
    char text[32];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
  };
  std::string csv = "frequency_hz,level_db_spl,difference_db\n";
  // A count of -1 lists the header alone, while the untouched store has count 0 and lists one row
  // of zeros.
  for (int j = 0; j <= storeCount_ && j < kStoreEntries && store_[j].frequency != -1; ++j) {
    number(csv, store_[j].frequency);
    csv += ',';
    number(csv, store_[j].level);
    csv += ',';
    number(csv, referenceLevel_ - store_[j].level);
    csv += '\n';
  }
  return csv;
}

// Writes the end marker behind the last entry; EndStore(-1) empties the table. `last` must stay
// below kStoreEntries - 1 for the marker to fit.
void Model::EndStore(int last) {
  store_[last + 1] = StoreEntry{-1, 0};
  storeCount_ = last;
}

void Model::Sweep(int recordingsWithData, int ticksDuringMessage) {
  // Channel 2 only when it alone is latched.
  const int channel = latched_[1] && !latched_[0] ? 2 : 1;
  const Edit edit = channel == 1 ? kEdit1 : kEdit3;
  // Text, latch and answer size are overwritten by the loop and put back after it.
  const std::string text = text_[edit];
  const bool latched = latched_[channel - 1];
  const int32_t bytes = answers.recordBytes;
  referenceLevel_ = 0;
  EndStore(-1);
  for (int j = 0; j < 11; ++j) {
    SetText(edit, kPresets[j]);
    SetLatch(channel, true);
    answers.recordBytes = j < recordingsWithData ? bytes : 0;
    Record(ticksDuringMessage);
    // The entries stored so far remain, each already followed by its end marker.
    if (sampleCount_ == 0) break;
    const double frequency = CLocaleValue(kPresets[j]);
    const double level = levelAt ? levelAt(sampleCount_, frequency) : 0;
    store_[j] = StoreEntry{frequency, level};
    EndStore(j);
    // Reached at the fourth preset; a sweep that ends earlier keeps reference 0, so its
    // differences are the negated levels.
    if (frequency == 1000) {
      const double whole = RoundHalfEven(level);
      referenceLevel_ = static_cast<int16_t>(whole > 32767 ? 32767 : whole < -32768 ? -32768 : whole);
    }
  }
  answers.recordBytes = bytes;
  // Restoring goes through the normal handlers and so adds its own calls. The text comes back
  // before the latch, so its transfer still reports the output as on.
  SetText(edit, text);
  SetLatch(channel, latched);
  ShowSweepTable();
}

void Model::SaveTable(const std::string& path, bool refused, int ticksDuringMessage) {
  // Only a refused path with a listed, visible table leaves a trace here; a successful save adds
  // no effects.
  if (!panelVisible_ || listedTable_ == Table::kNone || path.empty()) return;
  if (refused) Message("Error Writing File...\n" + path + "\n*", ticksDuringMessage);
}

}  // namespace traffic_model
