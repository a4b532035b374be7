// A plain, line-by-line transcription of the spectrum pipeline, kept as the
// reference that the fast ComputeSpectrum must match bit for bit. It shares no
// code with dsp/: every step is written out again in its simplest form. Only
// the elementary functions (log, exp, sin, cos) are the product's own
// (dsp/PortableMath.h), so that the results are the same bits on every
// build; tests/test_spectrum.cpp checks those against long double.
#pragma once

#include <cstdint>

namespace oracle {

constexpr int kPoints = 8192;

// Weights elements 0 to count - 1 (count at most 8192) with the raised
// cosine whose angle starts one sample early.
void ApplyHannWindow(int16_t count, double* samples);

// Bit-reversal permutation of elements 0 to last, counter form.
void BitReverse(int16_t last, double* re, double* im);

// Radix-2 decimation-in-time transform with recurrence twiddles, divided by
// last + 1.
void Fft(int16_t last, double* re, double* im);

double RealPower(double x, double y);

// Level of a scaled magnitude; stores 2000.0 into `sensitivity` first.
double SpectrumToDbSpl(double x, double& sensitivity);

// The whole pipeline on two 8192-element arrays: clear `im`, window
// `sampleCount` samples of `re`, transform, magnitudes, levels of bins 0 to
// 4096.
void ComputeSpectrum(int32_t sampleCount, double* re, double* im, double& sensitivity);

}  // namespace oracle
