// The spectrum plot as pixels on the canvas: bars at their columns and
// heights, cursor, frame and grid, frequency labels and ticks at two zooms,
// the distortion tick marks and the readouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/MeasurementState.h"
#include "dsp/Analysis.h"
#include "tests/PlotSupport.h"
#include "views/SpectrumPlot.h"

namespace {

using namespace plot_test;

void SetLine(ReadoutLine& line, const char* text) {
  line.length = static_cast<int>(std::strlen(text));
  std::memcpy(line.text, text, line.length);
}

class SpectrumPlot : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMeasurementState();
    SetConverterConstants(State);
    // -94 dB, the floor of a quiet spectrum: every bar 1 pixel high.
    std::fill(State.SpectrumIm, State.SpectrumIm + 4097, -94.0);
    State.SpectrumIm[4097] = 1e9;  // a linear magnitude: never drawn
    canvas.SetBrushColor(kGreen);
    canvas.FillRect(0, 0, kWidth, kHeight);
    SetLine(analysis.peakLine, "Max. Freq:   0.00Hz SpecAmp:   0.00 TimeAmp:-100.00 dB SPL");
  }
  void TearDown() override { ResetMeasurementState(); }

  void Draw(int zoom, int start = 0, int cursor = 4096) {
    SpectrumView view;
    view.zoom = zoom;
    view.startBin = start;
    view.cursorBin = cursor;
    DrawSpectrum(canvas, analysis, view);
  }

  // Topmost row of the column painted in the colour, going up from y 140.
  int BarTop(int x, Rgb colour) const {
    int y = 140;
    while (y > 0 && canvas.Pixel(x, y - 1) == colour) --y;
    return canvas.Pixel(x, y) == colour ? y : -1;
  }

  Canvas canvas = ClientCanvas();
  SpectrumAnalysis analysis;
};

TEST_F(SpectrumPlot, BarHeightsTruncateTheLevelOnePixelPerDecibel) {
  struct Case {
    Real level;
    int top;  // highest painted row of the bar (the line ends, unpainted, one above)
  };
  // h = 100 - trunc(level), capped at 99; the bar is (x, 140)-(x, 40 + h).
  const Case cases[] = {
      {100.9, 41},  // h 0: up to, not onto, the frame's top line
      {101.0, 40},  // h -1: over the frame's top line
      {120.0, 21},  // h -20: into the readout lines
      {50.7, 91},   // truncated, not rounded (51 would give 90)
      {2.5, 139},   // h 98: two pixels
      {1.9, 140},   // h 99
      {0.5, 140},   // h 100, capped at 99
      {-94.0, 140},
  };
  // Zoom 10 from bin 0: bin i alone in column 15 + i. Bins 10 k + 3 carry
  // no frequency label, whose black tick would cover row 140.
  for (size_t k = 0; k < std::size(cases); ++k) State.SpectrumIm[10 * k + 3] = cases[k].level;
  Draw(10);
  for (size_t k = 0; k < std::size(cases); ++k) {
    EXPECT_EQ(BarTop(18 + 10 * static_cast<int>(k), kBlue), cases[k].top) << cases[k].level;
  }
  EXPECT_EQ(canvas.Pixel(18, 40), kRed) << "h 0 leaves the frame line";
  EXPECT_EQ(BarTop(16, kBlue), 140) << "a floor bar is the single pixel on the bottom line";
}

TEST_F(SpectrumPlot, AtZoomOneTenBinsShareAColumnAndTheTallestShows) {
  // Column 15 + round(i / 10): bins 995 to 1005 (halves to even) land in 115.
  State.SpectrumIm[995] = 30;
  State.SpectrumIm[1005] = 60;
  State.SpectrumIm[1006] = 80;
  Draw(1);
  EXPECT_EQ(BarTop(115, kBlue), 81);
  EXPECT_EQ(BarTop(116, kBlue), 61);
  EXPECT_EQ(BarTop(114, kBlue), 140);
  // Bins 0 to 4094 are in view (4095 rounds to offset 420): columns 15 to 424.
  // Every column has a later, unlabelled bin repainting row 140 in blue.
  std::vector<int> columns;
  for (int x = 15; x <= 424; ++x) columns.push_back(x);
  EXPECT_EQ(ColumnsWith(canvas, 140, kBlue), columns);
}

