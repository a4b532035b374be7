// An independent model of the program as the operator and the module see it:
// the controls' state, the measurement values the handlers keep, and the
// exact device calls, waits and message texts each operator action causes.
// It is written from the traffic rules and reads no code of the program: it
// has its own text readers, rounding, amplitude bytes and zoom arithmetic.
// Calls are written in FakeDevice's format ("Put 00 00 80 3F", "Tx 101 8",
// "Rx 101", "Get 2", "DLLVer", "Initialize <n> <path>", "Close").
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace traffic_model {

// Readings of the two text rules, written from the rules.
struct RealReading {
  bool ok = false;
  double value = 0;
};
RealReading ReadReal(std::string_view text);
int16_t ReadInteger(std::string_view text);

// The edits, scroll bars and channels as the model names them.
enum Edit { kEdit1 = 0, kEdit2, kEdit3, kEdit4, kEditCount };
enum Bar { kScrollBar1 = 0, kScrollBar2, kStartBar, kBinBar, kBarCount };

// What the device answers during one operator action: the byte count of a
// recording (201, 202) and of the amplitudes' read-back (101), and the
// version text (null allowed).
struct DeviceAnswers {
  int32_t recordBytes = 32000;
  int32_t readbackBytes = 8;
  const char* version = "";
};

// One entry of the multifrequency store: frequency in Hz (-1 ends the
// table) and level in dB SPL.
struct StoreEntry {
  double frequency = 0;
  double level = 0;
  bool operator==(const StoreEntry&) const = default;
};
constexpr int kStoreEntries = 301;

// What one operator action is expected to cause. A message that ends in
// "\n*" stands for that text followed by any non-empty reason the system
// gives.
struct Effects {
  std::vector<std::string> calls;
  std::vector<std::string> messages;
  std::vector<int> sleeps;
  void Clear() {
    calls.clear();
    messages.clear();
    sleeps.clear();
  }
};

class Model {
 public:
  static constexpr int kMaxEditLength = 32767;  // the edit boxes' capacity

  DeviceAnswers answers;
  Effects effects;

  // The window is shown with this current directory.
  void Show(const std::string& currentDirectory);
  // The window is closed.
  void Close();

  // Edits: the operator types one character at the end (or over the whole
  // text when `overAll`), deletes the last character, deletes everything,
  // or pastes a text at the end or over the whole text.
  void TypeChar(Edit edit, char c, bool overAll);
  void Backspace(Edit edit);
  void DeleteAll(Edit edit);
  void Paste(Edit edit, std::string_view text, bool overAll);

  // Scroll bars: one step (arrow click, click beside the thumb, a key) or a
  // new position while the thumb is dragged (clamped to the bar's range).
  void BarStep(Bar bar, int delta);
  void BarTo(Bar bar, int position);

  // "Output" buttons: a mouse button goes down / comes up (channel 1 or 2).
  void OutputDown(int channel);
  void OutputUp(int channel);
  // The latch box changes state (a click or Space); a click that does not
  // toggle it is no action at all.
  void ToggleLatch(int channel);
  // "fn".
  void Preset(int channel);

  // "Record", a timer tick, and "DLL Version". While a message box of the
  // action is open, `ticksDuringMessage` timer ticks arrive (its nested
  // event loop).
  void Record(int ticksDuringMessage);
  void TimerTick(int ticksDuringMessage);
  void DllVersion(int ticksDuringMessage);
  void SetRecordContinuously(bool on) { recordContinuously_ = on; }
  void ChooseMicrophone(int microphone) { microphone_ = microphone; }

  // Zoom buttons, the spectrum plot's mouse, the menus, "OK".
  void SpectrumZoomIn() { spectrumZoom_ = ZoomIn(spectrumZoom_); }
  void SpectrumZoomOut() { spectrumZoom_ = ZoomOut(spectrumZoom_); }
  void TimeZoomIn() { timeZoom_ = ZoomIn(timeZoom_); }
  void TimeZoomOut() { timeZoom_ = ZoomOut(timeZoom_); }
  void PlotDown(int x, int y);
  void PlotUp(int x, int y);
  void ShowFftTable();
  void ShowSweepTable();
  void HidePanel() { panelVisible_ = false; }
  void DistortionMode(int mode) { distortionMode_ = mode; }

  // "Run Multifrequency Sweep": the first `recordingsWithData` recordings
  // of the sweep are answered with answers.recordBytes, later ones with 0
  // bytes (no data). The levels come from `levelAt`.
  void Sweep(int recordingsWithData, int ticksDuringMessage);
  // The level the spectrum of a recording of `sampleCount` samples shows at
  // `frequency`: an independent reference supplied by the test.
  std::function<double(int32_t sampleCount, double frequency)> levelAt;

  // "Save Table..." on the shown result panel, the dialog answering `path`
  // (empty: cancelled); `refused` tells whether the file system refuses that
  // path.
  void SaveTable(const std::string& path, bool refused, int ticksDuringMessage);

  // The model's idea of the state.
  const std::string& Text(Edit edit) const { return text_[edit]; }
  int Position(Bar bar) const { return position_[bar]; }
  bool Latched(int channel) const { return latched_[channel - 1]; }
  bool OutputOn(int channel) const { return outputOn_[channel - 1]; }
  bool IndicatorOn(int channel) const { return indicatorOn_[channel - 1]; }
  int16_t Level(int channel) const { return level_[channel - 1]; }
  double Frequency(int channel) const { return frequency_[channel - 1]; }
  int16_t PresetIndex(int channel) const { return preset_[channel - 1]; }
  int32_t SpectrumZoom() const { return spectrumZoom_; }
  int32_t TimeZoom() const { return timeZoom_; }
  int32_t AnchorBin() const { return anchorBin_; }
  int32_t SampleCount() const { return sampleCount_; }
  bool Recorded() const { return recorded_; }
  bool PanelVisible() const { return panelVisible_; }
  int DistortionModeValue() const { return distortionMode_; }
  bool RecordContinuously() const { return recordContinuously_; }
  int Microphone() const { return microphone_; }
  const std::array<StoreEntry, kStoreEntries>& Store() const { return store_; }
  int32_t StoreCount() const { return storeCount_; }
  int16_t ReferenceLevel() const { return referenceLevel_; }
  // What the last listed table saves to a file: the multifrequency table's
  // exact CSV text, or for the FFT table (levels the model does not know)
  // its header row alone; empty before any table was listed.
  enum class Table { kNone, kFft, kSweep };
  Table ListedTable() const { return listedTable_; }
  const std::string& ListedSweepCsv() const { return listedSweepCsv_; }

  // Amplitude bytes of one channel ("00 00 80 3F"), and the rounding the
  // rules use (halves to even).
  static std::string AmplitudeBytes(int level, bool on);
  static double RoundHalfEven(double x);
  static int32_t ZoomIn(int32_t zoom);
  static int32_t ZoomOut(int32_t zoom);

 private:
  static int BarMaximum(Bar bar);
  void SetText(Edit edit, std::string text);  // runs the change handler if it differs
  void EditChanged(Edit edit);
  void SetBar(Bar bar, int position);          // clamps; runs the handler if it moves
  void BarChanged(Bar bar);
  void SetLatch(int channel, bool on);
  void Transfer();
  void Message(const std::string& text, int ticksDuringMessage);
  void Tick(int ticksDuringMessage);
  int32_t BinUnder(int x) const;
  void EndStore(int last);
  std::string SweepCsv() const;

  std::array<std::string, kEditCount> text_{};
  std::array<int, kBarCount> position_{};
  std::array<bool, 2> latched_{}, outputOn_{}, indicatorOn_{};
  std::array<int16_t, 2> level_{}, preset_{};
  std::array<double, 2> frequency_{};
  bool updating_ = false;
  bool recordContinuously_ = false;
  int microphone_ = 1;
  int32_t spectrumZoom_ = 1, timeZoom_ = 1, anchorBin_ = 0, sampleCount_ = 0;
  bool recorded_ = false;
  bool panelVisible_ = false;
  int distortionMode_ = 0;
  bool recording_ = false;
  int messageDepth_ = 0;
  std::array<StoreEntry, kStoreEntries> store_{};
  int32_t storeCount_ = 0;
  int16_t referenceLevel_ = 0;
  Table listedTable_ = Table::kNone;
  std::string listedSweepCsv_;
};

}  // namespace traffic_model
