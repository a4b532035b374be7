// "Run Multifrequency Sweep" through the real window: the device traffic of
// every step on a FakeDevice with scripted blocks, the store it leaves (also
// after a failed recording), the restored channel, the table; and a sweep of
// the simulated module against the levels its settings promise.
#include <gtest/gtest.h>

#include <QEvent>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "core/MeasurementState.h"
#include "device/DeviceLibrary.h"
#include "dsp/Analysis.h"
#include "tests/FakeDevice.h"
#include "tests/OperatorDriver.h"
#include "tests/QtOperatorDriver.h"
#include "tests/PlotSupport.h"
#include "tests/ModuleWindowTest.h"
#include "tests/TrafficText.h"
#include "testing/RecordingPlatform.h"

namespace {

using namespace plot_test;
using traffic::Calls;

// The presets in sweep order.
const double kFrequencies[11] = {250, 500, 750, 1000, 1500, 2000, 3000, 4000, 6000, 8000, 10000};
constexpr double kBinWidth = 24000.0 / 8192;
constexpr int kBlockWords = 8000;

using traffic::kFull;
using traffic::kOff;

std::string LittleEndian32(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02X %02X %02X %02X", value & 0xFF, (value >> 8) & 0xFF,
                (value >> 16) & 0xFF, value >> 24);
  return text;
}

void Append(Calls& calls, const Calls& part) { calls.insert(calls.end(), part.begin(), part.end()); }

void AddFrequency(Calls& calls, int function, double hz) {
  Append(calls, traffic::Frequency(function, LittleEndian32(static_cast<uint32_t>(hz)).c_str()));
}

void AddTransfer(Calls& calls, const char* channel1, const char* channel2) {
  Append(calls, traffic::Transfer(channel1, channel2));
}

void AddRecording(Calls& calls, int function) {
  calls.push_back("Tx " + std::to_string(function) + " 0");
  calls.push_back("Rx " + std::to_string(function));
  calls.push_back("Get " + std::to_string(kBlockWords));
}

// A block of one tone at `hz` with word amplitude `amplitude`.
std::vector<int32_t> ToneBlock(double hz, double amplitude) {
  std::vector<int32_t> words(kBlockWords);
  for (int k = 0; k < kBlockWords; ++k) {
    words[k] = static_cast<int32_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * k / 24000.0)));
  }
  return words;
}

// Level in dB SPL that a tone of word amplitude `amplitude` reads on a bin
// centre, computed directly: samples 200 x word (the block's last word
// unused), the bin holds amplitude/2 times the sum of the raised-cosine
// weights (1 - cos(2 pi (i - 1) / n)) / 2 over the stored words, divided by
// 8192; then the calibration factors and +6 dB. The sweep stores tone levels,
// which read this wherever the tone falls between bins.
double BinCentreLevel(double amplitude) {
  long double weights = 0;
  for (int i = 0; i + 1 < kBlockWords; ++i) weights += (1 - std::cos(2 * M_PIl * (i - 1.0L) / kBlockWords)) / 2;
  const long double magnitude = 200.0L * amplitude / 2 * weights / 8192;
  return static_cast<double>(20 * std::log10(magnitude * 1.414L * 1.5L / 4295000 / 2000 / 0.00002L) + 6);
}

int StimulusBin(double hz) { return static_cast<int>(std::nearbyint(hz / kBinWidth)); }

// The window, worked through the Qt operator driver, on a FakeDevice whose
// recordings deliver scripted blocks: step j gets a tone at the step's
// frequency whose amplitude falls with j, so every entry has its own level.
// Both levels are pasted in as 90 dB.
class SweepOnFakeDevice : public OperatorFixture {
 protected:
  void SetUp() override {
    OperatorFixture::SetUp();
    PasteOver(*driver, Control::Edit2, "90");
    PasteOver(*driver, Control::Edit4, "90");
    device.rxResult = [this](int function) {
      if (function != 201 && function != 202) return 0;
      const int step = recordings++;
      if (step == failingStep || step >= 11) return 0;
      device.words = ToneBlock(kFrequencies[step], Amplitude(step));
      return 4 * kBlockWords;
    };
  }

