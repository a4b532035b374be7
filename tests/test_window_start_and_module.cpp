// The window's behaviour as an operator meets it (one of the files of the
// window behaviour tables, run on every front end): start-up and closing, a
// recording of the simulated module with its exposes and repaints, and the
// window's icon.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dsp/Analysis.h"
#include "plan/ResultsLog.h"
#include "plan/TestPlan.h"
#include "tests/OperatorDriver.h"
#include "tests/CanvasQueries.h"
#include "testing/FileText.h"
#include "testing/ScratchDirectory.h"
#include "tests/ModuleWindowTest.h"
#include "tests/TrafficText.h"

namespace {

using namespace traffic;
using D = OperatorDriver;
using C = Control;

// ---- Start-up and closing.

TEST(StartUp, TrafficCaptionsAndControls) {
  ResetMeasurementState();
  FakeDevice device;
  RecordingPlatform platform;
#ifdef _WIN32
  platform.currentDirectory = "C:\\lab\\bench";
  const std::string path = "C:\\lab\\bench\\Sample020_CalibrationModule.OUT";
#else
  platform.currentDirectory = "/home/lab/bench";
  const std::string path = "/home/lab/bench/Sample020_CalibrationModule.OUT";
#endif
  auto driver = OpenWindow(false);
  EXPECT_TRUE(device.calls.empty()) << "nothing is sent before the window is shown";
  driver->Show();

  EXPECT_EQ(device.calls, Join({{"Initialize " + std::to_string(path.size()) + " " + path},
                                Transfer(kOff, kOff)}));
  EXPECT_EQ(platform.sleeps, (std::vector<int>{100}));
  EXPECT_TRUE(platform.messages.empty());
  for (Control edit : {C::Edit1, C::Edit3}) EXPECT_EQ(driver->Text(edit), "1000");
  for (Control edit : {C::Edit2, C::Edit4}) EXPECT_EQ(driver->Text(edit), "0");
  for (Control bar : {C::ScrollBar1, C::ScrollBar2}) EXPECT_EQ(driver->Position(bar), 0);
  EXPECT_TRUE(driver->Shown(C::SpeedButton1));
  EXPECT_FALSE(driver->Shown(C::SpeedButton3));
  EXPECT_TRUE(driver->Shown(C::SpeedButton2));
  EXPECT_FALSE(driver->Shown(C::SpeedButton4));
  EXPECT_FALSE(driver->Shown(C::Panel3));
  EXPECT_TRUE(driver->TimerRunning());
  EXPECT_EQ(driver->Focused(), TabOrder().front());
  EXPECT_EQ(driver->Text(C::StimulusSamplingRate1), "Sampling Rate:    24000 Hz");
  EXPECT_EQ(driver->Text(C::Microphone1), "&Microphone Sensitivity: 5.0000 V/Pa");
  EXPECT_EQ(driver->Text(C::DistortionCalculation1), "&Distortion Calculation: Harmonic (THD)");
  // The measurement state the start-up sets.
  EXPECT_EQ(State.FullScaleCounts, 32768.0);
  EXPECT_EQ(State.FullScaleVolts, 10.0);
  EXPECT_EQ(State.SampleRate, 24000.0);
  EXPECT_EQ(State.FftSize, 8192);
  EXPECT_EQ(State.BinWidth, 2.9296875);
  EXPECT_EQ(State.WorkDir, platform.currentDirectory);
  EXPECT_EQ(State.Sensitivity, 5.0);
  EXPECT_EQ(State.SpectrumZoom, 1);
  EXPECT_EQ(State.TimeZoom, 1);
  EXPECT_EQ(State.Freq1, 1000.0);
  EXPECT_EQ(State.Freq2, 1000.0);
  EXPECT_EQ(State.Level1, 0);
  EXPECT_EQ(State.Level2, 0);
  EXPECT_FALSE(State.Updating);
  EXPECT_EQ(State.AudioANC, &driver->Form());
  EXPECT_NE(State.DeviceLibHandle, nullptr) << "the simulated module lies beside the tests";
  driver.reset();
  ResetMeasurementState();
}

class Closing : public OperatorFixture {};

TEST_F(Closing, SilencesOutputsWaitsStopsTheTimerAndCloses) {
  struct Case {
    bool tick1, tick2;
    Calls traffic;
  };
  const Case cases[] = {
      {false, false, {"Close"}},
      {true, false, Join({Transfer(kOff, kOff), {"Close"}})},
      {false, true, Join({Transfer(kOff, kOff), {"Close"}})},
      {true, true, Join({Transfer(kOff, kLevel0), Transfer(kOff, kOff), {"Close"}})},
  };
  for (const Case& c : cases) {
    for (bool viaExit : {false, true}) {
      SCOPED_TRACE(std::to_string(c.tick1) + std::to_string(c.tick2) + (viaExit ? " Exit" : " close box"));
      TearDown();
      SetUp();
      if (c.tick1) driver->Click(C::CheckBox1);
      if (c.tick2) driver->Click(C::CheckBox2);
      TakeCalls();
      platform.sleeps.clear();
      if (viaExit) {
        driver->ChooseMenu(C::Exit1);
      } else {
        driver->CloseBox();
      }
      EXPECT_EQ(TakeCalls(), c.traffic);
      EXPECT_EQ(platform.sleeps, (std::vector<int>{100}));
      EXPECT_FALSE(driver->TimerRunning());
      EXPECT_FALSE(driver->WindowShown());
      EXPECT_FALSE(State.Out1On);
      EXPECT_FALSE(State.Out2On);
    }
  }
}

// ---- A recording drawn and shown; every expose draws anew.

using plot_test::ColumnsWith;
using plot_test::ShowsText;

// The program on the simulated module, found beside the test program, with
// the calibration file beside it.
class ModuleRecording : public ModuleWindowTest {
 protected:
  ModuleRecording() : ModuleWindowTest(std::nullopt, Start::Shown, End::Destroyed) {}
};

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

TEST_F(ModuleRecording, ToneAt1000HzShowsItsPeakAndHarmonicDistortion) {
  SpectrumAnalysis mic1 = RecordTone(*driver, C::RadioButton1);
  ASSERT_TRUE(platform.messages.empty());
  EXPECT_EQ(State.SampleCount, 8000);
  // Bin 341 is 999.02 Hz; amplitude 1.0 reads about 90 dB SPL.
  EXPECT_EQ(mic1.peakBin, 341);
  EXPECT_NEAR(mic1.peakLevel, 90.0, 1.0);
  EXPECT_TRUE(HasForm(mic1.peakLine.View(), "Max. Freq: 999.02Hz SpecAmp:  ##.## TimeAmp:????.## dB SPL"));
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
  EXPECT_EQ(driver->PixelsDifferingFromTheCanvas(), 0) << "the screen shows the canvas";

  // Microphone 2 is 6 dB less sensitive (and rolls off gently above 4 kHz).
  SpectrumAnalysis mic2 = RecordTone(*driver, C::RadioButton2);
  EXPECT_EQ(mic2.peakBin, 341);
  EXPECT_NEAR(mic1.peakLevel - mic2.peakLevel, 6.0, 1.0);
  EXPECT_TRUE(ShowsText(canvas, 15, 25, mic2.peakLine.View()));
  EXPECT_EQ(driver->PixelsDifferingFromTheCanvas(), 0);
}

TEST_F(ModuleRecording, EveryExposeAndRepaintRunsFormPaintWithoutTheDevice) {
  RecordTone(*driver, C::RadioButton1);
  Canvas& canvas = driver->Form().canvas();
  const Canvas recorded = canvas;
  FakeDevice spy;  // any call from here on is recorded instead of sent
  // The immediate repaint a handler asks for draws the same pixels.
  driver->Form().RepaintNow();
  EXPECT_TRUE(canvas == recorded) << "immediate repaint";
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind == 0 ? "uncovered" : "shown again");
    // A mark in the plot that FormPaint does not draw: it survives a copy of
    // the canvas, and is gone after the window was drawn anew.
    canvas.SetBrushColor(MakeRgb(1, 2, 3));
    canvas.FillRect(100, 100, 110, 110);
    driver->Form().FlushCanvas();
    EXPECT_EQ(canvas.Pixel(105, 105), MakeRgb(1, 2, 3)) << "a flush only copies";
    driver->Uncover(kind);
    EXPECT_TRUE(canvas == recorded);
    EXPECT_EQ(driver->PixelsDifferingFromTheCanvas(), 0);
  }
  EXPECT_TRUE(spy.calls.empty());
}

