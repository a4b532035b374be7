// Peak search and distortion analysis of the spectrum levels, as plain values
// that the spectrum plot draws.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/MeasurementState.h"

// A readout line in a fixed buffer, so the analysis allocates nothing.
struct ReadoutLine {
  char text[160] = {};
  int length = 0;
  std::string_view View() const { return std::string_view(text, length); }
};

struct SpectrumAnalysis {
  // Peak readout ("Max. Freq:...") and its figures.
  ReadoutLine peakLine;
  int peakBin = 0;
  Real peakLevel = 0;
  Real timeLevel = 0;
  // Distortion readout ("         Freq:..."), present only when a channel is
  // latched with a usable stimulus bin.
  bool hasDistortionLine = false;
  ReadoutLine distortionLine;
  int32_t stimulusBin = 0;
  // Bins of the distortion tick marks, in the order they were found (at most
  // 20 for THD, 30 for TDC).
  int tickBins[32] = {};
  int tickCount = 0;
};

Real VoltsToDbSpl(Real v);
Real PowerPos(Real x, Real y);

// The analysis half of the spectrum routine on the measurement state.
// `stimulusText` is the latched channel's frequency text (channel 2's when both
// are latched), empty when neither is latched. Updates DistortionSum,
// DistortionCount, DistortionTerm and (TDC) PeakMaskSpectrum.
void AnalyzeSpectrum(std::string_view stimulusText, SpectrumAnalysis& result);