  static double Amplitude(int step) { return 3.0e7 / (step + 1.5); }
  static double ExpectedLevel(int step) { return BinCentreLevel(Amplitude(step)); }

  // An earlier sweep's results, longer than any sweep, that must not show.
  static void FillStoreWithOldResults() {
    for (int j = 0; j < 20; ++j) State.SweepResults[j] = SweepEntry{123.0 + j, 45.0};
    State.SweepResultCount = 19;
    State.SweepReferenceLevel = 77;
  }

  std::vector<std::string> ListLines() { return driver->ListItems(Control::ListBox1); }
  // A box ticked or cleared by a click, unless it already shows `checked`.
  void SetBox(Control box, bool checked) {
    if (driver->Checked(box) != checked) driver->Click(box);
  }

  int recordings = 0;
  int failingStep = -1;
};

// Which channel the sweep uses, and the traffic of all its steps and of the
// restoring, from the channels' boxes and the microphone choice.
struct ChannelCase {
  const char* name;
  bool box1, box2, microphone2;
  int frequencyFunction, recordFunction;
  // Both channels' amplitudes in a transfer with the measured channel off,
  // and on.
  const char *off1, *off2, *on1, *on2;
};

const ChannelCase kChannelCases[] = {
    {"NeitherLatchedUsesChannel1", false, false, false, 111, 201, kOff, kOff, kFull, kOff},
    {"OnlyChannel2LatchedUsesChannel2", false, true, true, 112, 202, kOff, kFull, kOff, kFull},
    {"BothLatchedUsesChannel1", true, true, false, 111, 201, kOff, kFull, kFull, kFull},
};

class SweepChannels : public SweepOnFakeDevice,
                      public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(SweepChannels, TrafficStoreRestoredChannelAndTable) {
  const ChannelCase& c = GetParam();
  SetBox(Control::CheckBox1, c.box1);
  SetBox(Control::CheckBox2, c.box2);
  driver->Click(c.microphone2 ? Control::RadioButton2 : Control::RadioButton1);
  const Control edit = c.frequencyFunction == 111 ? Control::Edit1 : Control::Edit3;
  const Control box = c.frequencyFunction == 111 ? Control::CheckBox1 : Control::CheckBox2;
  const bool latched = driver->Checked(box);
  FillStoreWithOldResults();
  device.Clear();
  platform.sleeps.clear();

  driver->ChooseMenu(Control::RunSweep1);

  Calls expected;
  for (int j = 0; j < 11; ++j) {
    AddFrequency(expected, c.frequencyFunction, kFrequencies[j]);
    // The frequency's transfer; on the first step the box is ticked next
    // (one more transfer) unless it already was.
    if (j == 0 && !latched) {
      AddTransfer(expected, c.off1, c.off2);
      AddTransfer(expected, c.on1, c.on2);
    } else {
      AddTransfer(expected, c.on1, c.on2);
    }
    AddRecording(expected, c.recordFunction);
  }
  // Back to "1000" (sent again) and to the box as it was.
  AddFrequency(expected, c.frequencyFunction, 1000);
  AddTransfer(expected, c.on1, c.on2);
  if (!latched) AddTransfer(expected, c.off1, c.off2);
  EXPECT_EQ(device.calls, expected);
  EXPECT_EQ(platform.sleeps, std::vector<int>(11, 50));
  EXPECT_TRUE(platform.messages.empty());

  for (int j = 0; j < 11; ++j) {
    EXPECT_EQ(State.SweepResults[j].Frequency, kFrequencies[j]) << "entry " << j;
    EXPECT_NEAR(State.SweepResults[j].Level, ExpectedLevel(j), 0.01) << "entry " << j;
  }
  EXPECT_EQ(State.SweepResults[11].Frequency, -1);
  EXPECT_EQ(State.SweepResultCount, 10);
  const double at1000 = ExpectedLevel(3);
  ASSERT_GT(std::fabs(at1000 - std::floor(at1000) - 0.5), 0.01) << "choose a level off a half";
  EXPECT_EQ(State.SweepReferenceLevel, std::nearbyint(at1000));

  EXPECT_EQ(driver->Text(edit), "1000");
  EXPECT_EQ(driver->Checked(box), latched);
  EXPECT_EQ(c.frequencyFunction == 111 ? State.Out1On : State.Out2On, latched);
  EXPECT_EQ(c.frequencyFunction == 111 ? State.Freq1 : State.Freq2, 1000.0);
  EXPECT_EQ(State.Preset1, 0) << "the fn buttons' index is not moved";
  EXPECT_EQ(State.Preset2, 0);

  EXPECT_TRUE(driver->Shown(Control::Panel3));
  const std::vector<std::string> lines = ListLines();
  ASSERT_EQ(lines.size(), 12u) << "header and eleven entries";
  EXPECT_EQ(lines[0], "Results From Multifrquency Sweep: ");
  for (int j = 0; j < 11; ++j) {
    char frequency[16];
    std::snprintf(frequency, sizeof frequency, "%5d Hz   ", static_cast<int>(kFrequencies[j]));
    EXPECT_EQ(lines[j + 1].substr(0, 11), frequency);
  }
}

