#include "plan/PlanChecks.h"

#include <algorithm>
#include <cmath>

#include "core/CsvText.h"
#include "core/Numbers.h"
#include "core/TextRules.h"
#include "dsp/ToneMeasurement.h"
#include "plan/PlanText.h"
#include "stimulus/ChannelControls.h"
#include "stimulus/Sweep.h"

namespace {

// The spectrum's bins as the window computes them: 24000 Hz over 8192 points.
constexpr double kBinWidthHz = 24000.0 / kFftPoints;
// The peak search starts at this bin (dsp/Analysis.cpp).
constexpr int kPeakFirstBin = 100;

int BinOf(double frequency) { return static_cast<int>(RoundHalfEven(frequency / kBinWidthHz)); }

std::string Hz(double value) { return CsvNumberText(value) + " Hz"; }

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

// ---------------------------------------------------------------- limits

// "<low> to <high> UNIT", "at most <high> UNIT" or "at least <low> UNIT".
bool RangeLimits(std::string_view text, PlanExpectation& e, std::string& error) {
  PlanWords words;
  if (!SplitPlanWords(text, words)) {
    error = "too many words in the limits";
    return false;
  }
  if (words.count >= 2 && words.word[0] == "at" &&
      (words.word[1] == "most" || words.word[1] == "least")) {
    const bool most = words.word[1] == "most";
    if (words.count < 3) {
      error = "expected a number after " + QuotedPlanText(JoinPlanWords(words, 0));
      return false;
    }
    double value;
    if (!ReadPlanNumber(words.word[2], value, error) || !PlanUnitMatches(words, 3, e.unit, error)) {
      return false;
    }
    (most ? e.hasHigh : e.hasLow) = true;
    (most ? e.high : e.low) = value;
    e.limits = std::string(most ? "at most " : "at least ") + CsvNumberText(value) + " " + e.unit;
    return true;
  }
  if (words.count >= 3 && words.word[1] == "to") {
    double low, high;
    if (!ReadPlanNumber(words.word[0], low, error) || !ReadPlanNumber(words.word[2], high, error) ||
        !PlanUnitMatches(words, 3, e.unit, error)) {
      return false;
    }
    if (low > high) {
      error = "limits reversed: " + CsvNumberText(low) + " is above " + CsvNumberText(high);
      return false;
    }
    e.hasLow = e.hasHigh = true;
    e.low = low;
    e.high = high;
    e.limits = CsvNumberText(low) + " to " + CsvNumberText(high) + " " + e.unit;
    return true;
  }
  error = "expected \"<low> to <high> " + e.unit + "\", \"at most <high> " + e.unit +
          "\" or \"at least <low> " + e.unit + "\"";
  return false;
}

bool IsSweepFrequency(double frequency) {
  for (int i = 1; i <= kPresetCount; ++i) {
    int16_t index = static_cast<int16_t>(i);
    if (ReadRealText(PresetFrequencyText(index)).value == frequency) return true;
  }
  return false;
}

// "within <dB> dB of <frequency> Hz": the limits are -within and +within
// around the level at the reference frequency, a sweep frequency.
bool WithinOfLimits(std::string_view text, PlanExpectation& e, std::string& error) {
  PlanWords words;
  if (!SplitPlanWords(text, words)) {
    error = "too many words in the limits";
    return false;
  }
  if (words.count != 6 || words.word[0] != "within" || words.word[3] != "of" ||
      words.word[5] != "Hz") {
    if (words.count >= 3 && words.word[0] == "within" && words.word[2] != "dB") {
      error = "unit must be \"dB\", not " + QuotedPlanText(words.word[2]);
    } else {
      error = "expected \"within <dB> dB of <frequency> Hz\"";
    }
    return false;
  }
  if (words.word[2] != "dB") {
    error = "unit must be \"dB\", not " + QuotedPlanText(words.word[2]);
    return false;
  }
  double within;
  if (!ReadPlanNumber(words.word[1], within, error)) return false;
  if (within < 0) {
    error = "the tolerance " + QuotedPlanText(words.word[1]) + " is below 0 dB";
    return false;
  }
  if (!ReadPlanNumber(words.word[4], e.frequency, error)) return false;
  if (!IsSweepFrequency(e.frequency)) {
    error = std::string(words.word[4]) + " Hz is not a sweep frequency";
    return false;
  }
  e.hasLow = e.hasHigh = true;
  e.low = -within;
  e.high = within;
  e.limits = "within " + CsvNumberText(within) + " dB of " + CsvNumberText(e.frequency) + " Hz";
  return true;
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

// A distortion figure needs a latched tone within the spectrum.
std::string DistortionOfATone(const PlanExpectation& e, const PlanTones& tones) {
  double frequency = 0;
  if (!DistortionTone(tones, frequency)) return e.check + " needs a latched channel";
  if (BinOf(frequency) > kLastLevelBin) {
    return e.check + " of a tone at " + Hz(frequency) + " above the spectrum's top (" +
           Hz(kSpectrumTopHz) + ")";
  }
  return {};
}

// THD also needs a second harmonic where harmonics are measured (below
// kHighestHarmonicBin).
std::string HarmonicsOfATone(const PlanExpectation& e, const PlanTones& tones) {
  std::string refusal = DistortionOfATone(e, tones);
  double frequency = 0;
  if (!refusal.empty() || !DistortionTone(tones, frequency)) return refusal;
  if (2 * frequency >= kHighestHarmonicBin * kBinWidthHz) {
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
  value = f.analysis.peakBin * f.binWidth;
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
  if (f.levels.empty()) {
    reason = "no data";
    return false;
  }
  int32_t bin = f.binWidth > 0 ? RoundToInt32(e.frequency / f.binWidth) : 0;
  const int32_t last = static_cast<int32_t>(std::min<size_t>(f.levels.size() - 1, kLastLevelBin));
  bin = std::clamp(bin, 0, last);
  value = f.levels[static_cast<size_t>(bin)];
  return true;
}

// The level of the tone near the frequency, wherever it falls between bins.
bool ToneLevel(const PlanExpectation& e, const StepFigures& f, double& value, std::string& reason) {
  if (!Recorded(f, reason)) return false;
  const ToneMeasurement tone =
      f.levels.size() > kLastLevelBin
          ? ToneLevelInSpectrum(f.levels.data(), f.sampleCount, f.binWidth, e.frequency)
          : ToneMeasurement{};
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
  const DistortionMeasurement d =
      f.levels.size() > kLastLevelBin
          ? HarmonicDistortionInSpectrum(f.levels.data(), f.sampleCount, f.binWidth,
                                         f.toneFrequency)
          : DistortionMeasurement{};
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

// The sweep's tone level furthest from the reference frequency's, signed
// (the first one on ties); only when every sweep frequency was measured.
bool Response(const PlanExpectation& e, const StepFigures& f, double& value, std::string& reason) {
  if (f.swept < kSweepSteps) {
    reason = "no data";
    return false;
  }
  const auto reference = std::find_if(f.sweep.begin(), f.sweep.end(), [&](const SweepEntry& entry) {
    return entry.Frequency == e.frequency;
  });
  if (reference == f.sweep.end()) {
    reason = "no reference";
    return false;
  }
  double worst = 0;
  bool first = true;
  for (const SweepEntry& entry : f.sweep) {
    const double deviation = entry.Level - reference->Level;
    if (first || std::fabs(deviation) > std::fabs(worst)) worst = deviation;
    first = false;
  }
  value = worst;
  return true;
}

using Action = PlanStep::Action;
constexpr PlanCheckKind kKinds[] = {
    // words, takes a frequency, unit, limits, follows, distortion mode, follows the tones,
    // refused when, measured by, drawn as
    {"peak frequency", false, "Hz", RangeLimits, Action::Record, -1, true, PeakSeesTheTones,
     PeakFrequency, PlanPicture::PeakFrequency},
    {"peak level", false, "dB SPL", RangeLimits, Action::Record, -1, true, PeakSeesTheTones,
     PeakLevel, PlanPicture::PeakLevel},
    {"level at", true, "dB SPL", RangeLimits, Action::Record, -1, false, LevelInSpectrum, LevelAt,
     PlanPicture::LevelAtFrequency},
    {"tone level at", true, "dB SPL", RangeLimits, Action::Record, -1, false, LevelInSpectrum,
     ToneLevel, PlanPicture::LevelAtFrequency},
    {"thd", false, "%", RangeLimits, Action::Record, 0, true, HarmonicsOfATone, HarmonicDistortion,
     PlanPicture::None},
    {"tdc", false, "%", RangeLimits, Action::Record, 1, true, DistortionOfATone, Distortion,
     PlanPicture::None},
    {"time peak", false, "dB SPL", RangeLimits, Action::Record, -1, false, Measurable, TimePeak,
     PlanPicture::None},
    {"response", false, "dB", WithinOfLimits, Action::Sweep, -1, false, Measurable, Response,
     PlanPicture::SweepRelative},
};

}  // namespace

std::span<const PlanCheckKind> PlanCheckKinds() { return kKinds; }

const PlanCheckKind* FindCheckKind(std::string_view words) {
  for (const PlanCheckKind& kind : kKinds) {
    if (words == kind.words) return &kind;
  }
  return nullptr;
}
