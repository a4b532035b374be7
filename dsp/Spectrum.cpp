#include "dsp/Spectrum.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/Numbers.h"
#include "dsp/PortableMath.h"
#include "dsp/SpectrumPasses.h"

namespace {

constexpr int kStages = 13;

// The window weights of the last window length used; computed again only
// when SampleCount changes.
alignas(64) double gWeights[kFftPoints];
int gWeightsCount = 0;

// The running twiddles of one transform (rebuilt by every call).
alignas(64) double gTwiddleRe[kFftPoints];
alignas(64) double gTwiddleIm[kFftPoints];

// The twiddle step of every stage: one cosine and one sine each.
struct TwiddleSteps {
  double re[kStages + 1] = {};
  double im[kStages + 1] = {};
};

const TwiddleSteps& Steps() {
  static const TwiddleSteps steps = [] {
    TwiddleSteps s;
    for (int stage = 1; stage <= kStages; ++stage) {
      int le = static_cast<int>(RoundHalfEven(RealPower(2, stage)));
      int le1 = le / 2;
      s.re[stage] = PortableCos(std::numbers::pi / le1);
      s.im[stage] = -PortableSin(std::numbers::pi / le1);
    }
    return s;
  }();
  return steps;
}

const SpectrumKernels* gKernels = nullptr;

}  // namespace

std::array<const SpectrumKernels*, kMaxSpectrumKernels> RunnableSpectrumKernels() {
  std::array<const SpectrumKernels*, kMaxSpectrumKernels> kernels{};
  size_t count = 0;
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
#if defined(KESVO_SPECTRUM_AVX512)
  if (__builtin_cpu_supports("avx512f")) kernels[count++] = &SpectrumKernelsAvx512();
#endif
  if (__builtin_cpu_supports("avx2")) kernels[count++] = &SpectrumKernelsAvx2();
#endif
  kernels[count] = &SpectrumKernelsBase();
  return kernels;
}

const SpectrumKernels& ActiveSpectrumKernels() {
  if (!gKernels) gKernels = RunnableSpectrumKernels().front();
  return *gKernels;
}

void UseSpectrumKernels(const SpectrumKernels& kernels) { gKernels = &kernels; }

void ApplyHannWindow(int16_t count, Real* samples) {
  const int n = count;
  if (n <= 0) return;
  // Elements from 8192 on are never part of the transform; they are left
  // alone whatever the count.
  const int weighted = std::min(n, kFftPoints);
  if (n != gWeightsCount) {
    for (int i = 0; i < weighted; ++i) {
      gWeights[i] = (1 - PortableCos((i - 1) * 6.283185307179586477 / n)) / 2;
    }
    gWeightsCount = n;
  }
  ActiveSpectrumKernels().window(gWeights, weighted, samples);
}

void BitReverse(int16_t last, Real* re, Real* im) {
  // Counter form on positions counted from 1; defined for power-of-two
  // lengths only, anything else is left alone.
  const int n = last + 1;
  if (n < 2 || (n & (n - 1)) != 0) return;
  int j = 1;
  for (int i = 1; i <= n - 1; ++i) {
    if (i < j) {
      std::swap(re[i - 1], re[j - 1]);
      std::swap(im[i - 1], im[j - 1]);
    }
    int k = n / 2;
    while (k < j) {
      j -= k;
      k /= 2;
    }
    j += k;
  }
}

void Fft(int16_t last, Real* re, Real* im) {
  if (last != kFftPoints - 1) return;
  // The fast transform takes its input in natural order and does the bit
  // reversal itself; the reversal is its own inverse, so reversing the
  // caller's already reversed data first gives the same result.
  BitReverse(last, re, im);
  const TwiddleSteps& steps = Steps();
  ActiveSpectrumKernels().transform(re, im, steps.re, steps.im, gTwiddleRe, gTwiddleIm);
  for (int i = 0; i < kFftPoints; ++i) {
    re[i] = re[i] / kFftPoints;
    im[i] = im[i] / kFftPoints;
  }
}

Real RealPower(Real x, Real y) {
  if (x == 0) return 0;
  return PortableExp(y * PortableLog(x));
}

Real LevelDbSpl(Real value, Real sensitivity) {
  Real r = value / sensitivity / kReferencePressurePa;
  if (r < kLowestLevelRatio) return kFloorLevelDb;
  return 20 * PortableLog(r) / std::numbers::ln10;
}

Real SpectrumToDbSpl(Real x) {
  State.Sensitivity = kSpectrumSensitivity;
  return LevelDbSpl(x, State.Sensitivity);
}

void ClearAndWindow(int16_t count) {
  std::memset(State.SpectrumIm, 0, kFftPoints * sizeof(Real));
  ApplyHannWindow(count, State.SignalRe);
}

void TransformUnscaled() {
  const TwiddleSteps& steps = Steps();
  ActiveSpectrumKernels().transform(State.SignalRe, State.SpectrumIm, steps.re, steps.im,
                                    gTwiddleRe, gTwiddleIm);
}

void ScaleToMagnitudes() {
  ActiveSpectrumKernels().scaleToMagnitudes(State.SignalRe, State.SpectrumIm);
}

void MagnitudesToLevels() {
  // Per bin SpectrumToDbSpl(magnitude · 1.414 · 1.5 / 4295000) + 6, on vectors.
  State.Sensitivity = kSpectrumSensitivity;
  ActiveSpectrumKernels().levels(State.SpectrumIm, kLastLevelBin + 1);
}

void ComputeSpectrum() {
  ClearAndWindow(static_cast<int16_t>(State.SampleCount));
  TransformUnscaled();
  ScaleToMagnitudes();
  MagnitudesToLevels();
}
