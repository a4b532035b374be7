// The windowed 8192-point spectrum of the recorded block, in dB SPL.
#pragma once

#include <cstdint>

#include "core/MeasurementState.h"

// The whole pipeline on the measurement state: clear SpectrumIm, Hann window
// over SampleCount samples of SignalRe, bit reversal, transform with 1/N
// scaling, magnitudes, levels in dB SPL for bins 0 to 4096. Works in place on
// SignalRe and SpectrumIm (indices 0 to 8191) and allocates nothing; the
// results are bit for bit those of the plain radix-2 recurrence pipeline.
void ComputeSpectrum();

// Multiplies elements 0 to count - 1 by (1 - cos(2π·(i - 1)/count))/2; a
// count of 0 or less does nothing. Elements from 8192 on are never weighted.
// The weights are kept for the last count used.
void ApplyHannWindow(int16_t count, Real* samples);
// Bit-reversal permutation of elements 0 to last, both arrays together, for
// power-of-two lengths last + 1; other lengths are left alone.
void BitReverse(int16_t last, Real* re, Real* im);
// In-place forward transform of bit-reversed data, divided by last + 1, with
// the twiddles of each stage from the recurrence U = U·W. Built for the one
// length the program uses, last = 8191; any other length is left alone.
void Fft(int16_t last, Real* re, Real* im);
// x to the power y: e^(y·ln x), 0 for x = 0. This and every function below
// computes with dsp/PortableMath.h: the same bits on every build.
Real RealPower(Real x, Real y);
// The level conversion of the spectrum and the time signal:
// 20·ln(v / sensitivity / kReferencePressurePa) / ln 10, and kFloorLevelDb where
// that ratio is below kLowestLevelRatio.
constexpr Real kReferencePressurePa = 0.00002;
constexpr Real kLowestLevelRatio = 0.001;
constexpr Real kFloorLevelDb = -100;
// The sensitivity the spectrum conversion stores before it converts.
constexpr Real kSpectrumSensitivity = 2000.0;
Real LevelDbSpl(Real value, Real sensitivity);
// Magnitude to dB SPL; stores kSpectrumSensitivity into Sensitivity first.
Real SpectrumToDbSpl(Real x);
