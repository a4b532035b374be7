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
// and the noise floor is estimated around it (the median power of the bins
// 4 to 40 bins either side, over ln 2). A harmonic whose main-lobe power does
// not reach kHarmonicDetectionRatio times the noise expected there counts as
// 0 (it is indistinguishable from the floor); one that does counts with that
// expected noise subtracted. So harmonics buried in noise add nothing, and
// the others carry no noise bias.
//
// The rule is chosen from the statistics of the ratio it tests, T = (power of
// the four bins) / (4 x estimated mean noise per bin), for noise alone. The
// four bins of a Hann main lobe are correlated (adjacent bins 0.68, bins two
// apart 0.18), so their power is not a four-degree chi-square but a sum of
// exponentials weighted by the eigenvalues of their correlation, 2.27, 1.26,
// 0.41 and 0.06: with the noise known, P(T > 3) = 1.4 %, not 0.2 %, and
// P(T > 5.8) = 1e-4. The estimate of the noise adds its own spread (its bins
// are correlated too). Simulated over 1.26 million lobe positions in
// noise-only blocks of the simulated module (8000 samples, this window),
// with the noise from the median of the bins 4 to 60 bins either side, T
// exceeds 3.42 with probability 1e-2, 4.97 with 1e-3, 6.52 with 1e-4 and 7.03
// with 5e-5 (the former rule, a 32-bin estimate and T >= 3, let 3.1 % of
// noise-only harmonics through). A whole measurement reads noise as
// distortion when any of its harmonics passes: at most 46 harmonics (a 250 Hz
// tone) times the per-harmonic rate. kHarmonicDetectionRatio = 7 holds that
// family-wise rate to about 0.25 % (46 x 5e-5), so a distortion-free unit
// reads 0.00 % in more than 99 of 100 blocks at any tone and level
// (tests/test_tone_measurement.cpp measures 0.11 % over 15000 noise-only
// blocks, at most 0.5 % on any row of tones 250 to 5000 Hz, 30 to 60 dB
// above the noise).
//
// What it costs: a harmonic counts only when its own power stands well out of
// the noise. Its four bins hold 1.5 times its bin-centre power, so it needs a
// power 4 x (7 - 1) / 1.5 = 16 times (12 dB above) the mean noise per bin to
// reach the threshold on average (counted in about half the blocks), and 16
// dB above it to count in 99 of 100 blocks. At the simulated module's
// default noise floor (15 dB SPL per bin) and a 90 dB SPL tone, a harmonic
// down to 59 dB below the tone (0.11 %) is counted nearly always, one 63 dB
// below it (0.07 %) about half the time, and weaker ones add nothing.
struct DistortionMeasurement {
  bool measured = false;  // false: no tone measurement, or the tone lies too low
  Real thdPercent = 0;
  int harmonicCount = 0;       // harmonics located below the spectrum's top
  int harmonicsAboveNoise = 0; // of these, the ones that count
  ToneMeasurement tone;        // the fundamental
};

// Main-lobe power against expected noise power at which a harmonic counts
// (8.45 dB): noise alone reaches it at about 5 harmonics in 100000.
constexpr Real kHarmonicDetectionRatio = 7.0;
// Bins either side of a harmonic's nearest bin from which its noise is
// estimated: clear of its main lobe, and, for tones from 190 Hz (bin 65) up,
// clear of the neighbouring harmonics' lobes (below that, the median
// tolerates a few of their bins).
constexpr int kHarmonicNoiseNearBins = 4;
constexpr int kHarmonicNoiseFarBins = 60;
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

// THD+N: the power of everything in the spectrum but the tone, from 20 Hz
// (bin 7, above the leakage of any direct current) to 12000 Hz, relative to
// the tone's power, as the root of the ratio in percent, as analysers report
// it. Bin powers are converted to signal power through the window's noise
// bandwidth (N·Σw²/(Σw)², 1.536 bins for 8000 samples), so white noise, and
// a harmonic wherever it falls, count with their true power. The tone is
// left out as a notch of kThdNoiseNotchBins either side of it (its Hann
// leakage falls below 84 dB under the tone beyond that), and the notch
// counts the noise estimated beside it (median of the next 30 bins either
// side), so a pure tone in white noise reads its true ratio.
struct ThdPlusNoiseMeasurement {
  bool measured = false;  // false: no tone measurement, or the tone lies below 20 Hz + the notch
  Real percent = 0;
  ToneMeasurement tone;
};
constexpr int kThdNoiseNotchBins = 30;
constexpr Real kThdNoiseLowestHz = 20;
ThdPlusNoiseMeasurement ThdPlusNoiseInSpectrum(const Real* levels, int32_t sampleCount,
                                               Real binWidth, Real toneFrequency);

// Power average of level spectra (bins 0 to 4096, dB on the spectrum's
// scale): the mean of the bins' powers (squared magnitudes), as levels. The
// sum can be kept as blocks arrive: AddLevelPowers adds a spectrum's powers
// to `powerSum`, PowerSumToLevels turns a sum of `count` spectra into
// levels. AverageLevelSpectra does both over `count` spectra. Nothing is
// allocated; `averaged` may be one of the inputs.
void AddLevelPowers(const Real* levels, Real* powerSum);
void PowerSumToLevels(const Real* powerSum, int count, Real* levels);
void AverageLevelSpectra(const Real* const* spectra, int count, Real* averaged);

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
