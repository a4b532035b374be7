// The vectorised passes of the 8192-point spectrum, compiled once per
// instruction set (dsp/SpectrumKernel.inl) and chosen at run time. Every pass
// performs exactly the arithmetic of the plain radix-2 recurrence pipeline,
// element by element, in an order that suits the vector units, so all
// variants give bit-identical results.
#pragma once

struct SpectrumKernels {
  const char* name;
  // samples[i] *= weights[i] for i = 0 to count - 1 (count at most 8192).
  void (*window)(const double* weights, int count, double* samples);
  // Bit-reversal permutation and the 13 radix-2 stages of the transform of
  // re + i·im, in place, without the division by 8192. stepRe[L], stepIm[L]
  // (L = 1 to 13) are the twiddle steps cos(π/h), -sin(π/h) of the stage with
  // half-size h = 2^(L-1); twiddleRe and twiddleIm are 8192-element scratch
  // arrays for the running twiddles of the call.
  void (*transform)(double* re, double* im, const double* stepRe, const double* stepIm,
                    double* twiddleRe, double* twiddleIm);
  // re and im divided by 8192, then im replaced by sqrt(re² + im²), for
  // elements 0 to 8191.
  void (*scaleToMagnitudes)(double* re, double* im);
  // values[k] = SpectrumToDbSpl(values[k] · 1.414 · 1.5 / 4295000) + 6 for k =
  // 0 to count - 1, with the same operations as that function and
  // PortableLog, element by element.
  void (*levels)(double* values, int count);
  // The tone measurements' passes over level spectra (dsp/ToneMeasurement.cpp),
  // lane by lane PortableExp and PortableLog (dsp/PortableMathVectors.h); a
  // group of eight values outside those paths' range goes through `one`
  // (the scalar function) instead. levelPowers: powers[k] = (add ? powers[k]
  // : 0) + 10^(levels[k]/10); powerLevels: levels[k] = 10·log10(powers[k] /
  // divisor).
  void (*levelPowers)(const double* levels, double* powers, int count, bool add, double (*one)(double));
  void (*powerLevels)(const double* powers, double divisor, double* levels, int count, double (*one)(double));
};

const SpectrumKernels& SpectrumKernelsBase();
#if defined(__x86_64__) || defined(__i386__)
const SpectrumKernels& SpectrumKernelsAvx2();
#endif
// Only where the build ships it (KESVO_SPECTRUM_AVX512, see dsp/CMakeLists.txt).
#if defined(KESVO_SPECTRUM_AVX512)
const SpectrumKernels& SpectrumKernelsAvx512();
#endif