INSTANTIATE_TEST_SUITE_P(Sweep, SweepChannels, ::testing::ValuesIn(kChannelCases),
                         [](const auto& info) { return std::string(info.param.name); });

// While step j records, the window already shows step j - 1: its readout is
// on the canvas and the canvas has been put on the screen.
TEST_F(SweepOnFakeDevice, EachStepIsShownAsItIsMeasured) {
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      paints += event->type() == QEvent::Paint;
      return false;
    }
  } counter;
  // The paints the client area gets: the canvas put on the screen.
  QWidget* client = QtWindowOf(*driver).client();
  client->installEventFilter(&counter);
  std::vector<int> shownBins, paintsAtWait;
  platform.duringWait = [&] {
    // The edit already holds this step's frequency; the spectrum is still
    // the last step's, analysed here with that step's frequency text.
    SpectrumAnalysis previous;
    if (recordings > 0) {
      char text[16];
      std::snprintf(text, sizeof text, "%d", static_cast<int>(kFrequencies[recordings - 1]));
      AnalyzeSpectrum(text, previous);
      EXPECT_TRUE(ShowsText(driver->Form().canvas(), 15, 5, previous.distortionLine.View()))
          << "step " << recordings - 1;
      shownBins.push_back(previous.stimulusBin);
    }
    paintsAtWait.push_back(counter.paints);
  };
  driver->ChooseMenu(Control::RunSweep1);
  client->removeEventFilter(&counter);

  std::vector<int> bins;
  for (int j = 0; j < 10; ++j) bins.push_back(StimulusBin(kFrequencies[j]));
  EXPECT_EQ(shownBins, bins);
  ASSERT_EQ(paintsAtWait.size(), 11u);
  for (int j = 1; j < 11; ++j) EXPECT_GT(paintsAtWait[j], paintsAtWait[j - 1]) << "step " << j;
}

