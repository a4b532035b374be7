// Tone measurements that hold wherever a frequency falls between bins: a
// tone's level and frequency, its harmonic distortion, and the sweep's
// response. They read the same spectrum levels the window shows, but correct
// for the Hann window's main lobe, so a tone a third of a bin off a bin centre
// reads its true level (the bin itself reads up to 1.4 dB low), and harmonics
// are read where they lie, at multiples of the measured frequency, not at
// multiples of the rounded stimulus bin. The window's readouts (Analysis.h)
// stay as they are; these are the figures a plan judges and the sweep stores.
//
// Everything here returns plain values and allocates nothing.
#pragma once

#include <cstdint>

#include "core/MeasurementState.h"

// A tone's level in dB SPL on the spectrum's scale (the level the same tone
// reads when it lies exactly on a bin centre) and its measured frequency.
struct ToneMeasurement {
  bool measured = false;  // false: no spectrum, or the frequency lies outside it
  Real level = 0;         // dB SPL
  Real frequency = 0;     // Hz
};

// Total harmonic distortion of a tone: harmonics 2 and up at multiples of the
// tone's measured frequency, below the spectrum's top (bin 4096), each read as
// a tone level; THD = 100 x root of the summed squared amplitude ratios.
//
// Noise: every harmonic's power is read over the four bins of its main lobe
// and the noise floor is estimated around it (from the median power of the
// bins 4 to 19 bins either side). A harmonic whose main-lobe power does not reach
// kHarmonicDetectionRatio times the noise expected there counts as 0 (it is
// indistinguishable from the floor); one that does counts with that expected
// noise subtracted. So harmonics buried in noise add nothing, and the others
// carry no noise bias.
struct DistortionMeasurement {
  bool measured = false;  // false: no tone measurement, or the tone lies too low
  Real thdPercent = 0;
  int harmonicCount = 0;       // harmonics located below the spectrum's top
  int harmonicsAboveNoise = 0; // of these, the ones that count
  ToneMeasurement tone;        // the fundamental
};

// Main-lobe power against expected noise power at which a harmonic counts
// (4.8 dB): noise alone reaches it at about one harmonic in a hundred, and a
// harmonic 11 dB above the floor per bin is still taken nearly always.
constexpr Real kHarmonicDetectionRatio = 3.0;
// Bins either side of the nearest bin searched for the tone's peak.
constexpr int kToneSearchBins = 2;
// Harmonics are read below this bin: within 2 bins of the spectrum's top a
// harmonic's main lobe and that of its mirror image about bin 4096 overlap;
// their sum depends on their phases, which the levels do not hold.
constexpr Real kHighestHarmonicBin = kLastLevelBin - 2;
// Lowest tone bin for a distortion measurement: below it the harmonics'
// noise neighbourhoods overlap each other.
constexpr int kLowestDistortionBin = 16;

// The tone near `nearFrequency` (Hz) in a spectrum of levels (bins 0 to 4096,
// dB SPL) computed from `sampleCount` Hann-weighted samples with bins
// `binWidth` Hz apart: the largest bin within kToneSearchBins of the nearest
// bin, its offset from the tone found from the three bins around it through
// the window's exact transform, and its level raised by the window's loss at
// that offset. A tone on a bin centre reads that bin's level.
ToneMeasurement ToneLevelInSpectrum(const Real* levels, int32_t sampleCount, Real binWidth,
                                    Real nearFrequency);

// Harmonic distortion of the tone near `toneFrequency` in the same spectrum.
DistortionMeasurement HarmonicDistortionInSpectrum(const Real* levels, int32_t sampleCount,
                                                   Real binWidth, Real toneFrequency);

// |W(offset)| / |W(0)|: the Hann window over `sampleCount` samples (the last
// sample is never filled by a recording, so sampleCount - 1 weights count),
// transformed at `offset` bins of the 8192-point transform, relative to its
// value at 0. The loss of a tone `offset` bins from the bin it is read at.
Real WindowResponse(int32_t sampleCount, Real offset);

// The measurements on the last recording's spectrum (State.SpectrumIm,
// State.SampleCount, State.BinWidth), for test plans and the sweep.
//
// The tone near `nearFrequency`: its level in dB SPL and measured frequency.
ToneMeasurement MeasureToneLevel(Real nearFrequency);
// THD in percent of the tone near `toneFrequency` (the latched channel's).
DistortionMeasurement MeasureHarmonicDistortion(Real toneFrequency);

// The sweep table's response: every stored level against the level stored at
// `referenceFrequency`. `worstDeviation` is the deviation of largest size,
// signed (the first one on ties), at `worstFrequency`.
struct SweepResponse {
  bool measured = false;  // false: no entries, or none at the reference frequency
  Real worstDeviation = 0;
  Real worstFrequency = 0;
  int entries = 0;  // entries compared
};
SweepResponse MeasureSweepResponse(Real referenceFrequency);
