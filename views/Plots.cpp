#include "views/Plots.h"

#include "core/MeasurementState.h"
#include "core/WindowControls.h"
#include "dsp/Recording.h"
#include "dsp/Spectrum.h"
#include "views/SpectrumPlot.h"
#include "views/TimePlot.h"

void DrawPlots(Canvas& canvas) {
  DrawTimePlot(canvas);
  AnalyzeAndDrawSpectrum(canvas);
}

bool RecordAndDraw(Canvas& canvas) {
  const bool microphone1 = !State.AudioANC || State.AudioANC->Checked(Control::RadioButton1);
  if (RecordBlock(microphone1) != RecordOutcome::Recorded) return false;
  DrawTimePlot(canvas);
  ComputeSpectrum();
  AnalyzeAndDrawSpectrum(canvas);
  return true;
}
