#include "plan/PlanChecks.h"

#include <algorithm>
#include <cmath>

#include "core/CsvText.h"
#include "core/Numbers.h"
#include "core/TextRules.h"
#include "dsp/PortableMath.h"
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
  e.hasReference = true;
  e.hasLow = e.hasHigh = true;
  e.low = -within;
  e.high = within;
  e.limits = "within " + CsvNumberText(within) + " dB of " + CsvNumberText(e.frequency) + " Hz";
  return true;
}

// A mask's own line holds nothing after the colon: its points follow, each
// on a line of its own (read by the plan reader with RangeLimits). Its
// figure is the worst margin, which must not be negative.
bool MaskLimits(std::string_view text, PlanExpectation& e, std::string& error) {
  if (!text.empty()) {
    error = "the mask's points follow on lines of their own, indented under \"expect " + e.check +
            ":\"; nothing after the colon";
    return false;
  }
  e.masked = true;
  e.hasReference = e.kind->takesFrequency;
  e.pointUnit = e.hasReference ? "dB" : "dB SPL";
  e.hasLow = true;
  e.low = 0;
  e.limits = "margin at least 0 dB";
  return true;
}

// ---------------------------------------------------------------- refusals

std::string Measurable(const PlanExpectation&, const PlanTones&) { return {}; }

// Highest frequency a tone is measured at: 2 bins below the spectrum's top,
// where a tone's main lobe and its mirror image about bin 4096 overlap (the
// converters pass nothing from 12000 Hz up, so a tone there is not heard).
constexpr double kHighestToneHz = kHighestHarmonicBin * kBinWidthHz;

std::string ShownHz(double frequency) { return Hz(std::round(frequency * 100) / 100); }

// A check that follows the latched tones cannot follow one that lies at or
// above kHighestToneHz: its figures would be another tone's, a harmonic's or
// the noise's.
std::string LatchedTonesBelowTheTop(const PlanExpectation& e, const PlanTones& tones) {
  for (int ch = 0; ch < 2; ++ch) {
    if (tones.latch[ch] == PlanTones::Latch::On && tones.frequency[ch] >= kHighestToneHz) {
      return e.check + " cannot follow " + ChannelName(ch) + "'s tone at " + Hz(tones.frequency[ch]) +
             ": tones are measured below " + ShownHz(kHighestToneHz) +
             " (2 bins below the spectrum's top)";
    }
  }
  return {};
}

