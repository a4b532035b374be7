// "Record", "Record Continuously" and the repaint through the real window:
// the traffic on a FakeDevice, and a whole recording from the simulated
// module with its readouts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>

#include "app/qt/QtMainWindow.h"
#include "core/MeasurementState.h"
#include "device/DeviceLibrary.h"
#include "dsp/Analysis.h"
#include "tests/FakeDevice.h"
#include "tests/PlotSupport.h"
#include "testing/RecordingPlatform.h"
#include "tests/SimulatedModuleBinding.h"
#include "tests/WindowFixture.h"

namespace {

using namespace plot_test;
using Calls = std::vector<std::string>;

// Whether the text has the pattern's form: "#" stands for a digit, "?" for
// any character, everything else for itself.
::testing::AssertionResult HasForm(std::string_view text, std::string_view pattern) {
  bool same = text.size() == pattern.size();
  for (size_t i = 0; same && i < text.size(); ++i) {
    char p = pattern[i], c = text[i];
    same = p == '?' || (p == '#' ? c >= '0' && c <= '9' : c == p);
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << text << "\" is not of the form \"" << pattern << "\"";
}

const Calls kRecordMic1 = {"Tx 201 0", "Rx 201", "Get 8000"};

class WindowRecording : public ::testing::Test {
 protected:
  void SetUp() override {
    window = ShowFreshWindow();
    device.Clear();
    device.rxResult = [](int function) { return function == 201 || function == 202 ? 32000 : 0; };
  }
  void TearDown() override {
    window.reset();
    ResetMeasurementState();
  }

  FakeDevice device;
  RecordingPlatform platform;
  std::unique_ptr<QtMainWindow> window;
};

TEST_F(WindowRecording, RecordButtonAndMicrophoneChoice) {
  QTest::mouseClick(QtButton(*window, Control::Button3), Qt::LeftButton);
  EXPECT_EQ(device.calls, kRecordMic1);
  EXPECT_EQ(platform.sleeps.back(), 50);
  device.Clear();
  QTest::mouseClick(QtRadio(*window, Control::RadioButton2), Qt::LeftButton);
  ASSERT_TRUE(QtRadio(*window, Control::RadioButton2)->isChecked());
  QTest::mouseClick(QtButton(*window, Control::Button3), Qt::LeftButton);
  EXPECT_EQ(device.calls, (Calls{"Tx 202 0", "Rx 202", "Get 8000"}));
}

TEST_F(WindowRecording, TimerRecordsOnlyWithRecordContinuouslyTicked) {
  // The real timer, due at once: one pass of the event loop delivers a tick.
  auto tick = [&] {
    window->timer()->start(0);
    QApplication::processEvents();
    window->timer()->stop();
  };
  tick();
  EXPECT_TRUE(device.calls.empty()) << "Record Continuously is clear";
  QtBox(*window, Control::RecordCont)->setChecked(true);
  tick();
  EXPECT_EQ(device.calls, kRecordMic1);
  device.Clear();
  QtBox(*window, Control::RecordCont)->setChecked(false);
  window->form().Timer1Timer();
  EXPECT_TRUE(device.calls.empty());
}

TEST_F(WindowRecording, TicksDuringTheErrorMessageStartNoRecording) {
  QtBox(*window, Control::RecordCont)->setChecked(true);
  device.rxResult = [](int) { return 2; };
  // The message box's nested loop delivers ticks; each would click "Record".
  platform.duringMessage = [&] {
    window->form().Timer1Timer();
    window->form().Timer1Timer();
  };
  window->form().Timer1Timer();
  EXPECT_EQ(device.calls, (Calls{"Tx 201 0", "Rx 201"}));
  EXPECT_EQ(platform.messages, std::vector<std::string>{"Error Reading Data..."});
  device.Clear();
  platform.duringMessage = nullptr;
  window->form().Timer1Timer();
  EXPECT_EQ(device.calls, (Calls{"Tx 201 0", "Rx 201"})) << "the next tick records again";
}

// The program on the simulated module, found beside the test binary.
class ModuleRecording : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(module.Bound()) << module.Reason();
    platform.currentDirectory = SystemCurrentDirectory();
    driver = OpenWindow();
  }
  void TearDown() override {
    if (driver) driver->CloseBox();
    driver.reset();
    ResetMeasurementState();
  }

  SimulatedModuleBinding module;
  RecordingPlatform platform;
  std::unique_ptr<OperatorDriver> driver;
};

TEST_F(ModuleRecording, ToneAt1000HzShowsItsPeakAndHarmonicDistortion) {
  SpectrumAnalysis mic1 = RecordTone(*driver, Control::RadioButton1);
  ASSERT_TRUE(platform.messages.empty());
  EXPECT_EQ(State.SampleCount, 8000);

  // Bin 341 is 999.02 Hz; amplitude 1.0 reads about 90 dB SPL.
  EXPECT_EQ(mic1.peakBin, 341);
  EXPECT_NEAR(mic1.peakLevel, 90.0, 1.0);
  EXPECT_TRUE(HasForm(mic1.peakLine.View(),
                      "Max. Freq: 999.02Hz SpecAmp:  ##.## TimeAmp:????.## dB SPL"));
  ASSERT_TRUE(mic1.hasDistortionLine);
  // THD of a few tenths of a percent over the 11 harmonics below bin 4096.
  EXPECT_TRUE(HasForm(mic1.distortionLine.View(),
                      "         Freq: 999.02Hz SpecAmp:  ##.##dB SPL (THD:    0.##% Bins:11)"));
  EXPECT_NEAR(mic1.stimulusLevel, 90.0, 1.0);
  EXPECT_GT(mic1.distortion, 0.1);
  EXPECT_LT(mic1.distortion, 1.0);

  // What the window shows: both readouts and the tick of each harmonic
  // (bins 682, 1023, ..., 4092 at x 15 + round(bin / 10)).
  const Canvas& canvas = driver->Form().canvas();
  EXPECT_TRUE(ShowsText(canvas, 15, 25, mic1.peakLine.View()));
  EXPECT_TRUE(ShowsText(canvas, 15, 5, mic1.distortionLine.View()));
  EXPECT_EQ(ColumnsWith(canvas, 41, kWhite),
            (std::vector<int>{83, 117, 151, 185, 220, 254, 288, 322, 356, 390, 424}));

  // Microphone 2 is 6 dB less sensitive (and rolls off gently above 4 kHz).
  SpectrumAnalysis mic2 = RecordTone(*driver, Control::RadioButton2);
  EXPECT_EQ(mic2.peakBin, 341);
  EXPECT_NEAR(mic1.peakLevel - mic2.peakLevel, 6.0, 1.0);
  EXPECT_TRUE(ShowsText(canvas, 15, 25, mic2.peakLine.View()));
}

TEST_F(ModuleRecording, RepaintRedrawsTheSamePixelsWithoutTheDevice) {
  RecordTone(*driver, Control::RadioButton1);
  TAudioANC& form = driver->Form();
  const Canvas recorded = form.canvas();
  FakeDevice spy;  // any call from here on is recorded instead of sent
  form.RepaintNow();
  EXPECT_TRUE(form.canvas() == recorded) << "immediate repaint";
  QtWindowOf(*driver).client()->repaint();
  EXPECT_TRUE(form.canvas() == recorded) << "system paint";
  EXPECT_TRUE(spy.calls.empty());
}

}  // namespace
