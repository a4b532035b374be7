#include "plan/PlanChecks.h"

#include <cmath>

#include "core/MeasurementState.h"
#include "core/Numbers.h"
#include "dsp/ToneMeasurement.h"
#include "stimulus/Sweep.h"
#include "views/CsvExport.h"

namespace {

// The spectrum's bins as the window computes them: 24000 Hz over 8192 points.
constexpr double kBinWidthHz = 24000.0 / kFftPoints;
// The peak search starts at this bin (dsp/Analysis.cpp).
constexpr int kPeakFirstBin = 100;

int BinOf(double frequency) { return static_cast<int>(RoundHalfEven(frequency / kBinWidthHz)); }

std::string Hz(double value) {
  std::string out;
  AppendCsvNumber(out, value);
  return out + " Hz";
}

std::string ChannelName(int index) { return "chn" + std::to_string(index + 1); }

// The frequency the distortion analysis reads: channel 2's when it is
// latched, otherwise channel 1's (false when neither is).
bool DistortionTone(const PlanTones& tones, double& frequency) {
  for (int ch : {1, 0}) {
    if (tones.latch[ch] == PlanTones::Latch::On) {
      frequency = tones.frequency[ch];
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------- refusals

std::string Measurable(const PlanExpectation&, const PlanTones&) { return {}; }

// The peak search starts at bin 100 (293 Hz): a latched tone below it is
// never the peak, whose figures would then be another tone's or a harmonic's.
std::string PeakSeesTheTones(const PlanExpectation& e, const PlanTones& tones) {
  for (int ch = 0; ch < 2; ++ch) {
    if (tones.latch[ch] == PlanTones::Latch::On && BinOf(tones.frequency[ch]) < kPeakFirstBin) {
      return e.check + " cannot see " + ChannelName(ch) + "'s tone at " + Hz(tones.frequency[ch]) +
             ": the peak search starts at " + Hz(std::ceil(kPeakFirstBin * kBinWidthHz));
    }
  }
  return {};
}

std::string LevelInSpectrum(const PlanExpectation& e, const PlanTones&) {
  if (e.frequency > kSpectrumTopHz) {
    return Hz(e.frequency) + " lies above the spectrum's top (" + Hz(kSpectrumTopHz) + ")";
  }
  return {};
}

// A distortion figure needs a latched tone; THD also a second harmonic
// where harmonics are measured (below kHighestHarmonicBin).
std::string DistortionOfATone(const PlanExpectation& e, const PlanTones& tones) {
  double frequency = 0;
  if (!DistortionTone(tones, frequency)) return e.check + " needs a latched channel";
  if (BinOf(frequency) > kLastLevelBin) {
    return e.check + " of a tone at " + Hz(frequency) + " above the spectrum's top (" +
           Hz(kSpectrumTopHz) + ")";
  }
  if (e.quantity == PlanQuantity::Thd && 2 * frequency >= kHighestHarmonicBin * kBinWidthHz) {
    const double highest = std::round(kHighestHarmonicBin * kBinWidthHz * 100) / 100;
    return "thd of a tone at " + Hz(frequency) +
           ": harmonics are measured up to 2 bins below the spectrum's top (" + Hz(highest) +
           "), and the second lies at " + Hz(2 * frequency);
  }
  return {};
}

// ---------------------------------------------------------------- figures

bool Recorded(const StepFigures& figures, std::string& reason) {
  if (!figures.recorded) reason = "no data";
  return figures.recorded;
}

bool PeakFrequency(const PlanExpectation&, const StepFigures& f, double& value,
                   std::string& reason) {
  if (!Recorded(f, reason)) return false;
  value = f.analysis.peakBin * State.BinWidth;
  return true;
}

bool PeakLevel(const PlanExpectation&, const StepFigures& f, double& value, std::string& reason) {
  if (!Recorded(f, reason)) return false;
  value = f.analysis.peakLevel;
  return true;
}

// The level of the bin nearest the frequency.
bool LevelAt(const PlanExpectation& e, const StepFigures& f, double& value, std::string& reason) {
  if (!Recorded(f, reason)) return false;
  int32_t bin = State.BinWidth > 0 ? RoundToInt32(e.frequency / State.BinWidth) : 0;
  if (bin < 0) bin = 0;
  if (bin > kLastLevelBin) bin = kLastLevelBin;
  value = State.SpectrumIm[bin];
  return true;
}

// The level of the tone near the frequency, wherever it falls between bins.
bool ToneLevel(const PlanExpectation& e, const StepFigures& f, double& value, std::string& reason) {
  if (!Recorded(f, reason)) return false;
  const ToneMeasurement tone = MeasureToneLevel(e.frequency);
  if (!tone.measured) {
    reason = "no tone level";
    return false;
  }
  value = tone.level;
  return true;
}

// THD of the tone the distortion readout follows, its harmonics read where
// they lie (at multiples of the tone's measured frequency), not at multiples
// of the tone's rounded bin as the readout reads them.
bool HarmonicDistortion(const PlanExpectation&, const StepFigures& f, double& value,
                        std::string& reason) {
  if (!Recorded(f, reason)) return false;
  const DistortionMeasurement d = MeasureHarmonicDistortion(f.toneFrequency);
  if (!d.measured || d.harmonicCount == 0) {
    reason = "no distortion figure";
    return false;
  }
  value = d.thdPercent;
  return true;
}

// The window's distortion readout in the mode the row names (TDC).
bool Distortion(const PlanExpectation&, const StepFigures& f, double& value, std::string& reason) {
  if (!Recorded(f, reason)) return false;
  if (!f.analysis.hasDistortionLine || f.analysis.distortionCount == 0) {
    reason = "no distortion figure";
    return false;
  }
  value = f.analysis.distortion;
  return true;
}

bool TimePeak(const PlanExpectation&, const StepFigures& f, double& value, std::string& reason) {
  if (!Recorded(f, reason)) return false;
  value = f.analysis.timeLevel;
  return true;
}

// The sweep's tone level furthest from the reference frequency's, signed;
// only when every sweep frequency was measured.
bool Response(const PlanExpectation& e, const StepFigures& f, double& value, std::string& reason) {
  if (f.swept < kSweepSteps) {
    reason = "no data";
    return false;
  }
  const SweepResponse response = MeasureSweepResponse(e.frequency);
  if (!response.measured) {
    reason = "no reference";
    return false;
  }
  value = response.worstDeviation;
  return true;
}

using Action = PlanStep::Action;
constexpr PlanCheckKind kKinds[] = {
    // quantity, words, takes a frequency, unit, follows, distortion mode, follows the tones,
    // refused when, measured by
    {PlanQuantity::PeakFrequency, "peak frequency", false, "Hz", Action::Record, -1, true,
     PeakSeesTheTones, PeakFrequency},
    {PlanQuantity::PeakLevel, "peak level", false, "dB SPL", Action::Record, -1, true,
     PeakSeesTheTones, PeakLevel},
    {PlanQuantity::LevelAt, "level at", true, "dB SPL", Action::Record, -1, false, LevelInSpectrum,
     LevelAt},
    {PlanQuantity::ToneLevel, "tone level at", true, "dB SPL", Action::Record, -1, false,
     LevelInSpectrum, ToneLevel},
    {PlanQuantity::Thd, "thd", false, "%", Action::Record, 0, true, DistortionOfATone,
     HarmonicDistortion},
    {PlanQuantity::Tdc, "tdc", false, "%", Action::Record, 1, true, DistortionOfATone, Distortion},
    {PlanQuantity::TimePeak, "time peak", false, "dB SPL", Action::Record, -1, false, Measurable,
     TimePeak},
    {PlanQuantity::Response, "response", false, "dB", Action::Sweep, -1, false, Measurable,
     Response},
};

}  // namespace

std::span<const PlanCheckKind> PlanCheckKinds() { return kKinds; }

const PlanCheckKind& CheckKindOf(PlanQuantity quantity) {
  for (const PlanCheckKind& kind : kKinds) {
    if (kind.quantity == quantity) return kind;
  }
  return kKinds[0];
}
