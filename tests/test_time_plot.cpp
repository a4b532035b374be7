// The time-signal plot as pixels on the canvas: frame, trace, scaling around
// the rounded mean, the point cut-off at each zoom, and TimePeak.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/MeasurementState.h"
#include "tests/PlotSupport.h"
#include "views/TimePlot.h"

namespace {

using namespace plot_test;

class TimePlot : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMeasurementState();
    State.TimeZoom = 1;
    // Something in the whole canvas, so the erased band shows.
    canvas.SetBrushColor(kGreen);
    canvas.FillRect(0, 0, kWidth, kHeight);
  }
  void TearDown() override { ResetMeasurementState(); }

  // The pixel of the trace point of sample i in row y (painted as the start
  // of the next segment; the last point ends a line and is not painted).
  Rgb PointPixel(int i, int y) const { return canvas.Pixel(15 + i * State.TimeZoom, y); }

  // The columns of rows 190 and 290 that the trace (black) touches.
  std::vector<int> Vertices() const {
    std::vector<int> xs = ColumnsWith(canvas, 190, kBlack);
    std::vector<int> low = ColumnsWith(canvas, 290, kBlack);
    xs.insert(xs.end(), low.begin(), low.end());
    std::sort(xs.begin(), xs.end());
    return xs;
  }

  int RightmostBlack() const {
    for (int x = kWidth - 1; x >= 0; --x)
      for (int y = 0; y < kHeight; ++y)
        if (canvas.Pixel(x, y) == kBlack) return x;
    return -1;
  }

  Canvas canvas = ClientCanvas();
};

// The frame: five red lines, each with its end point left out.
bool IsFramePixel(int x, int y) {
  bool horizontal = (y == 190 || y == 240 || y == 290) && x >= 10 && x < 430;
  bool vertical = (x == 10 || x == 430) && y >= 190 && y < 290;
  return horizontal || vertical;
}

TEST_F(TimePlot, ZeroStateIsAFlatTraceInTheRedFrame) {
  State.TimePeak = 77;
  DrawTimePlot(canvas);
  EXPECT_EQ(State.TimePeak, 0);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      Rgb expected = kFace;
      if (y < 190) {
        expected = kGreen;  // above the band: untouched
      } else if (y == 240 && x >= 15 && x < 424) {
        expected = kBlack;  // trace from (15, 240) to the last point (424, 240), excluded
      } else if (IsFramePixel(x, y)) {
        expected = kRed;
      }
      ASSERT_EQ(canvas.Pixel(x, y), expected) << "at " << x << "," << y;
    }
  }
}

TEST_F(TimePlot, OneSampleReachesTheFrameAndTheRestSitsOnTheRoundedMean) {
  // Sum 1000, mean 1000 / 819 = 1.22 rounds to 1: sample 5 is (999 * 50 /
  // 1000 = 49.95) 50 pixels up, every zero (-0.05) on the middle line.
  State.RecordedSamples[5] = 1000;
  DrawTimePlot(canvas);
  EXPECT_EQ(State.TimePeak, 1000);
  for (int i = 1; i < 409; ++i) {
    int y = i == 5 ? 190 : 240;
    ASSERT_EQ(PointPixel(i, y), kBlack) << "sample " << i;
  }
  // Columns away from the spike hold exactly one trace pixel, on the middle line.
  for (int x = 15; x < 424; ++x) {
    if (x >= 19 && x <= 21) continue;  // the segments to and from the spike
    int black = 0;
    for (int y = 190; y <= 290; ++y) black += canvas.Pixel(x, y) == kBlack;
    ASSERT_EQ(black, 1) << "column " << x;
    ASSERT_EQ(canvas.Pixel(x, 240), kBlack) << "column " << x;
  }
}

TEST_F(TimePlot, DeviationsAndMeanRoundHalfToEven) {
  // Zoom 10 and two equal samples in a row: the segment between their points
  // is horizontal at the first point's y, so that y can be read exactly.
  State.TimeZoom = 10;
  struct Case {
    const char* name;
    std::vector<std::pair<int, Real>> samples;
    int y;  // screen y of samples 1 and 2
  };
  const Case cases[] = {
      // Peak 1000 (index 600, not drawn), mean round(1102 / 819) = 1:
      // (51 - 1) * 50 / 1000 = 2.5 gives 2.
      {"deviation 2.5 gives 2", {{600, 1000}, {1, 51}, {2, 51}}, 238},
      // Mean round(1142 / 819) = 1: (71 - 1) * 50 / 1000 = 3.5 gives 4.
      {"deviation 3.5 gives 4", {{600, 1000}, {1, 71}, {2, 71}}, 236},
      // Sum 2047.5 = 819 * 2.5 from undrawn samples, peak 200: the mean 2.5
      // rounds to 2 and a zero's deviation -0.5 to 0 (a mean of 3 or a
      // deviation rounded away from zero would give 241).
      {"mean 2.5 gives 2",
       {{410, 200}, {411, 200}, {412, 200}, {413, 200}, {414, 200}, {415, 200}, {416, 200},
        {417, 200}, {418, 200}, {419, 200}, {420, 47.5}},
       240},
      // Entries beyond 819 count for nothing: peak 100, mean round(-0.24) = 0.
      {"beyond 819 ignored", {{1, -100}, {2, -100}, {820, 1e6}, {8000, -1e6}}, 290},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill(std::begin(State.RecordedSamples), std::end(State.RecordedSamples), 0.0);
    for (auto [index, value] : c.samples) State.RecordedSamples[index] = value;
    DrawTimePlot(canvas);
    EXPECT_EQ(canvas.Pixel(30, c.y), kBlack);
    EXPECT_NE(canvas.Pixel(30, c.y - 1), kBlack);
    EXPECT_NE(canvas.Pixel(30, c.y + 1), kBlack);
  }
  EXPECT_EQ(State.TimePeak, 100) << "the last case's peak, from samples 1 to 819 only";
}

TEST_F(TimePlot, ZoomSpacesThePointsAndCutsThemOffBeforeX425) {
  // Samples alternate +-1000 (mean 1): every point lies on row 190 or 290.
  for (int i = 1; i <= 819; ++i) State.RecordedSamples[i] = i % 2 ? 1000 : -1000;
  struct Case {
    int zoom;
    int points;  // the smaller of 409 and 409 / zoom
  };
  for (Case c : {Case{1, 409}, Case{2, 204}, Case{3, 136}, Case{40, 10}}) {
    SCOPED_TRACE(c.zoom);
    State.TimeZoom = c.zoom;
    DrawTimePlot(canvas);
    std::vector<int> expected;
    for (int i = 1; i < c.points; ++i) expected.push_back(15 + i * c.zoom);
    EXPECT_EQ(Vertices(), expected) << "points 1 to n - 1 start a segment";
    EXPECT_EQ(RightmostBlack(), 15 + c.points * c.zoom) << "the last segment reaches point n";
  }
}

TEST_F(TimePlot, ReadsTheRecordedSamplesNotTheTransformArray) {
  // After a spectrum SignalRe holds the transform; a repaint shows the samples.
  for (int i = 0; i < kStateArraySize; ++i) State.SignalRe[i] = (i % 7) * 1000.0;
  DrawTimePlot(canvas);
  EXPECT_EQ(State.TimePeak, 0);
  EXPECT_EQ(ColumnsWith(canvas, 240, kBlack).size(), 409u);
}

}  // namespace