// After a recording from the simulated module, the FFT table lists the very
// levels whose bars the plot drew.
TEST_F(ModuleRecording, TheTableListsTheLevelsOfTheDrawnBars) {
  PasteOver(*driver, C::Edit2, "90");
  driver->Click(C::CheckBox1);
  driver->Click(C::Button3);
  ASSERT_TRUE(platform.messages.empty());
  // Zoom 40 from bin 330: one bar every 4 pixels, bins 330 to 432 in view.
  driver->DragThumb(C::StartBar, {330});
  for (int i = 0; i < 6; ++i) driver->Click(C::Button8);
  ASSERT_EQ(State.SpectrumZoom, 40);
  driver->DragThumb(C::BinBar, {4000});  // cursor out of view: every bar is blue
  driver->ChooseMenu(C::ShowTable1);
  const std::vector<std::string> lines = driver->ListItems(C::ListBox1);
  ASSERT_EQ(lines.size(), 4096u);
  const Canvas& canvas = driver->Form().canvas();
  for (int bin = 330; bin <= 430; ++bin) {
    const std::string& line = lines[static_cast<size_t>(bin)];
    // "<frequency> Hz  <level>dB SPL": the level is the 7 characters before "dB".
    size_t db = line.rfind("dB SPL");
    ASSERT_NE(db, std::string::npos) << line;
    double listed = std::stod(line.substr(db - 7, 7));
    EXPECT_NEAR(listed, State.SpectrumIm[bin], 0.005) << line;
    // The bar's top: the highest blue pixel of its column within the frame.
    int x = 15 + (bin - 330) * 4;
    int top = 140;
    for (int y = 139; y >= 0; --y) {
      if (canvas.Pixel(x, y) == kBlue) top = y;
    }
    int height = 100 - static_cast<int>(std::trunc(listed));
    if (height > 99) height = 99;
    // Levels that print as a whole number ending .00 could sit a hair either
    // side of it; every other level's bar is fixed by the listed text.
    if (std::fabs(listed - std::round(listed)) > 0.01) {
      // The bar runs from y 140 towards 40 + h, its end point not painted.
      EXPECT_EQ(top, 40 + height + 1) << "bin " << bin << " " << line;
    }
  }
}

