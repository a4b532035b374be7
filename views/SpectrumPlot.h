// The spectrum plot in the upper band of the client area: the two readout
// lines, the level plot of bins 0 to 4096 in dB SPL with its frame, grid and
// scales, the cursor bin with its readout, and the tick marks of the
// distortion analysis.
#pragma once

#include <string_view>

class Canvas;
struct SpectrumAnalysis;

// Bottom of the band the spectrum plot erases (from the top, full width).
constexpr int kSpectrumBandBottom = 170;

// How the plot is scrolled and zoomed: the bin at the left edge (StartBar),
// the cursor bin (BinBar) and the zoom factor (pixels per 10 bins).
struct SpectrumView {
  int startBin = 0;
  int cursorBin = 0;
  int zoom = 1;
};

// Fills the spectrum band with the window colour.
void ClearSpectrumArea(Canvas& canvas);

// Erases the band and draws, in this order: the peak readout, the distortion
// tick marks (at their full-view position whatever the zoom), the distortion
// readout, frame, grid, level and unit labels, the bars with the cursor line,
// frequency labels and minor ticks, and the cursor readout. Reads the levels
// from SpectrumIm and BinWidth from the state.
void DrawSpectrum(Canvas& canvas, const SpectrumAnalysis& analysis, const SpectrumView& view);

// The spectrum routine of a recording and of every repaint: analyses the
// levels for the stimulus text (the latched channel's frequency text, see
// ChooseStimulusText) and draws everything in the given view.
void AnalyzeAndDrawSpectrum(Canvas& canvas, std::string_view stimulusText,
                            const SpectrumView& view);
