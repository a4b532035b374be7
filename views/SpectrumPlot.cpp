#include "views/SpectrumPlot.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "core/MeasurementState.h"
#include "core/Numbers.h"
#include "dsp/Analysis.h"
#include "views/Canvas.h"

namespace {

constexpr int kFrameLeft = 10;
constexpr int kFrameRight = 430;
constexpr int kGridRight = 435;
constexpr int kTop = 40;          // 100 dB
constexpr int kBottom = 140;      // 0 dB
constexpr int kTickTop = 41;      // distortion tick marks: y 41 and 42
constexpr int kTickBottom = 43;
constexpr int kLabelTickBottom = 148;
constexpr int kMinorTickBottom = 144;
constexpr int kCursorReadoutX = 435;
constexpr int kCursorReadoutY = 168;  // top edge of BinBar

struct LevelLabel {
  int y;
  std::string_view text;
};
// The trailing blanks belong to the texts: they are drawn with the opaque
// background.
constexpr LevelLabel kLevelLabels[] = {
    {32, "100dB"}, {52, "80 "}, {72, "60 SPL"}, {92, "40 "}, {112, "20 "}, {132, "0 "},
};

int Round(double x) { return static_cast<int>(RoundHalfEven(x)); }

// n / 10 rounded to the nearest whole number, halves to even, in integers:
// the same as rounding the real quotient (n / 10 is a half only when it is
// exact), without a library call for each of the 4097 bins.
int RoundTenth(int n) {
  int q = n / 10, r = n % 10;  // both truncated toward zero
  if (r > 5 || (r == 5 && (q & 1))) ++q;
  if (r < -5 || (r == -5 && (q & 1))) --q;
  return q;
}

// Screen y the bar of a level reaches (the line's end point, not painted):
// 1 pixel per dB with the level truncated, at least 1 pixel high; levels
// above 100 dB reach above the frame.
int BarEnd(Real level) {
  // A bar ending above the canvas paints the same pixels as one ending at
  // y -1 (h = -41): the limit keeps the line short and the conversion in
  // range.
  constexpr int kTallest = -kTop - 1;
  if (!(level < 100.0 - kTallest)) return kTop + (level > 0 ? kTallest : 99);  // also NaN
  if (level <= 1.0) return kTop + 99;
  return kTop + std::min(99, 100 - static_cast<int>(level));  // the cast truncates
}

// Appends the decimal text of a whole number.
char* AppendDecimal(char* out, char* end, int value) {
  return std::to_chars(out, end, value).ptr;
}

char* AppendText(char* out, char* end, std::string_view text) {
  size_t n = std::min(text.size(), static_cast<size_t>(end - out));
  return std::copy_n(text.data(), n, out);
}

}  // namespace

void ClearSpectrumArea(Canvas& canvas) {
  canvas.SetBrushColor(canvas.WindowColor());
  canvas.FillRect(0, 0, canvas.Width(), kSpectrumBandBottom);
}

void DrawSpectrum(Canvas& canvas, const SpectrumAnalysis& analysis, const SpectrumView& view) {
  const MeasurementState& s = State;
  ClearSpectrumArea(canvas);
  canvas.SetBrushColor(canvas.WindowColor());

  // Readouts and the distortion tick marks; the ticks use the full view
  // (10 bins per pixel from bin 0) whatever the zoom and scroll position.
  canvas.TextOut(15, 25, analysis.peakLine.View());
  canvas.SetPenColor(kWhite);
  for (int t = 0; t < analysis.tickCount; ++t) {
    const int x = 15 + Round(analysis.tickBins[t] / 10.0);
    canvas.Line(x, kTickTop, x, kTickBottom);
  }
  if (analysis.hasDistortionLine) canvas.TextOut(15, 5, analysis.distortionLine.View());

  // Frame, then the grid, which runs 5 pixels further right.
  canvas.SetPenColor(kRed);
  canvas.Line(kFrameLeft, kTop, kFrameRight, kTop);
  canvas.Line(kFrameLeft, kBottom, kFrameRight, kBottom);
  canvas.Line(kFrameLeft, kTop, kFrameLeft, kBottom);
  canvas.Line(kFrameRight, kTop, kFrameRight, kBottom);
  for (int y = kTop; y <= kBottom; y += 10) canvas.Line(kFrameLeft, y, kGridRight, y);
  for (const LevelLabel& label : kLevelLabels) canvas.TextOut(440, label.y, label.text);
  canvas.SetPenColor(kBlack);
  canvas.TextOut(450, 148, "KHz");

  // The bars. Frequency labels fall every `period` bins counted from bin 0,
  // minor ticks where that counter is a multiple of 50.
  const int zoom = std::clamp(view.zoom, 1, 40);
  const int period = Round(500.0 / zoom);
  int counter = 0;
  for (int i = 0; i <= kLastLevelBin; ++i) {
    const int d = RoundTenth((i - view.startBin) * zoom) + 10;
    if (d > 8 && d < 420) {
      const int x = 5 + d;
      const bool cursor = i == view.cursorBin;
      if (cursor) {
        canvas.SetPenColor(kGreen);
        canvas.Line(x, kBottom, x, kTop);
      }
      canvas.SetPenColor(cursor ? kRed : kBlue);
      canvas.Line(x, kBottom, x, BarEnd(s.SpectrumIm[i]));
      canvas.SetPenColor(kBlack);
      if (counter == 0) {
        const std::string label = FormatFixedText(i * s.BinWidth / 1000.0, 0, 1);
        canvas.Line(x, kBottom, x, kLabelTickBottom);
        canvas.TextOut(x, kLabelTickBottom, label);
      }
      if (counter % 50 == 0) canvas.Line(x, kBottom, x, kMinorTickBottom);
    }
    if (++counter == period) counter = 0;
  }

  // The cursor readout: frequency and level, both rounded to whole numbers.
  const int cursorBin = std::clamp(view.cursorBin, 0, kLastLevelBin);
  char text[64];
  char* end = text + sizeof text;
  char* out = AppendDecimal(text, end, RoundToInt32(s.BinWidth * cursorBin));
  out = AppendText(out, end, " Hz ");
  out = AppendDecimal(out, end, RoundToInt32(s.SpectrumIm[cursorBin]));
  out = AppendText(out, end, " dB SPL");
  canvas.TextOut(kCursorReadoutX, kCursorReadoutY, std::string_view(text, out - text));
}

void AnalyzeAndDrawSpectrum(Canvas& canvas, std::string_view stimulusText,
                            const SpectrumView& view) {
  SpectrumAnalysis analysis;
  AnalyzeSpectrum(stimulusText, analysis);
  DrawSpectrum(canvas, analysis, view);
}
