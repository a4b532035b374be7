// The two plots together: what a recording draws and what every repaint
// draws again from the stored state.
#pragma once

#include <string_view>

#include "views/SpectrumPlot.h"

class Canvas;

// What the plots show besides the measurement state: the stimulus text the
// distortion analysis uses and the spectrum's scroll position, cursor and
// zoom.
struct PlotInputs {
  std::string_view stimulusText;
  SpectrumView view;
};

// The repaint: the time plot, then the spectrum with its analysis, from the
// stored samples and levels.
void DrawPlots(Canvas& canvas, const PlotInputs& inputs);

// After a recording that received words: the time plot, the spectrum of the
// new samples, then its analysis and drawing, in that order.
void DrawNewRecording(Canvas& canvas, const PlotInputs& inputs);