// The peak search starts at bin 100 (293 Hz): a latched tone below it is
// never the peak, whose figures would then be another tone's or a harmonic's.
std::string PeakSeesTheTones(const PlanExpectation& e, const PlanTones& tones) {
  if (std::string refusal = LatchedTonesBelowTheTop(e, tones); !refusal.empty()) return refusal;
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

// A tone level at a latched tone (within the bins the tone search covers)
// follows that tone, so the tone must lie below kHighestToneHz.
std::string ToneLevelOfAToneBelowTheTop(const PlanExpectation& e, const PlanTones& tones) {
  if (std::string refusal = LevelInSpectrum(e, tones); !refusal.empty()) return refusal;
  for (int ch = 0; ch < 2; ++ch) {
    if (tones.latch[ch] == PlanTones::Latch::On &&
        std::abs(BinOf(tones.frequency[ch]) - BinOf(e.frequency)) <= kToneSearchBins) {
      return LatchedTonesBelowTheTop(e, tones);
    }
  }
  return {};
}

// A distortion figure needs a latched tone within the spectrum.
std::string DistortionOfATone(const PlanExpectation& e, const PlanTones& tones) {
  double frequency = 0;
  if (!DistortionTone(tones, frequency)) return e.check + " needs a latched channel";
  return LatchedTonesBelowTheTop(e, tones);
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

// How far the tone's level must stand above the noise around it for a
// distortion figure to be one: below that the figure would be the noise's,
// or nothing at all (a dead microphone reads 0 % THD).
constexpr double kToneAboveNoiseDb = 20;
// The mean of a noise bin's power is its median's 1/ln 2: 1.59 dB above it.
constexpr double kNoiseMeanAboveMedianDb = 1.5917600346881504;
// The floor is taken as at least 0 dB SPL: a recording with no noise at all
// (a dead input whose words are only the rounding of a leak, which the
// simulated module gives with its gain and noise at their lowest) has no
// floor to compare with, and a tone below 20 dB SPL is no tone to judge a
// distortion limit on.
constexpr double kLowestNoiseFloorDb = 0;

// Whether the recording holds the tone the distortion readout follows: its
// level at least kToneAboveNoiseDb above the mean noise per bin (at least
// kLowestNoiseFloorDb), estimated
// as the median level of the bins beside the THD+N notch (kThdNoiseNotchBins
// + 1 to 2 kThdNoiseNotchBins bins either side, within the spectrum).
bool ToneFound(const StepFigures& f, std::string& reason) {
  if (!Recorded(f, reason)) return false;
  reason = "no tone";
  if (f.levels.size() <= kLastLevelBin || f.binWidth <= 0) return false;
  const ToneMeasurement tone =
      ToneLevelInSpectrum(f.levels.data(), f.sampleCount, f.binWidth, f.toneFrequency);
  if (!tone.measured) return false;
  const int centre = RoundToInt32(tone.frequency / f.binWidth);
  Real beside[2 * kThdNoiseNotchBins];
  size_t count = 0;
  for (int d = kThdNoiseNotchBins + 1; d <= 2 * kThdNoiseNotchBins; ++d) {
    for (int bin : {centre - d, centre + d}) {
      if (bin >= 0 && bin <= kLastLevelBin) beside[count++] = f.levels[static_cast<size_t>(bin)];
    }
  }
  if (count == 0) return false;
  Real* middle = beside + count / 2;
  std::nth_element(beside, middle, beside + count);
  const double floor = std::max(*middle + kNoiseMeanAboveMedianDb, kLowestNoiseFloorDb);
  if (!(tone.level - floor >= kToneAboveNoiseDb)) return false;
  reason.clear();
  return true;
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
  if (!ToneFound(f, reason)) return false;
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

// THD+N of the tone the distortion readout follows: everything but the tone
// from 20 Hz to the spectrum's top, relative to the tone.
bool ThdPlusNoise(const PlanExpectation&, const StepFigures& f, double& value,
                  std::string& reason) {
  if (!ToneFound(f, reason)) return false;
  const ThdPlusNoiseMeasurement d =
      ThdPlusNoiseInSpectrum(f.levels.data(), f.sampleCount, f.binWidth, f.toneFrequency);
  if (!d.measured) {
    reason = "no distortion figure";
    return false;
  }
  value = d.percent;
  return true;
}

// The window's distortion readout in the mode the row names (TDC).
bool Distortion(const PlanExpectation&, const StepFigures& f, double& value, std::string& reason) {
  if (!ToneFound(f, reason)) return false;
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
  if (f.swept < f.sweepPlanned) {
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

// The limit at `frequency` between two mask points: linear in dB over the
// logarithm of frequency; only where both points state it (or at a point).
bool MaskLimitAt(const PlanMaskPoint& a, const PlanMaskPoint& b, double frequency, bool PlanMaskPoint::*has,
                 double PlanMaskPoint::*limit, double& value) {
  if (frequency == a.frequency && a.*has) {
    value = a.*limit;
    return true;
  }
  if (frequency == b.frequency && b.*has) {
    value = b.*limit;
    return true;
  }
  if (!(a.*has && b.*has)) return false;
  const double t = PortableLog(frequency / a.frequency) / PortableLog(b.frequency / a.frequency);
  value = a.*limit + t * (b.*limit - a.*limit);
  return true;
}

// The worst margin over the mask's curve (negative outside), with the
// frequency where it occurs as the reason shown beside the verdict.
bool MaskMargin(const PlanExpectation& e, const StepFigures& f, double& value, std::string& reason) {
  std::vector<MaskCurvePoint> curve;
  if (!MaskCurve(e, f, curve, reason)) return false;
  bool first = true;
  for (const MaskCurvePoint& p : curve) {
    double margin = HUGE_VAL;
    if (p.hasLow) margin = std::min(margin, p.value - p.low);
    if (p.hasHigh) margin = std::min(margin, p.high - p.value);
    if (first || margin < value) {
      value = margin;
      reason = "worst at " + Hz(p.frequency);
    }
    first = false;
  }
  if (first) {
    reason = "no sweep frequency within the mask";
    return false;
  }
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
    {"tone level at", true, "dB SPL", RangeLimits, Action::Record, -1, false, ToneLevelOfAToneBelowTheTop,
     ToneLevel, PlanPicture::LevelAtFrequency},
    {"thd", false, "%", RangeLimits, Action::Record, 0, true, HarmonicsOfATone, HarmonicDistortion,
     PlanPicture::None},
    {"thd+n", false, "%", RangeLimits, Action::Record, -1, true, DistortionOfATone, ThdPlusNoise,
     PlanPicture::None},
    {"tdc", false, "%", RangeLimits, Action::Record, 1, true, DistortionOfATone, Distortion,
     PlanPicture::None},
    {"time peak", false, "dB SPL", RangeLimits, Action::Record, -1, false, Measurable, TimePeak,
     PlanPicture::None},
    {"response", false, "dB", WithinOfLimits, Action::Sweep, -1, false, Measurable, Response,
     PlanPicture::SweepRelative},
    {"response mask of", true, "dB", MaskLimits, Action::Sweep, -1, false, Measurable, MaskMargin,
     PlanPicture::SweepMask},
    {"level mask", false, "dB", MaskLimits, Action::Sweep, -1, false, Measurable, MaskMargin,
     PlanPicture::SweepMask},
};

}  // namespace

std::span<const PlanCheckKind> PlanCheckKinds() { return kKinds; }

double HighestToneFrequency() { return kHighestToneHz; }

bool ReadRangeLimits(std::string_view text, PlanExpectation& e, std::string& error) {
  return RangeLimits(text, e, error);
}

bool MaskCurve(const PlanExpectation& e, const StepFigures& f, std::vector<MaskCurvePoint>& curve,
               std::string& reason) {
  curve.clear();
  if (f.swept < f.sweepPlanned || e.mask.size() < 2) {
    reason = "no data";
    return false;
  }
  double reference = 0;
  if (e.hasReference) {
    const auto at = std::find_if(f.sweep.begin(), f.sweep.end(),
                                 [&](const SweepEntry& entry) { return entry.Frequency == e.frequency; });
    if (at == f.sweep.end()) {
      reason = "no reference";
      return false;
    }
    reference = at->Level;
  }
  for (const SweepEntry& entry : f.sweep) {
    const double frequency = entry.Frequency;
    if (frequency < e.mask.front().frequency || frequency > e.mask.back().frequency) continue;
    size_t i = 0;
    while (i + 2 < e.mask.size() && frequency > e.mask[i + 1].frequency) ++i;
    MaskCurvePoint p;
    p.frequency = frequency;
    p.value = entry.Level - reference;
    p.hasLow = MaskLimitAt(e.mask[i], e.mask[i + 1], frequency, &PlanMaskPoint::hasLow, &PlanMaskPoint::low, p.low);
    p.hasHigh =
        MaskLimitAt(e.mask[i], e.mask[i + 1], frequency, &PlanMaskPoint::hasHigh, &PlanMaskPoint::high, p.high);
    curve.push_back(p);
  }
  return true;
}

const PlanCheckKind* FindCheckKind(std::string_view words) {
  for (const PlanCheckKind& kind : kKinds) {
    if (words == kind.words) return &kind;
  }
  return nullptr;
}