// ---- The program's picture: app/KesvoTest.ico (copied beside the tests).

// The 32 x 32 picture of an icon file with one 32-bit entry, 0xAARRGGBB,
// rows from the top; empty when the file is not of that form.
std::vector<uint32_t> IconFilePixels(const char* path) {
  const std::string file = ReadFile(path);
  const std::vector<unsigned char> bytes(file.begin(), file.end());
  auto u32 = [&bytes](size_t at) {
    return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16) |
           static_cast<uint32_t>(bytes[at + 3]) << 24;
  };
  if (bytes.size() < 22 || bytes[6] != 32 || bytes[7] != 32) return {};
  const size_t image = u32(18);
  const size_t pixels = image + u32(image);  // after the bitmap header
  if (bytes.size() < pixels + 32 * 32 * 4 || (bytes[image + 14] | bytes[image + 15] << 8) != 32) return {};
  std::vector<uint32_t> picture(32 * 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) picture[static_cast<size_t>((31 - y) * 32 + x)] = u32(pixels + (y * 32 + x) * 4);
  }
  return picture;
}

// Fully transparent pixels compare equal whatever colour they carry.
std::vector<uint32_t> Visible(std::vector<uint32_t> pixels) {
  for (uint32_t& p : pixels) {
    if ((p >> 24) == 0) p = 0;
  }
  return pixels;
}

class Icon : public OperatorFixture {};

TEST_F(Icon, TheWindowShowsTheProgramsPicture) {
  // The toolkit-free window has no screen to show a picture on: its driver
  // says so, and there is nothing of this row to check there.
  if (!driver->ShowsIcon()) return;
  const std::vector<uint32_t> picture = IconFilePixels("KesvoTest.ico");
  ASSERT_EQ(picture.size(), 32u * 32u) << "KesvoTest.ico beside the test program";
  const std::vector<uint32_t> shown = driver->IconPixels();
  ASSERT_EQ(shown.size(), picture.size());
  int differing = 0;
  const std::vector<uint32_t> a = Visible(shown), b = Visible(picture);
  for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
  EXPECT_EQ(differing, 0);
}

}  // namespace
