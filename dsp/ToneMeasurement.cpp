#include "dsp/ToneMeasurement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/PortableMath.h"
#include "dsp/SpectrumPasses.h"

namespace {

constexpr Real kPi = std::numbers::pi;

// Sum of e^(-2πi·mu·t/N) over t = 0 to m - 1 without its phase factor:
// sin(π·mu·m/N) / sin(π·mu/N), m at mu = 0.
Real Dirichlet(Real mu, int m) {
  const Real denominator = PortableSin(kPi * mu / kFftPoints);
  if (std::fabs(denominator) < 1e-12) return m;
  return PortableSin(kPi * mu * m / kFftPoints) / denominator;
}

// |W(nu)| of the weights (1 - cos(2π(t - 1)/n))/2, t = 0 to n - 2, at nu bins.
// Writing the cosine as two exponentials makes W three Dirichlet sums, at nu
// and at nu -/+ N/n; after their common phase is taken out,
//   W ~ S(nu)/2 + (e^(-iφ) S(nu - N/n) + e^(iφ) S(nu + N/n))/4,  φ = 4π/n.
Real WindowMagnitude(int n, Real nu) {
  const int m = n - 1;
  const Real shift = static_cast<Real>(kFftPoints) / n;
  const Real centre = Dirichlet(nu, m);
  const Real below = Dirichlet(nu - shift, m);
  const Real above = Dirichlet(nu + shift, m);
  const Real phi = 4 * kPi / n;
  const Real re = centre / 2 + PortableCos(phi) * (below + above) / 4;
  const Real im = PortableSin(phi) * (above - below) / 4;
  return std::sqrt(re * re + im * im);
}

// Power on the spectrum's scale of a level: 10^(L/10).
Real LevelPower(Real level) { return PortableExp(level * (std::numbers::ln10 / 10)); }

// Level of a power on the spectrum's scale: 10·log10(P).
Real PowerLevel(Real power) { return 10 * PortableLog(power) / std::numbers::ln10; }

// The bins beyond either end of the spectrum read as their mirror images
// (the transform of a real block is symmetric about bins 0 and 4096).
int MirroredBin(int bin) {
  if (bin < 0) bin = -bin;
  if (bin > kLastLevelBin) bin = 2 * kLastLevelBin - bin;
  return std::clamp(bin, 0, kLastLevelBin);
}

Real BinPower(const Real* levels, int bin) { return LevelPower(levels[MirroredBin(bin)]); }

// Sum of LevelPower(levels[k]) for k = from to to - 1, with the powers from
// the vector kernels: eight partial sums over whole groups of eight, then
// the rest.
Real SumOfLevelPowers(const Real* levels, int from, int to) {
  Real powers[kLastLevelBin + 1];
  const int count = std::max(0, to - from);
  ActiveSpectrumKernels().levelPowers(levels + from, powers, count, false, LevelPower);
  Real sums[8] = {};
  int k = 0;
  for (; k + 8 <= count; k += 8) {
    for (int l = 0; l < 8; ++l) sums[l] += powers[k + l];
  }
  Real sum = 0;
  for (Real s : sums) sum += s;
  for (; k < count; ++k) sum += powers[k];
  return sum;
}

// Mean noise power per bin from the bins `nearDistance` to `farDistance`
// either side of `centre`: their median power divided by ln 2 (a noise
// bin's power is exponentially distributed, whose median is ln 2 times its
// mean). The median ignores a stray tone among them. Levels rise with power,
// so the median is taken on the levels and only its two middle bins are
// turned into powers.
Real NoiseMeanNear(const Real* levels, int centre, int nearDistance, int farDistance) {
  constexpr int kMaxBins = 2 * 64;
  Real bins[kMaxBins];
  int count = 0;
  for (int d = nearDistance; d <= farDistance && count + 2 <= kMaxBins; ++d) {
    bins[count++] = levels[MirroredBin(centre - d)];
    bins[count++] = levels[MirroredBin(centre + d)];
  }
  Real* upper = bins + count / 2;
  std::nth_element(bins, upper, bins + count);
  const Real lower = *std::max_element(bins, upper);
  const Real median = (LevelPower(lower) + LevelPower(*upper)) / 2;
  return median / std::numbers::ln2;
}

// The shape the three bins around a tone take, as a function of the tone's
// offset from the middle one: (a(+1) - a(-1)) / (a(-1) + 2a(0) + a(+1)),
// with a the window's magnitude; odd, increasing on -1/2 to 1/2.
Real ThreeBinShape(int n, Real offset) {
  const Real left = WindowMagnitude(n, -1 - offset);
  const Real middle = WindowMagnitude(n, -offset);
  const Real right = WindowMagnitude(n, 1 - offset);
  return (right - left) / (left + 2 * middle + right);
}

// The offset in -1/2 to 1/2 whose shape is `shape` (clamped to that range),
// by false position with the Illinois step on the bracket.
Real OffsetForShape(int n, Real shape) {
  if (shape == 0) return 0;
  Real lo = 0, fLo = -shape;
  Real hi = shape > 0 ? 0.5 : -0.5;
  Real fHi = ThreeBinShape(n, hi) - shape;
  if ((fHi < 0) == (fLo < 0)) return hi;  // beyond half a bin: the peak would be the next bin
  int side = 0;
  Real x = lo;
  for (int i = 0; i < 40; ++i) {
    x = hi - fHi * (hi - lo) / (fHi - fLo);
    const Real fx = ThreeBinShape(n, x) - shape;
    if (fx == 0 || std::fabs(hi - lo) < 1e-12) break;
    if ((fx < 0) == (fHi < 0)) {
      hi = x;
      fHi = fx;
      if (side == -1) fLo /= 2;
      side = -1;
    } else {
      lo = x;
      fLo = fx;
      if (side == 1) fHi /= 2;
      side = 1;
    }
    if (std::fabs(fx) < 1e-15) break;
  }
  return x;
}

bool Usable(int32_t sampleCount, Real binWidth, Real frequency) {
  return sampleCount >= 3 && binWidth > 0 && frequency >= 0 &&
         frequency <= kLastLevelBin * binWidth;
}

// Power of a harmonic at `position` bins (on the scale of a bin-centre
// tone), or 0 when it does not stand out of the noise around it.
Real HarmonicPower(const Real* levels, int n, Real position, bool& aboveNoise) {
  // The four bins around the position lie inside the main lobe (about 2 bins
  // either side); together they hold nearly all of its energy, whatever the
  // offset, and their share is known exactly from the window's transform.
  constexpr int kLobeBins = 4;
  const int first = static_cast<int>(std::floor(position)) - 1;
  Real power = 0, weight = 0;
  for (int j = first; j < first + kLobeBins; ++j) {
    power += BinPower(levels, j);
    const Real w = WindowMagnitude(n, j - position);
    weight += w * w;
  }
  const Real centre = WindowMagnitude(n, 0);
  weight /= centre * centre;

  // Noise: from the bins kHarmonicNoiseNearBins to kHarmonicNoiseFarBins
  // from the nearest bin, clear of the main lobe.
  const int nearest = static_cast<int>(std::nearbyint(position));
  const Real expectedNoise =
      kLobeBins * NoiseMeanNear(levels, nearest, kHarmonicNoiseNearBins, kHarmonicNoiseFarBins);

  aboveNoise = power >= kHarmonicDetectionRatio * expectedNoise;
  if (!aboveNoise) return 0;
  return (power - expectedNoise) / weight;
}

}  // namespace

