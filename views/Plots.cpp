/*
 * Draws the time plot before the spectrum; a repaint reuses the stored spectrum, while a new
 * recording recomputes it first.
 */
#include "views/Plots.h"

#include "dsp/Spectrum.h"
#include "views/TimePlot.h"

void DrawPlots(Canvas& canvas, const PlotInputs& inputs) {
  DrawTimePlot(canvas);
  AnalyzeAndDrawSpectrum(canvas, inputs.stimulusText, inputs.view);
}

void DrawNewRecording(Canvas& canvas, const PlotInputs& inputs) {
  DrawTimePlot(canvas);
  ComputeSpectrum();
  AnalyzeAndDrawSpectrum(canvas, inputs.stimulusText, inputs.view);
}
