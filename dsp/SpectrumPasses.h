// The steps of ComputeSpectrum on the measurement state, exposed so that the
// benchmark can run the very same window, magnitude and level code around a
// different transform.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "dsp/SpectrumKernels.h"

// The kernel variants this build ships that this processor executes, best
// first, the plain one last; the remaining places are null.
constexpr size_t kMaxSpectrumKernels = 3;
std::array<const SpectrumKernels*, kMaxSpectrumKernels> RunnableSpectrumKernels();
// The vector kernels chosen for this processor (once, on first use): the
// first of RunnableSpectrumKernels.
const SpectrumKernels& ActiveSpectrumKernels();
// Replaces that choice (tests run every variant the processor supports).
void UseSpectrumKernels(const SpectrumKernels& kernels);

// SpectrumIm[0..8191] = 0, then the Hann window over `count` samples of
// SignalRe.
void ClearAndWindow(int16_t count);
// Bit reversal and transform of (SignalRe, SpectrumIm), without the 1/N
// scaling.
void TransformUnscaled();
// Division by 8192, then SpectrumIm[k] = |X[k]| for k = 0 to 8191.
void ScaleToMagnitudes();
// Bins 0 to 4096 of SpectrumIm from magnitude to level in dB SPL.
void MagnitudesToLevels();