// A recording without data ends the sweep: the entries measured so far, the
// end mark after them, the usual message, the channel restored; ticks of
// "Record Continuously" during the message start no recording.
TEST_F(SweepOnFakeDevice, FailedRecordingEndsTheSweepWithAValidStore) {
  struct Case {
    int failingStep;
    int16_t reference;  // 0 when 1000 Hz (step 3) was not measured
  };
  for (const Case& c : {Case{0, 0}, Case{3, 0}, Case{5, 1}}) {
    SCOPED_TRACE("failing step " + std::to_string(c.failingStep));
    FillStoreWithOldResults();
    recordings = 0;
    failingStep = c.failingStep;
    SetBox(Control::RecordCont, true);
    platform.messages.clear();
    platform.duringMessage = [&] {
      driver->TimerTick();
      driver->TimerTick();
    };
    device.Clear();

    driver->ChooseMenu(Control::RunSweep1);

    EXPECT_EQ(platform.messages, std::vector<std::string>{"Error Reading Data..."});
    // The failing step: its frequency and transfer, the recording's start
    // and query, nothing from the ticks; then the restoring.
    Calls tail;
    AddFrequency(tail, 111, kFrequencies[c.failingStep]);
    if (c.failingStep == 0) AddTransfer(tail, kOff, kOff);  // before the box is ticked
    AddTransfer(tail, kFull, kOff);
    tail.push_back("Tx 201 0");
    tail.push_back("Rx 201");
    // "1000" goes back into the edit: sent unless the edit holds it already.
    if (kFrequencies[c.failingStep] != 1000) {
      AddFrequency(tail, 111, 1000);
      AddTransfer(tail, kFull, kOff);
    }
    AddTransfer(tail, kOff, kOff);
    ASSERT_GE(device.calls.size(), tail.size());
    EXPECT_EQ(Calls(device.calls.end() - tail.size(), device.calls.end()), tail);
    EXPECT_EQ(recordings, c.failingStep + 1) << "no recording after the failed one";

    for (int j = 0; j < c.failingStep; ++j) {
      EXPECT_EQ(State.SweepResults[j].Frequency, kFrequencies[j]);
      EXPECT_NEAR(State.SweepResults[j].Level, ExpectedLevel(j), 0.01);
    }
    EXPECT_EQ(State.SweepResults[c.failingStep].Frequency, -1);
    EXPECT_EQ(State.SweepResultCount, c.failingStep - 1);
    if (c.failingStep > 3) {
      EXPECT_EQ(State.SweepReferenceLevel, std::nearbyint(ExpectedLevel(3)));
    } else {
      EXPECT_EQ(State.SweepReferenceLevel, c.reference);
    }
    EXPECT_EQ(driver->Text(Control::Edit1), "1000");
    EXPECT_FALSE(driver->Checked(Control::CheckBox1));
    EXPECT_FALSE(State.Out1On);
    EXPECT_EQ(ListLines().size(), static_cast<size_t>(1 + c.failingStep));
  }
}

// The simulated module, found beside the test, with a calibration file of
// the test's own: the level of each entry is what the microphone's settings
// promise for a tone of amplitude 1.0 (90 dB SPL, the gain, the first-order
// roll-off), wherever the preset falls between bins.
class SweepOnModule : public ModuleWindowTest {
 protected:
  SweepOnModule() : ModuleWindowTest(Settings(), Start::Shown, End::CloseBox, "sweep") {}

  struct Microphone {
    double gainDb, rolloffHz;
  };
  static constexpr Microphone kMicrophones[2] = {{0.0, 0.0}, {-6.0, 4000.0}};

  // The microphones' lines of the calibration file.
  static std::string Settings() {
    std::ostringstream text;
    for (int m = 0; m < 2; ++m) {
      text << "mic" << m + 1 << "_gain_db = " << kMicrophones[m].gainDb << "\n"
           << "mic" << m + 1 << "_rolloff_hz = " << kMicrophones[m].rolloffHz << "\n";
    }
    return text.str();
  }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ModuleWindowTest::SetUp());
    PasteOver(*driver, Control::Edit2, "90");
  }

  static double Promised(const Microphone& m, double hz) {
    const double rolloff = m.rolloffHz > 0 ? -10 * std::log10(1 + std::pow(hz / m.rolloffHz, 2)) : 0;
    return 90 + m.gainDb + rolloff;
  }

};

TEST_F(SweepOnModule, LevelsFollowEachMicrophonesSettings) {
  const Control buttons[2] = {Control::RadioButton1, Control::RadioButton2};
  for (int m = 0; m < 2; ++m) {
    SCOPED_TRACE("microphone " + std::to_string(m + 1));
    driver->Click(buttons[m]);
    driver->ChooseMenu(Control::RunSweep1);
    ASSERT_TRUE(platform.messages.empty());
    ASSERT_EQ(State.SweepResultCount, 10);
    for (int j = 0; j < 11; ++j) {
      const double hz = kFrequencies[j];
      const double promised = Promised(kMicrophones[m], hz);
      const double level = State.SweepResults[j].Level;
      EXPECT_NEAR(level, promised, 0.05) << hz << " Hz";
    }
    EXPECT_EQ(State.SweepReferenceLevel, std::nearbyint(State.SweepResults[3].Level));
  }
}

}  // namespace