Real WindowResponse(int32_t sampleCount, Real offset) {
  if (sampleCount < 3) return 1;
  const int n = std::min<int32_t>(sampleCount, kFftPoints);
  return WindowMagnitude(n, offset) / WindowMagnitude(n, 0);
}

ToneMeasurement ToneLevelInSpectrum(const Real* levels, int32_t sampleCount, Real binWidth,
                                    Real nearFrequency) {
  ToneMeasurement result;
  if (!Usable(sampleCount, binWidth, nearFrequency)) return result;
  const int n = std::min<int32_t>(sampleCount, kFftPoints);

  const int nearest = static_cast<int>(std::nearbyint(nearFrequency / binWidth));
  const int from = std::max(0, nearest - kToneSearchBins);
  const int to = std::min(kLastLevelBin, nearest + kToneSearchBins);
  int peak = from;
  for (int k = from + 1; k <= to; ++k) {
    if (levels[k] > levels[peak]) peak = k;
  }

  const Real left = std::sqrt(BinPower(levels, peak - 1));
  const Real middle = std::sqrt(BinPower(levels, peak));
  const Real right = std::sqrt(BinPower(levels, peak + 1));
  const Real shape = (right - left) / (left + 2 * middle + right);
  const Real offset = std::isfinite(shape) ? OffsetForShape(n, shape) : 0;

  result.measured = true;
  result.frequency = (peak + offset) * binWidth;
  result.level = offset == 0 ? levels[peak]
                             : levels[peak] - 2 * PowerLevel(WindowResponse(n, offset));
  return result;
}

DistortionMeasurement HarmonicDistortionInSpectrum(const Real* levels, int32_t sampleCount,
                                                   Real binWidth, Real toneFrequency) {
  DistortionMeasurement result;
  result.tone = ToneLevelInSpectrum(levels, sampleCount, binWidth, toneFrequency);
  if (!result.tone.measured) return result;
  const Real toneBin = result.tone.frequency / binWidth;
  if (toneBin < kLowestDistortionBin) return result;
  const int n = std::min<int32_t>(sampleCount, kFftPoints);

  Real sum = 0;
  for (int h = 2; h * toneBin < kHighestHarmonicBin; ++h) {
    bool aboveNoise = false;
    sum += HarmonicPower(levels, n, h * toneBin, aboveNoise);
    ++result.harmonicCount;
    result.harmonicsAboveNoise += aboveNoise;
  }
  const Real tonePower = LevelPower(result.tone.level);
  result.measured = true;
  result.thdPercent = 100 * std::sqrt(sum / tonePower);
  return result;
}

