#include "views/TimePlot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/MeasurementState.h"
#include "core/Numbers.h"
#include "views/Canvas.h"

namespace {

// All offsets are from the plot origin.
constexpr int kOriginX = 5;
constexpr int kOriginY = kTimeBandTop;
constexpr int kScanLast = 819;    // samples 1 to 819 give peak and mean
constexpr int kTraceLast = 409;   // samples 1 to 409 are drawn
constexpr int kMiddle = 50;       // offset y of the mean
constexpr double kScale = 50.0;   // pixels for a deviation of one peak
constexpr int kCutOff = 420;      // offset x from which points are skipped

}  // namespace

void ClearTimePlotArea(Canvas& canvas) {
  canvas.SetBrushColor(canvas.WindowColor());
  canvas.FillRect(0, kTimeBandTop, canvas.Width(), canvas.Height());
}

void DrawTimePlot(Canvas& canvas) {
  MeasurementState& s = State;
  // The recorded samples, not SignalRe: the transform reuses that array, and
  // a repaint must show what was recorded.
  const Real* samples = s.RecordedSamples;
  ClearTimePlotArea(canvas);

  Real peak = 0;
  Real sum = 0;
  for (int i = 1; i <= kScanLast; ++i) {
    peak = std::max(peak, std::fabs(samples[i]));
    sum += samples[i];
  }
  s.TimePeak = peak;
  const Real divisor = peak == 0 ? 1.0 : peak;
  const Real mean = RoundHalfEven(sum / kScanLast);

  canvas.SetPenColor(kRed);
  canvas.Line(10, 290, 430, 290);
  canvas.Line(10, 190, 430, 190);
  canvas.Line(10, 240, 430, 240);
  canvas.Line(10, 190, 10, 290);
  canvas.Line(430, 190, 430, 290);

  canvas.SetPenColor(kBlack);
  canvas.MoveTo(kOriginX + 10, kOriginY + kMiddle);
  // Zoom factors outside 1 to 40 never occur; the clamp keeps a fresh state
  // (zoom 0) from piling every point onto one column.
  const int zoom = std::clamp<int>(s.TimeZoom, 1, 40);
  const int last = std::min(kTraceLast, (kCutOff - 10 - 1) / zoom);
  for (int i = 1; i <= last; ++i) {
    const int x = 10 + i * zoom;
    // |sample - mean| is at most twice the peak, so d stays within +-100.
    const int d = static_cast<int>(RoundHalfEven((samples[i] - mean) * kScale / divisor));
    canvas.LineTo(kOriginX + x, kOriginY + kMiddle - d);
  }
}
