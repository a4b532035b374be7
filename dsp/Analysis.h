// Peak search and distortion analysis of the spectrum levels, as plain values
// that the spectrum plot draws.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/MeasurementState.h"

// A readout line in a fixed buffer, so the analysis allocates nothing. The
// buffer holds any line the analysis can produce, even with numbers of 300
// digits, so a line is never cut.
struct ReadoutLine {
  char text[1024] = {};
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
  // With a distortion line: the level at the stimulus bin, the distortion in
  // percent (THD or TDC; DistortionSum) and the number of bins in it
  // (DistortionCount; 0 when no harmonic lies below bin 4096).
  Real stimulusLevel = 0;
  Real distortion = 0;
  int distortionCount = 0;
  // Bins of the distortion tick marks, in the order they were found (at most
  // 20 for THD, 30 for TDC).
  int tickBins[32] = {};
  int tickCount = 0;
};

Real VoltsToDbSpl(Real v);
Real PowerPos(Real x, Real y);

// The stimulus text the analysis uses: channel 1's frequency text when its
// output is latched, channel 2's when that one is latched (also when both
// are), empty when neither is.
std::string_view ChooseStimulusText(bool checkBox1, std::string_view edit1Text, bool checkBox2,
                                    std::string_view edit3Text);

// The analysis half of the spectrum routine on the measurement state.
// `stimulusText` is the latched channel's frequency text (channel 2's when both
// are latched), empty when neither is latched. Updates DistortionSum,
// DistortionCount, DistortionTerm and (TDC) PeakMaskSpectrum. A stimulus
// frequency whose bin lies outside 0 to 4096 gives no distortion line and no
// tick marks, like an empty text. Allocates nothing.
void AnalyzeSpectrum(std::string_view stimulusText, SpectrumAnalysis& result);