TEST_F(SpectrumPlot, FrameGridAndFixedLabels) {
  Draw(1);
  // Frame at x 10 and 430 between y 40 and 140; grid lines y 40, 50, ..., 140
  // from x 10 to 434 (the end point 435 excluded).
  for (int y = 40; y <= 140; y += 10) {
    EXPECT_EQ(canvas.Pixel(10, y), kRed) << y;
    EXPECT_EQ(canvas.Pixel(434, y), kRed) << y;
    EXPECT_NE(canvas.Pixel(435, y), kRed) << y;
  }
  for (int y = 41; y < 140; ++y) {
    EXPECT_EQ(canvas.Pixel(10, y), kRed) << y;
    EXPECT_EQ(canvas.Pixel(430, y), kRed) << y;
  }
  EXPECT_NE(canvas.Pixel(10, 141), kRed);
  // The level labels, each 8 pixels above its grid line; the trailing blanks
  // are part of the texts.
  EXPECT_TRUE(ShowsText(canvas, 440, 32, "100dB"));
  EXPECT_TRUE(ShowsText(canvas, 440, 52, "80 "));
  EXPECT_TRUE(ShowsText(canvas, 440, 72, "60 SPL"));
  EXPECT_TRUE(ShowsText(canvas, 440, 92, "40 "));
  EXPECT_TRUE(ShowsText(canvas, 440, 112, "20 "));
  EXPECT_TRUE(ShowsText(canvas, 440, 132, "0 "));
  EXPECT_TRUE(ShowsText(canvas, 450, 148, "KHz"));
  EXPECT_TRUE(ShowsText(canvas, 15, 25, analysis.peakLine.View()));
  // The band down to y 169 is erased; y 170 keeps what was there.
  EXPECT_EQ(canvas.Pixel(500, 0), kFace);
  EXPECT_EQ(canvas.Pixel(564, 169), kFace);
  EXPECT_EQ(canvas.Pixel(5, 170), kGreen);
}

