// A recording cycle and a repaint allocate nothing: fetch from the simulated
// module, time plot, spectrum, analysis and drawing into the canvas, with a
// channel latched so that the distortion line and its tick marks are drawn.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/KesvoTest1.h"
#include "core/DeviceConnection.h"
#include "core/MeasurementState.h"
#include "device/DeviceLibrary.h"
#include "dsp/Analysis.h"
#include "dsp/Recording.h"
#include "dsp/Spectrum.h"
#include "testing/AllocationCounter.h"
#include "tests/PlotSupport.h"
#include "tests/HeadlessWindow.h"
#include "testing/RecordingPlatform.h"
#include "tests/SimulatedModuleBinding.h"
#include "app/WindowPlots.h"
#include "views/SpectrumPlot.h"
#include "views/TimePlot.h"

namespace {

using namespace plot_test;

// The window on the simulated module (bound over the fixture's FakeDevice),
// with the front end's window font. The operator's acts reach the
// toolkit-free window through its Operator... entry points, not through an
// operator driver: on a toolkit's window a click or an expose passes through
// the toolkit's event delivery and painting, which allocate (a few hundred
// times per "Record" click on the Qt front end), and what is counted here is
// the window's own work.
class Allocations : public HeadlessWindowTest {
 protected:
  void SetUp() override {
    // Waits counted, not kept: keeping them would allocate.
    platform.keepWaits = false;
    platform.currentDirectory = SystemCurrentDirectory();
    ASSERT_TRUE(module.Bound()) << module.Reason();
    font = &WindowGlyphs();
    windowColour = kFace;
    Fresh();
    // Channel 1 on at 90 dB, the cursor on a bin of its own.
    window->OperatorChecked(Control::CheckBox1, true);
    window->OperatorChangedText(Control::Edit2, "90");
    window->OperatorScrolled(Control::BinBar, 341);
    ASSERT_EQ(State.Level1, 90);
    ASSERT_TRUE(State.Out1On);
  }
  void TearDown() override {
    if (window) window->Closing();
    HeadlessWindowTest::TearDown();
  }

  SimulatedModuleBinding module;
};

TEST_F(Allocations, NoneInARecordingCycleOrARepaint) {
  Canvas& canvas = window->canvas();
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
  // "Record" as the operator clicks it, and the repaint of an expose.
  for (int run = 0; run < 3; ++run) {
    AllocationCount count;
    window->OperatorClicked(Control::Button3);
    EXPECT_EQ(count.Count(), 0) << "recording cycle " << run;
  }
  ASSERT_TRUE(platform.messages.empty());
  for (int run = 0; run < 3; ++run) {
    AllocationCount count;
    window->Exposed();
    EXPECT_EQ(count.Count(), 0) << "repaint " << run;
  }
}

}  // namespace
