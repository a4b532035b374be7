// The recording: device traffic, the word count rule, where the samples are
// stored, what is drawn, and that a failed recording changes nothing.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/KesvoTest1.h"
#include "core/MeasurementState.h"
#include "dsp/Recording.h"
#include "tests/FakeDevice.h"
#include "tests/PlotSupport.h"
#include "tests/HeadlessWindow.h"
#include "tests/OperatorDriver.h"
#include "testing/RecordingPlatform.h"
#include "app/WindowPlots.h"

namespace {

using namespace plot_test;
using Calls = std::vector<std::string>;

constexpr Real kSentinel = 7.0;

class Recording : public HeadlessWindowTest {
 protected:
  void SetUp() override {
    // Word k of every block: k - 5 below 1000, then a slow ramp; word 0 is
    // -5, the sample -1000.
    for (int k = 0; k < 10000; ++k) device.words.push_back(k < 1000 ? k - 5 : k % 3000);
    font = &WindowGlyphs();
    windowColour = kFace;
    Fresh();
  }

  // A new window (not shown: the state after start-up is set here), with
  // sentinels in the sample arrays, and no traffic, waits or messages so far.
  void Fresh() {
    Open();
    SetConverterConstants(State);
    State.Sensitivity = 5.0;
    State.SpectrumZoom = 1;
    State.TimeZoom = 1;
    std::fill(std::begin(State.SignalRe), std::end(State.SignalRe), kSentinel);
    std::fill(std::begin(State.RecordedSamples), std::end(State.RecordedSamples), kSentinel);
    device.Clear();
    platform.sleeps.clear();
    platform.messages.clear();
  }
};

TEST_F(Recording, ByteCountsTrafficAndStoredSamples) {
  struct Case {
    int bytes;
    int words;  // word count n: fetched, and SampleCount
  };
  const Case cases[] = {
      {32000, 8000}, {6, 2}, {4, 1}, {10, 2} /* 2.5 to even */, {14, 4} /* 3.5 to even */,
      {2, 0},        {0, 0}, {-4, 0}, {INT_MIN, 0},
      {32767, 8192}, {32768, 8192} /* a full block, kept */, {40000, 8192}, {INT_MAX, 8192},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    Fresh();
    device.rxResult = [&](int) { return c.bytes; };
    State.SampleCount = 99;
    RecordOutcome outcome = RecordBlock(true);

    Calls expected = {"Tx 201 0", "Rx 201"};
    if (c.words) expected.push_back("Get " + std::to_string(c.words));
    EXPECT_EQ(device.calls, expected);
    EXPECT_EQ(platform.sleeps, std::vector<int>{50});
    EXPECT_EQ(State.SampleCount, c.words);
    if (c.words == 0) {
      EXPECT_EQ(outcome, RecordOutcome::NoData);
      EXPECT_EQ(platform.messages, std::vector<std::string>{"Error Reading Data..."});
      for (int k = 0; k < kStateArraySize; ++k) {
        ASSERT_EQ(State.SignalRe[k], kSentinel) << k;
        ASSERT_EQ(State.RecordedSamples[k], kSentinel) << k;
      }
      continue;
    }
    EXPECT_EQ(outcome, RecordOutcome::Recorded);
    EXPECT_TRUE(platform.messages.empty());
    // Samples 0 to n - 2, zeros from n - 1 to 8200; index 0 keeps its value
    // when nothing is stored (n = 1). Both arrays alike.
    for (int k = 0; k < kStateArraySize; ++k) {
      Real expectedSample = k < c.words - 1 ? 200.0 * device.words[k] : 0.0;
      if (k == 0 && c.words == 1) expectedSample = kSentinel;
      ASSERT_EQ(State.SignalRe[k], expectedSample) << k;
      ASSERT_EQ(State.RecordedSamples[k], expectedSample) << k;
    }
    if (c.words >= 2) {
      EXPECT_EQ(State.SignalRe[0], -1000.0) << "the word -5";
    }
  }
}

// Microphone 2 chosen on the window by a click on its radio button, through
// the front end's operator driver (on the same FakeDevice).
TEST_F(Recording, MicrophoneTwoUsesFunction202Only) {
  window.reset();
  const std::unique_ptr<OperatorDriver> driver = OpenWindow();
  driver->Click(Control::RadioButton2);
  ASSERT_TRUE(driver->Checked(Control::RadioButton2));
  device.rxResult = [](int function) { return function == 202 ? 32000 : -1; };
  device.Clear();
  EXPECT_TRUE(RecordAndDraw(driver->Form().canvas()));
  EXPECT_EQ(device.calls, (Calls{"Tx 202 0", "Rx 202", "Get 8000"}));
}

TEST_F(Recording, SuccessDrawsTheNewBlockAndFailureChangesNothing) {
  Canvas& canvas = window->canvas();
  device.rxResult = [](int) { return 32000; };
  ASSERT_TRUE(RecordAndDraw(canvas));
  // Samples 1 to 819 are 200 (k - 5): the peak is sample 819, 162800.
  EXPECT_EQ(State.TimePeak, 162800.0);
  EXPECT_EQ(State.Sensitivity, 2000.0) << "the spectrum was computed";
  EXPECT_TRUE(window->Visible(Control::StartBar)) << "the spectrum was drawn";
  EXPECT_GT(CountPixels(canvas, kBlack, 190, 300), 400) << "the trace was drawn";

  const Canvas shown = canvas;
  std::vector<Real> spectrum(State.SpectrumIm, State.SpectrumIm + kStateArraySize);
  std::vector<Real> samples(State.RecordedSamples, State.RecordedSamples + kStateArraySize);
  std::vector<Real> working(State.SignalRe, State.SignalRe + kStateArraySize);
  for (int bytes : {0, 2, -4}) {
    SCOPED_TRACE(bytes);
    device.rxResult = [bytes](int) { return bytes; };
    device.Clear();
    EXPECT_FALSE(RecordAndDraw(canvas));
    EXPECT_EQ(device.calls, (Calls{"Tx 201 0", "Rx 201"}));
    EXPECT_EQ(State.SampleCount, 0);
    EXPECT_TRUE(canvas == shown) << "both plots keep the last recording";
    EXPECT_TRUE(std::equal(spectrum.begin(), spectrum.end(), State.SpectrumIm));
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), State.RecordedSamples));
    EXPECT_TRUE(std::equal(working.begin(), working.end(), State.SignalRe));
  }
}

TEST_F(Recording, TimerStartsNothingWhileARecordingOrItsMessageIsOpen) {
  EXPECT_FALSE(TimerStartsRecording(false));
  EXPECT_TRUE(TimerStartsRecording(true));
  std::vector<bool> duringWait, duringMessage;
  platform.duringWait = [&] { duringWait.push_back(TimerStartsRecording(true)); };
  platform.duringMessage = [&] { duringMessage.push_back(TimerStartsRecording(true)); };
  device.rxResult = [](int) { return 0; };
  RecordBlock(true);
  EXPECT_EQ(duringWait, std::vector<bool>{false});
  EXPECT_EQ(duringMessage, std::vector<bool>{false});
  EXPECT_FALSE(RecordingInProgress());
  EXPECT_TRUE(TimerStartsRecording(true)) << "ticks start recordings again afterwards";
}

}  // namespace