TEST_F(SpectrumPlot, FrequencyLabelsAndMinorTicks) {
  struct Label {
    int x;
    const char* text;
  };
  struct Case {
    int zoom;
    std::vector<Label> labels;
    std::vector<int> minorOnly;  // minor ticks off the label columns
  };
  std::vector<int> everyFive;
  for (int x = 20; x <= 420; x += 5)
    if ((x - 15) % 50) everyFive.push_back(x);
  const Case cases[] = {
      // Period 500 bins, 50 pixels; minor ticks every 50 bins (5 pixels).
      {1,
       {{15, "0.0"}, {65, "1.5"}, {115, "2.9"}, {165, "4.4"}, {215, "5.9"}, {265, "7.3"},
        {315, "8.8"}, {365, "10.3"}, {415, "11.7"}},
       everyFive},
      // Period round(62.5) = 62 bins; minor ticks at counter 0 and 50 only:
      // bins 62k and 62k + 50, at x = 15 + round(0.8 * bin).
      {8,
       {{15, "0.0"}, {65, "0.2"}, {114, "0.4"}, {164, "0.5"}, {213, "0.7"}, {263, "0.9"},
        {313, "1.1"}, {362, "1.3"}, {412, "1.5"}},
       {55, 105, 154, 204, 253, 303, 353, 402}},
      // Period round(15.625) = 16 bins (not 15), x = 15 + round(3.2 * bin):
      // bins 16k at 51.2k pixels; no minor tick off a label (the counter
      // never reaches 50).
      {32,
       {{15, "0.0"}, {66, "0.0"}, {117, "0.1"}, {169, "0.1"}, {220, "0.2"}, {271, "0.2"},
        {322, "0.3"}, {373, "0.3"}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    Draw(c.zoom);
    std::vector<int> labelColumns, tickColumns;
    for (const Label& label : c.labels) {
      labelColumns.push_back(label.x);
      EXPECT_TRUE(ShowsText(canvas, label.x, 148, label.text));
    }
    tickColumns = labelColumns;
    tickColumns.insert(tickColumns.end(), c.minorOnly.begin(), c.minorOnly.end());
    std::sort(tickColumns.begin(), tickColumns.end());
    // Label ticks reach y 147, minor ticks y 143 (row 140 is repainted by
    // the bars of later bins in the same column).
    EXPECT_EQ(ColumnsWith(canvas, 146, kBlack, 0, 430), labelColumns);
    EXPECT_EQ(ColumnsWith(canvas, 143, kBlack, 0, 430), tickColumns);
    EXPECT_EQ(ColumnsWith(canvas, 144, kBlack, 0, 430), labelColumns);
  }
}

TEST_F(SpectrumPlot, ZoomAndScrollPlaceTheBinsInView) {
  // Zoom 40 from bin 1000: bin 1000 at x 15, neighbours 4 pixels apart, bins
  // 1000 to 1102 in view (offsets 10 to 418).
  std::fill(State.SpectrumIm, State.SpectrumIm + 4097, 50.0);
  Draw(40, 1000);
  std::vector<int> expected;
  for (int i = 1000; i <= 1102; ++i) expected.push_back(15 + 4 * (i - 1000));
  EXPECT_EQ(ColumnsWith(canvas, 100, kBlue), expected);
}

TEST_F(SpectrumPlot, CursorLineAndRedBar) {
  State.SpectrumIm[2000] = 50.6;  // bar to y 90 exclusive, readout rounds to 51
  Draw(10, 1990, 2000);           // bin 2000 alone in column 25
  for (int y = 41; y <= 90; ++y) ASSERT_EQ(canvas.Pixel(25, y), kGreen) << y;
  for (int y = 91; y < 140; ++y) ASSERT_EQ(canvas.Pixel(25, y), kRed) << y;
  EXPECT_EQ(CountPixels(canvas, kGreen, 0, 170), 50);
  EXPECT_TRUE(ShowsText(canvas, 435, 168, "5859 Hz 51 dB SPL"));
}

TEST_F(SpectrumPlot, CursorOutOfViewDrawsOnlyItsReadout) {
  State.SpectrumIm[1000] = 60.5;  // rounds to 60 (half to even)
  Draw(10, 0, 1000);              // offset 1010: far right of the plot
  EXPECT_EQ(CountPixels(canvas, kGreen, 0, 170), 0);
  // Inside the frame only the grid lines are red.
  for (int x = 11; x < 430; ++x) {
    for (int y = 41; y < 140; ++y) {
      if (y % 10 != 0) {
        ASSERT_NE(canvas.Pixel(x, y), kRed) << x << "," << y;
      }
    }
  }
  EXPECT_TRUE(ShowsText(canvas, 435, 168, "2930 Hz 60 dB SPL"));
}

TEST_F(SpectrumPlot, DistortionTicksStayAtTheirFullViewPlace) {
  // Bins 341 k (a THD at 1000 Hz) and two halves: 345 -> 34.5 -> 34,
  // 355 -> 35.5 -> 36.
  const int bins[] = {682, 1023, 1364, 345, 355, 4092};
  analysis.tickCount = static_cast<int>(std::size(bins));
  std::copy(std::begin(bins), std::end(bins), analysis.tickBins);
  analysis.hasDistortionLine = true;
  SetLine(analysis.distortionLine,
          "         Freq: 999.02Hz SpecAmp:  90.00dB SPL (THD:   0.30% Bins:11)");
  for (int zoom : {1, 8}) {
    SCOPED_TRACE(zoom);
    Draw(zoom, zoom == 1 ? 0 : 1000);
    const std::vector<int> expected = {49, 51, 83, 117, 151, 424};
    EXPECT_EQ(ColumnsWith(canvas, 41, kWhite), expected);
    EXPECT_EQ(ColumnsWith(canvas, 42, kWhite), expected);
    EXPECT_EQ(CountPixels(canvas, kWhite), 2 * static_cast<int>(expected.size()));
    EXPECT_TRUE(ShowsText(canvas, 15, 5, analysis.distortionLine.View()));
  }
  analysis.hasDistortionLine = false;
  analysis.tickCount = 0;
  Draw(1);
  EXPECT_EQ(CountPixels(canvas, kWhite), 0);
  EXPECT_EQ(CountPixels(canvas, kBlack, 0, 20), 0) << "no distortion line";
}

}  // namespace
