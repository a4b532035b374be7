// A recording cycle and a repaint allocate nothing: fetch from the simulated
// module, time plot, spectrum, analysis and drawing into the canvas, with a
// channel latched so that the distortion line and its tick marks are drawn.
#include <gtest/gtest.h>

#include <string>

#include "app/WindowSequences.h"
#include "core/DeviceConnection.h"
#include "core/MeasurementState.h"
#include "device/DeviceLibrary.h"
#include "dsp/Analysis.h"
#include "dsp/Recording.h"
#include "dsp/Spectrum.h"
#include "testing/AllocationCounter.h"
#include "tests/PlotSupport.h"
#include "testing/RecordingPlatform.h"
#include "tests/SimulatedModuleBinding.h"
#include "app/WindowPlots.h"
#include "views/SpectrumPlot.h"
#include "views/TimePlot.h"

namespace {

using namespace plot_test;

class Allocations : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMeasurementState();
    // Waits counted, not kept: keeping them would allocate.
    platform.keepWaits = false;
    platform.currentDirectory = SystemCurrentDirectory();
    ASSERT_TRUE(module.Bound()) << module.Reason();
    controls.CheckedOf(Control::RadioButton1) = true;
    controls.CheckedOf(Control::CheckBox1) = true;
    controls.TextOf(Control::Edit1) = "1000";
    controls.TextOf(Control::Edit3) = "1000";
    controls.PositionOf(Control::BinBar) = 341;
    State.AudioANC = &controls;
    RunShowSequence();
    State.Level1 = 90;
    State.Out1On = true;
    SendOutputState();
  }
  void TearDown() override {
    RunCloseSequence();
    ResetMeasurementState();
  }

  SimulatedModuleBinding module;
  RecordingPlatform platform;
  FakeControls controls;
  Canvas canvas = ClientCanvas();
};

TEST_F(Allocations, NoneInARecordingCycleOrARepaint) {
  // Once for the caches that fill on first use.
  ASSERT_TRUE(RecordAndDraw(canvas));
  RepaintPlots(canvas);
  ASSERT_TRUE(platform.messages.empty());
  {
    AllocationCount count;
    RecordBlock(true);
    DrawTimePlot(canvas);
    ComputeSpectrum();
    SpectrumAnalysis analysis;
    AnalyzeSpectrum("1000", analysis);
    EXPECT_EQ(count.Count(), 0) << "fetch, time plot, spectrum and analysis";
  }
  {
    AllocationCount count;
    canvas.TextOut(15, 25, "Max. Freq: 999.02Hz SpecAmp:  89.40");
    EXPECT_EQ(count.Count(), 0) << "the canvas's text drawing";
  }
  for (int run = 0; run < 3; ++run) {
    AllocationCount count;
    ASSERT_TRUE(RecordAndDraw(canvas));
    EXPECT_EQ(count.Count(), 0) << "recording cycle " << run;
  }
  for (int run = 0; run < 3; ++run) {
    AllocationCount count;
    canvas.SetBrushColor(canvas.WindowColor());
    canvas.FillRect(0, 0, kWidth, kHeight);
    RepaintPlots(canvas);
    EXPECT_EQ(count.Count(), 0) << "repaint " << run;
  }
}

}  // namespace