ThdPlusNoiseMeasurement ThdPlusNoiseInSpectrum(const Real* levels, int32_t sampleCount,
                                               Real binWidth, Real toneFrequency) {
  ThdPlusNoiseMeasurement result;
  result.tone = ToneLevelInSpectrum(levels, sampleCount, binWidth, toneFrequency);
  if (!result.tone.measured) return result;
  const int first = static_cast<int>(std::ceil(kThdNoiseLowestHz / binWidth));
  const int toneBin = static_cast<int>(std::nearbyint(result.tone.frequency / binWidth));
  const int notchLow = toneBin - kThdNoiseNotchBins, notchHigh = toneBin + kThdNoiseNotchBins;
  if (notchLow <= first || notchLow > kLastLevelBin) return result;
  const int n = std::min<int32_t>(sampleCount, kFftPoints);

  // Everything outside the notch; bin 4096 (half the sampling rate) is its
  // own mirror image and counts half.
  Real sum = SumOfLevelPowers(levels, first, notchLow);
  sum += SumOfLevelPowers(levels, notchHigh + 1, kLastLevelBin);
  if (notchHigh < kLastLevelBin) sum += LevelPower(levels[kLastLevelBin]) / 2;
  // The notch's own noise, from the bins beside it (mirrored at the top).
  const int notchBins = std::min(notchHigh, kLastLevelBin) - notchLow + 1;
  sum += notchBins * NoiseMeanNear(levels, toneBin, kThdNoiseNotchBins + 1, 2 * kThdNoiseNotchBins);

  // Noise bandwidth of the window in bins: N·Σw²/(Σw)², in closed form for
  // the weights (1 - cos(2π(t - 1)/n))/2, t = 0 to n - 2 (the sums over a
  // whole period, less the missing weight at t = n - 1, sin²(2π/n)).
  const Real last = PortableSin(2 * kPi / n);
  const Real lastWeight = last * last;
  const Real sumW = n / 2.0 - lastWeight;
  const Real sumW2 = 3.0 * n / 8 - lastWeight * lastWeight;
  const Real bandwidth = kFftPoints * sumW2 / (sumW * sumW);

  result.measured = true;
  result.percent = 100 * std::sqrt(sum / (bandwidth * LevelPower(result.tone.level)));
  return result;
}

void AddLevelPowers(const Real* levels, Real* powerSum) {
  ActiveSpectrumKernels().levelPowers(levels, powerSum, kLastLevelBin + 1, true, LevelPower);
}

void PowerSumToLevels(const Real* powerSum, int count, Real* levels) {
  if (count <= 0) return;
  ActiveSpectrumKernels().powerLevels(powerSum, count, levels, kLastLevelBin + 1, PowerLevel);
}

void AverageLevelSpectra(const Real* const* spectra, int count, Real* averaged) {
  if (count <= 0) return;
  // Eight bins at a time over all spectra before any is written, so that
  // `averaged` may be one of the spectra.
  const SpectrumKernels& kernels = ActiveSpectrumKernels();
  for (int k = 0; k <= kLastLevelBin; k += 8) {
    const int bins = std::min(8, kLastLevelBin + 1 - k);
    Real sums[8] = {};
    for (int i = 0; i < count; ++i) kernels.levelPowers(spectra[i] + k, sums, bins, true, LevelPower);
    kernels.powerLevels(sums, count, averaged + k, bins, PowerLevel);
  }
}

ToneMeasurement MeasureToneLevel(Real nearFrequency) {
  return ToneLevelInSpectrum(State.SpectrumIm, State.SampleCount, State.BinWidth, nearFrequency);
}

DistortionMeasurement MeasureHarmonicDistortion(Real toneFrequency) {
  return HarmonicDistortionInSpectrum(State.SpectrumIm, State.SampleCount, State.BinWidth,
                                      toneFrequency);
}

SweepResponse MeasureSweepResponse(Real referenceFrequency) {
  SweepResponse result;
  const SweepEntry* entries = State.SweepResults;
  const int last = std::min(State.SweepResultCount, kSweepEntries - 1);
  Real reference = 0;
  for (int j = 0; j <= last; ++j) {
    if (entries[j].Frequency == referenceFrequency) {
      reference = entries[j].Level;
      result.measured = true;
      break;
    }
  }
  if (!result.measured) return result;
  for (int j = 0; j <= last; ++j) {
    const Real deviation = entries[j].Level - reference;
    if (std::fabs(deviation) > std::fabs(result.worstDeviation) || result.entries == 0) {
      result.worstDeviation = deviation;
      result.worstFrequency = entries[j].Frequency;
    }
    ++result.entries;
  }
  return result;
}
