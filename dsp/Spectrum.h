// The windowed 8192-point spectrum of the recorded block, in dB SPL.
#pragma once

#include <cstdint>

#include "core/MeasurementState.h"

// The whole pipeline on the measurement state: clear SpectrumIm, Hann window
// over SampleCount samples of SignalRe, bit reversal, transform with 1/N
// scaling, magnitudes, levels in dB SPL for bins 0 to 4096.
void ComputeSpectrum();

void ApplyHannWindow(int16_t count, Real* samples);
void BitReverse(int16_t last, Real* re, Real* im);
void Fft(int16_t last, Real* re, Real* im);
Real RealPower(Real x, Real y);
// Magnitude to dB SPL; stores 2000.0 into Sensitivity first.
Real SpectrumToDbSpl(Real x);
