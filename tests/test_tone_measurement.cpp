// Tone level, harmonic distortion and sweep response on blocks made by the
// simulated module's own signal model with its default noise floor, checked
// against figures computed independently: the model's amplitudes turned into
// bin-centre levels by the level formula, the THD the model's harmonic ratios
// give, and the analytic first-order roll-off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "core/MeasurementState.h"
#include "dsp/PortableMath.h"
#include "dsp/Spectrum.h"
#include "dsp/SpectrumPasses.h"
#include "dsp/ToneMeasurement.h"
#include "module/SignalModel.h"

namespace {

namespace km = kesvo_module;

constexpr int kBlockWords = 8000;
constexpr double kRate = 24000.0;
constexpr double kBinWidth = kRate / 8192;
constexpr long double kTwoPi = 2 * std::numbers::pi_v<long double>;

// Sum of the Hann weights the spectrum puts on a recorded block (the block's
// last word is never stored), summed directly.
long double WeightSum() {
  long double sum = 0;
  for (int i = 0; i < kBlockWords - 1; ++i) sum += (1 - std::cos(kTwoPi * (i - 1) / kBlockWords)) / 2;
  return sum;
}

// The level a tone of word amplitude `amplitude` reads on a bin centre: a
// sample is 200 x its word, the bin holds (amplitude/2) x the weight sum,
// divided by 8192, and the level conversion applies.
double BinCentreLevel(double amplitude) {
  static const long double weights = WeightSum();
  const long double magnitude = 200.0L * amplitude / 2 * weights / 8192;
  return static_cast<double>(20 * std::log10(magnitude * 1.414L * 1.5L / 4295000 / 2000 / 0.00002L) + 6);
}

// Stores a block of words as a recording does and computes its spectrum.
void RecordWords(const std::vector<int32_t>& words) {
  ResetMeasurementState();
  SetConverterConstants(State);
  State.SampleCount = static_cast<int32_t>(words.size());
  for (size_t k = 0; k + 1 < words.size(); ++k) State.SignalRe[k] = 200.0 * words[k];
  ComputeSpectrum();
}

// The model's noise floor at its default level: the words of a block in
// which neither channel plays, from a generator seeded with `seed` (20, the
// default, unless a test needs independent noise).
std::vector<int32_t> ModelNoise(uint64_t seed = km::ModuleSettings{}.seed) {
  km::ModuleSettings settings;
  settings.seed = seed;
  km::SignalGenerator generator;
  generator.Reset(settings);
  std::vector<int32_t> words(kBlockWords);
  generator.Generate(0, words.data(), kBlockWords);
  return words;
}

// A block of sinusoids (word amplitudes, any real frequencies) on the
// model's noise floor of seed `seed`.
void RecordComponents(const km::ToneComponent* components, int count, uint64_t seed) {
  std::vector<double> samples(kBlockWords, 0.0);
  for (int c = 0; c < count; ++c) {
    // Each component as a phasor turned by its step, restarted from an exact
    // value every 500 samples so rounding never builds up.
    const double step = 2 * std::numbers::pi * components[c].frequencyHz / kRate;
    const std::complex<double> turn = std::polar(1.0, step);
    std::complex<double> phasor;
    for (int t = 0; t < kBlockWords; ++t) {
      if (t % 500 == 0) {
        const double cycles = std::fmod(components[c].frequencyHz * t, kRate) / kRate;
        phasor = components[c].amplitude * std::polar(1.0, 2 * std::numbers::pi * cycles);
      }
      samples[t] += phasor.real();
      phasor *= turn;
    }
  }
  std::vector<int32_t> words = ModelNoise(seed);
  for (int t = 0; t < kBlockWords; ++t) words[t] = static_cast<int32_t>(std::lrint(words[t] + samples[t]));
  RecordWords(words);
}

// A block of the model's channel playing `hz` (any real frequency) at linear
// amplitude `amplitude` (1: 90 dB SPL) with distortion scale `distortion`,
// heard by `microphone`, on the model's noise floor. Returns the model's
// fundamental word amplitude.
double RecordModelTone(double hz, double distortion, const km::MicrophoneSettings& microphone = {},
                       uint64_t seed = km::ModuleSettings{}.seed, double amplitude = 1.0) {
  km::ToneComponent components[km::kHarmonics];
  const int count = km::ToneComponents(hz, amplitude, distortion, microphone, components);
  RecordComponents(components, count, seed);
  return std::abs(components[0].amplitude);
}

// A block as the module itself records it: the model's generator playing a
// whole-hertz frequency at amplitude 1 on microphone 1 of `settings`.
void RecordModule(uint32_t hz, const km::ModuleSettings& settings) {
  km::SignalGenerator generator;
  generator.Reset(settings);
  generator.SetFrequency(0, hz);
  generator.SetAmplitude(0, 1.0f);
  std::vector<int32_t> words(kBlockWords);
  generator.Generate(0, words.data(), kBlockWords);
  RecordWords(words);
}

// The test frequencies: 15 bins from 250 to 10000 Hz, each at its centre and
// a quarter, a third and a half of a bin above it (1000 and 4000 Hz lie a
// third of a bin above bins 341 and 1365), with the sweep's presets.
std::vector<double> TestFrequencies(double highest) {
  const int bins[] = {86, 128, 171, 256, 341, 512, 683, 1024, 1365, 1707, 2048, 2389, 2731, 3072, 3413};
  std::vector<double> hz;
  for (int bin : bins) {
    for (double offset : {0.0, 0.25, 1.0 / 3, 0.5}) {
      const double f = (bin + offset) * kBinWidth;
      if (f >= 250 && f <= highest) hz.push_back(f);
    }
  }
  for (double preset : {250, 500, 750, 1000, 1500, 2000, 3000, 4000, 6000, 8000, 10000}) {
    if (preset <= highest) hz.push_back(preset);
  }
  return hz;
}

std::string Hz(double hz) {
  char text[48];
  std::snprintf(text, sizeof text, "%.4f Hz (bin %.4f)", hz, hz / kBinWidth);
  return text;
}

// The window's transform, against direct summation of its weights.
TEST(WindowResponseTest, MatchesTheDirectSumOfTheWeights) {
  for (int n : {8000, 8192, 500}) {
    for (double offset : {0.0, 0.25, 1.0 / 3, 0.5, 1.0, 1.5, 2.0, -0.75}) {
      long double re = 0, im = 0, atZero = 0;
      for (int i = 0; i < n - 1; ++i) {
        const long double w = (1 - std::cos(kTwoPi * (i - 1) / n)) / 2;
        re += w * std::cos(kTwoPi * offset * i / 8192);
        im += w * std::sin(kTwoPi * offset * i / 8192);
        atZero += w;
      }
      const double direct = static_cast<double>(std::sqrt(re * re + im * im) / atZero);
      EXPECT_NEAR(WindowResponse(n, offset), direct, 1e-12) << "n " << n << " offset " << offset;
    }
  }
}

// Level within 0.05 dB of the level the same amplitude reads on a bin
// centre, and the frequency, wherever the tone falls.
TEST(ToneLevelTest, ReadsTheBinCentreLevelAndTheFrequencyWhereverTheToneFalls) {
  const std::vector<double> frequencies = TestFrequencies(10000);
  ASSERT_GE(frequencies.size(), 50u);
  double worstLevel = 0, worstLevelAt = 0, worstFrequency = 0;
  for (double hz : frequencies) {
    SCOPED_TRACE(Hz(hz));
    const double amplitude = RecordModelTone(hz, 1.0);
    const ToneMeasurement tone = MeasureToneLevel(hz);
    ASSERT_TRUE(tone.measured);
    const double error = tone.level - BinCentreLevel(amplitude);
    EXPECT_NEAR(error, 0, 0.05);
    EXPECT_NEAR(tone.frequency, hz, 0.01 * kBinWidth);
    if (std::fabs(error) > std::fabs(worstLevel)) worstLevel = error, worstLevelAt = hz;
    worstFrequency = std::max(worstFrequency, std::fabs(tone.frequency - hz));
  }
  std::printf("tone level: %zu frequencies, worst error %+.4f dB at %s; worst frequency error %.5f Hz\n",
              frequencies.size(), worstLevel, Hz(worstLevelAt).c_str(), worstFrequency);
}

// A tone on a bin centre reads what its bin reads.
TEST(ToneLevelTest, OnABinCentreReadsItsBin) {
  for (double hz : {375.0, 3000.0, 9750.0}) {
    SCOPED_TRACE(Hz(hz));
    RecordModelTone(hz, 1.0);
    const int bin = static_cast<int>(std::nearbyint(hz / kBinWidth));
    EXPECT_NEAR(MeasureToneLevel(hz).level, State.SpectrumIm[bin], 1e-4);
  }
}

// Harmonics are read below the spectrum's top less the two bins where a
// harmonic and its mirror image about 12000 Hz overlap.
constexpr double kTopHz = 12000 - 2 * kBinWidth;

// The THD the model's harmonic ratios give for a flat microphone: harmonics
// at or above half the sampling rate are never played.
double TrueThdPercent(double hz, double distortion) {
  double sum = 0;
  for (int h = 2; h <= km::kHarmonics && 2 * h * hz < kRate; ++h) {
    const double ratio = km::HarmonicRatio(h, 1.0, distortion);
    sum += ratio * ratio;
  }
  return 100 * std::sqrt(sum);
}

// The THD test's tones from 250 to 4000 Hz. Tones with a played harmonic in
// the top two bins (3998 to 4000 Hz, 2998.5 to 3000 Hz) are left out: that
// harmonic is not read.
std::vector<double> ThdFrequencies() {
  std::vector<double> frequencies = TestFrequencies(4000);
  std::erase_if(frequencies, [](double hz) {
    for (int h = 2; h <= km::kHarmonics; ++h) {
      if (h * hz >= kTopHz && h * hz < 12000) return true;
    }
    return false;
  });
  return frequencies;
}

// THD within 2 % of the truth (relative) on every block from 2 % to 20 %.
TEST(HarmonicDistortionTest, WithinTwoPercentOfTheModelsThd) {
  const std::vector<double> frequencies = ThdFrequencies();
  double worst = 0, worstAt = 0, worstThd = 0;
  for (double hz : frequencies) {
    for (double thd : {2.0, 5.9, 10.0, 20.0}) {
      const double distortion = thd / TrueThdPercent(hz, 1.0);
      const double truth = TrueThdPercent(hz, distortion);
      SCOPED_TRACE(Hz(hz) + " THD " + std::to_string(truth));
      RecordModelTone(hz, distortion);
      const DistortionMeasurement d = MeasureHarmonicDistortion(hz);
      ASSERT_TRUE(d.measured);
      const double relative = d.thdPercent / truth - 1;
      EXPECT_NEAR(relative, 0, 0.02) << d.thdPercent << " %";
      int located = 0;
      while ((located + 2) * hz < kTopHz) ++located;
      EXPECT_EQ(d.harmonicCount, located);
      if (std::fabs(relative) > std::fabs(worst)) worst = relative, worstAt = hz, worstThd = truth;
    }
  }
  std::printf("THD 2 to 20 %%: %zu frequencies, worst %+.2f %% (relative) at %s, true THD %.2f %%\n",
              frequencies.size(), 100 * worst, Hz(worstAt).c_str(), worstThd);
}

// Below 2 % the noise floor itself limits one block: the second harmonic of
// a 0.5 % THD lies 27.6 dB above the 15 dB floor, and noise of that size
// moves any reading of one 8000-sample block by about 3 % of that harmonic
// (one standard deviation, Hann-weighted), the THD by about 2.5 %. So one
// block is held to the spread the noise allows (10 % at 0.5 %, 5 % at 1 %),
// and the mean over 16 blocks of independent noise to 2 % at 1 %: the
// measurement adds no bias of its own. At 0.5 % the mean is held to 3 %: the
// fourth and fifth harmonics there lie only 11.6 and 5.6 dB above the floor
// per bin, below what the detection rule counts nearly always (about 16 dB;
// dsp/ToneMeasurement.h), and they hold 2.3 % of the THD's power.
TEST(HarmonicDistortionTest, LowThdWithinTheNoiseSpreadAndUnbiased) {
  struct Row {
    double thd, oneBlock, mean;
  };
  constexpr int kBlocks = 16;
  const std::vector<double> frequencies = ThdFrequencies();
  for (const Row& row : {Row{0.5, 0.10, 0.03}, Row{1.0, 0.05, 0.02}}) {
    double worstOne = 0, worstMean = 0, worstAt = 0;
    for (double hz : frequencies) {
      const double distortion = row.thd / TrueThdPercent(hz, 1.0);
      const double truth = TrueThdPercent(hz, distortion);
      SCOPED_TRACE(Hz(hz) + " THD " + std::to_string(truth));
      double sum = 0;
      for (int b = 0; b < kBlocks; ++b) {
        RecordModelTone(hz, distortion, {}, 20 + b);
        const DistortionMeasurement d = MeasureHarmonicDistortion(hz);
        ASSERT_TRUE(d.measured);
        EXPECT_NEAR(d.thdPercent / truth - 1, 0, row.oneBlock) << "seed " << 20 + b;
        worstOne = std::max(worstOne, std::fabs(d.thdPercent / truth - 1));
        sum += d.thdPercent;
      }
      const double mean = sum / kBlocks / truth - 1;
      EXPECT_NEAR(mean, 0, row.mean) << "mean of " << kBlocks << " blocks";
      if (std::fabs(mean) > std::fabs(worstMean)) worstMean = mean, worstAt = hz;
    }
    std::printf("THD %.1f %%: one block worst %.2f %%, mean of %d worst %+.2f %% at %s\n", row.thd,
                100 * worstOne, kBlocks, 100 * worstMean, Hz(worstAt).c_str());
  }
}

// Harmonics that lie in the noise add nothing: a tone without distortion
// reads a THD far below what summing every harmonic's noise would give (the
// floor lies 75 dB under the tone, 0.018 % per harmonic: 0.12 % over the 45
// harmonics of 250 Hz). Noise that happens to stand out of its
// neighbourhood does count, here one harmonic at most.
TEST(HarmonicDistortionTest, HarmonicsBuriedInNoiseAddNothing) {
  for (double hz : {250.0, 1000.0, 4000.0}) {
    SCOPED_TRACE(Hz(hz));
    RecordModelTone(hz, 0.0);
    const DistortionMeasurement d = MeasureHarmonicDistortion(hz);
    ASSERT_TRUE(d.measured);
    EXPECT_LE(d.harmonicsAboveNoise, 1);
    EXPECT_LT(d.thdPercent, 0.05);
  }
}

// A distortion-free unit reads 0.00 % THD: over many blocks of independent
// noise, at tones from 250 to 5000 Hz (46 to 2 harmonics scanned) whose level
// lies 30 to 60 dB above the noise level per bin, the share of blocks in
// which noise passes as a harmonic (the false rate of the whole measurement)
// stays within the 0.3 % the detection rule states (dsp/ToneMeasurement.h),
// and below 1 % on every row. Each row's blocks are independent; the rate is
// the count over the blocks, so the bound holds with room for chance.
TEST(HarmonicDistortionTest, NoiseOnlyBlocksReadNoDistortion) {
  constexpr int kNoiseBlocks = 1000;
  const double floorDb = km::ModuleSettings{}.noiseDbSpl;
  int total = 0, falseTotal = 0;
  std::printf("noise-only THD, %d blocks a row: false detections (blocks reading above 0.00 %%)\n",
              kNoiseBlocks);
  for (double hz : {250.0, 440.0, 1000.0, 2222.2, 5000.0}) {
    for (double snr : {30.0, 45.0, 60.0}) {
      SCOPED_TRACE(Hz(hz) + " SNR " + std::to_string(snr));
      const double amplitude = std::pow(10.0, (floorDb + snr - 90) / 20);
      int falseBlocks = 0, harmonics = 0;
      double worst = 0;
      for (int b = 0; b < kNoiseBlocks; ++b) {
        RecordModelTone(hz, 0.0, {}, 1000 + b, amplitude);
        const DistortionMeasurement d = MeasureHarmonicDistortion(hz);
        ASSERT_TRUE(d.measured);
        harmonics = d.harmonicCount;
        if (d.thdPercent >= 0.005) ++falseBlocks;
        worst = std::max(worst, d.thdPercent);
      }
      std::printf("  %9.1f Hz, %2d harmonics, SNR %2.0f dB: %2d of %d (%.1f %%), worst %.2f %%\n", hz,
                  harmonics, snr, falseBlocks, kNoiseBlocks, 100.0 * falseBlocks / kNoiseBlocks, worst);
      EXPECT_LE(falseBlocks, kNoiseBlocks / 100);
      total += kNoiseBlocks;
      falseTotal += falseBlocks;
    }
  }
  std::printf("  all rows: %d of %d (%.2f %%)\n", falseTotal, total, 100.0 * falseTotal / total);
  EXPECT_LE(falseTotal, total * 3 / 1000);
}

// What the rule costs: a single harmonic (the second of 1000 Hz, off its bin
// centre by a third of a bin, and the sixth of 250 Hz) 16 dB above the noise
// level per bin is counted in at least 99 of 100 blocks; one 12 dB above it
// in about half of them (the rule's threshold on average).
TEST(HarmonicDistortionTest, HarmonicSixteenDecibelsAboveTheFloorCounts) {
  constexpr int kBlocks = 400;
  const double floorDb = km::ModuleSettings{}.noiseDbSpl;
  const double fullScale = km::FullScaleWordAmplitude();
  struct Row {
    double hz;
    int harmonic;
    double aboveFloorDb, lowest, highest;
  };
  for (const Row& row : {Row{1000, 2, 16, 0.99, 1}, Row{250, 6, 16, 0.99, 1}, Row{1000, 2, 12, 0.3, 0.7},
                         Row{250, 6, 12, 0.3, 0.7}}) {
    SCOPED_TRACE(Hz(row.hz) + " harmonic " + std::to_string(row.harmonic) + " at " +
                 std::to_string(row.aboveFloorDb) + " dB");
    const km::ToneComponent components[] = {
        {1, row.hz, fullScale},
        {row.harmonic, row.harmonic * row.hz,
         fullScale * std::pow(10.0, (floorDb + row.aboveFloorDb - 90) / 20)}};
    int counted = 0;
    for (int b = 0; b < kBlocks; ++b) {
      RecordComponents(components, 2, 5000 + b);
      counted += MeasureHarmonicDistortion(row.hz).harmonicsAboveNoise > 0;
    }
    const double share = static_cast<double>(counted) / kBlocks;
    std::printf("harmonic %d of %.0f Hz %2.0f dB above the floor: counted in %.1f %% of blocks\n",
                row.harmonic, row.hz, row.aboveFloorDb, 100 * share);
    EXPECT_GE(share, row.lowest);
    EXPECT_LE(share, row.highest);
  }
}

// THD+N against the same ratio computed in the time domain: the residual
// (the block less its exact fundamental) over the fundamental, each weighted
// by the window's weights squared (what the spectrum sees of the block), in
// long double. The blocks are built here: a cosine, harmonics and Gaussian
// noise, rounded to words.
TEST(ThdPlusNoiseTest, AgreesWithTheTimeDomainResidual) {
  struct Row {
    const char* name;
    double hz;
    double harmonics[4];  // amplitude ratios of harmonics 2 to 5
    double noiseRatio;    // noise rms over the fundamental's rms
  };
  const Row rows[] = {
      {"noise 0.1 %", 1000, {0, 0, 0, 0}, 0.001},
      {"noise 0.1 %, 250 Hz", 250, {0, 0, 0, 0}, 0.001},
      {"harmonics 0.3 %, noise 0.1 %", 440, {0.0025, 0.0015, 0, 0}, 0.001},
      {"harmonics 1 %, noise 1 %", 2222.2, {0.008, 0.005, 0.002, 0.001}, 0.01},
      {"noise 5 %", 3000.5 * kBinWidth / kBinWidth, {0, 0, 0, 0}, 0.05},
      {"harmonics 5 % at 1000 Hz", 1000, {0.04, 0.025, 0.01, 0.005}, 0.0005},
      {"harmonics 20 %, half a bin off", 512.5 * kBinWidth, {0.15, 0.12, 0.05, 0.02}, 0.001},
      {"harmonic 10 %, 5000 Hz", 5000, {0.1, 0, 0, 0}, 0.002},
  };
  constexpr double kAmplitude = 1e6;
  std::mt19937_64 random(42);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " at " + Hz(row.hz));
    std::normal_distribution<double> noise(0, row.noiseRatio * kAmplitude / std::sqrt(2.0));
    std::vector<int32_t> words(kBlockWords);
    long double residual = 0, fundamental = 0;
    for (int t = 0; t < kBlockWords; ++t) {
      const long double phase = kTwoPi * row.hz * t / kRate + 0.4L;
      long double x = kAmplitude * std::cos(phase);
      const long double tone = x;
      for (int h = 2; h <= 5; ++h) {
        if (h * row.hz < kRate / 2) x += kAmplitude * row.harmonics[h - 2] * std::cos(h * phase + h);
      }
      words[t] = static_cast<int32_t>(std::lrint(static_cast<double>(x) + noise(random)));
      if (t < kBlockWords - 1) {
        const long double w = (1 - std::cos(kTwoPi * (t - 1) / kBlockWords)) / 2;
        residual += w * w * (words[t] - tone) * (words[t] - tone);
        fundamental += w * w * tone * tone;
      }
    }
    const double expected = static_cast<double>(100 * std::sqrt(residual / fundamental));
    RecordWords(words);
    const ThdPlusNoiseMeasurement m =
        ThdPlusNoiseInSpectrum(State.SpectrumIm, State.SampleCount, State.BinWidth, row.hz);
    ASSERT_TRUE(m.measured);
    std::printf("THD+N %-32s %.4f %% against %.4f %% (%+.2f %%)\n", row.name, m.percent, expected,
                100 * (m.percent / expected - 1));
    EXPECT_NEAR(m.percent / expected, 1, 0.02) << m.percent << " % against " << expected << " %";
  }
}

// Below 20 Hz plus the notch there is nothing to measure.
TEST(ThdPlusNoiseTest, NothingToMeasureForLowTones) {
  RecordModelTone(100, 1.0);
  EXPECT_FALSE(ThdPlusNoiseInSpectrum(State.SpectrumIm, State.SampleCount, kBinWidth, 100).measured);
  EXPECT_TRUE(ThdPlusNoiseInSpectrum(State.SpectrumIm, State.SampleCount, kBinWidth, 250).measured);
  ResetMeasurementState();
  EXPECT_FALSE(ThdPlusNoiseInSpectrum(State.SpectrumIm, 0, kBinWidth, 1000).measured);
}

// The power average: the mean of the bins' powers, as levels, against the
// same mean worked out with the standard library; the running sum and the
// one-call form agree, and the result may overwrite an input.
TEST(AverageSpectraTest, MeanOfPowersAsLevels) {
  std::vector<std::vector<double>> spectra(3, std::vector<double>(kLastLevelBin + 1));
  for (int k = 0; k <= kLastLevelBin; ++k) {
    spectra[0][k] = 20 + k % 17;
    spectra[1][k] = 30 - k % 5;
    spectra[2][k] = k == 100 ? -94.0 : 60.0 + 0.001 * k;
  }
  const double* inputs[] = {spectra[0].data(), spectra[1].data(), spectra[2].data()};
  std::vector<double> averaged(kLastLevelBin + 1), sum(kLastLevelBin + 1, 0.0), fromSum(kLastLevelBin + 1);
  AverageLevelSpectra(inputs, 3, averaged.data());
  for (const auto& spectrum : spectra) AddLevelPowers(spectrum.data(), sum.data());
  PowerSumToLevels(sum.data(), 3, fromSum.data());
  for (int k = 0; k <= kLastLevelBin; ++k) {
    double power = 0;
    for (const auto& spectrum : spectra) power += std::pow(10.0, spectrum[k] / 10);
    ASSERT_NEAR(averaged[k], 10 * std::log10(power / 3), 1e-12) << k;
    ASSERT_EQ(fromSum[k], averaged[k]) << k;
  }
  AverageLevelSpectra(inputs, 3, spectra[0].data());
  EXPECT_EQ(spectra[0], averaged);
  AverageLevelSpectra(inputs, 0, averaged.data());  // nothing to average: left alone
  EXPECT_EQ(spectra[0], averaged);
}

// The vector passes give the scalar functions' bits on every kernel variant
// this processor runs: the powers of levels from -300 to 300 dB (a sum from
// zero; a few beyond ±3000 dB and one not a number take the scalar path) and
// the levels of those powers.
TEST(AverageSpectraTest, VectorPassesMatchTheScalarFunctions) {
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> level(-300, 300);
  std::vector<double> levels(kLastLevelBin + 1), powers(kLastLevelBin + 1, 0.0), back(kLastLevelBin + 1);
  const SpectrumKernels& chosen = ActiveSpectrumKernels();
  for (int round = 0; round < 60; ++round) {
    const SpectrumKernels* kernels = RunnableSpectrumKernels()[static_cast<size_t>(round % 3)];
    if (!kernels) continue;
    UseSpectrumKernels(*kernels);
    SCOPED_TRACE(kernels->name);
    for (double& l : levels) l = level(random);
    levels[17] = 4000;
    levels[100] = -5000;
    levels[2001] = std::nan("");
    std::fill(powers.begin(), powers.end(), 0.0);
    AddLevelPowers(levels.data(), powers.data());
    PowerSumToLevels(powers.data(), 1, back.data());
    for (int k = 0; k <= kLastLevelBin; ++k) {
      if (k == 2001) continue;  // not a number
      ASSERT_EQ(powers[k], PortableExp(levels[k] * (std::numbers::ln10 / 10))) << k;
      ASSERT_EQ(back[k], 10 * PortableLog(powers[k]) / std::numbers::ln10) << k;
    }
    EXPECT_TRUE(std::isnan(powers[2001]) && std::isnan(back[2001]));
  }
  UseSpectrumKernels(chosen);
}

// The sweep's frequencies as the module plays them: levels against the level
// at 1000 Hz follow the microphone's analytic response within 0.05 dB.
TEST(SweepResponseTest, FollowsTheMicrophonesAnalyticResponse) {
  const uint32_t presets[] = {250, 500, 750, 1000, 1500, 2000, 3000, 4000, 6000, 8000, 10000};
  for (double rolloff : {0.0, 2000.0, 4000.0}) {
    SCOPED_TRACE("roll-off " + std::to_string(rolloff));
    km::ModuleSettings settings;
    settings.microphones[0] = km::MicrophoneSettings{-6.0, rolloff};
    auto analytic = [rolloff](double hz) {
      return rolloff > 0 ? -10 * std::log10(1 + (hz / rolloff) * (hz / rolloff)) : 0.0;
    };
    RecordModule(1000, settings);
    const double reference = MeasureToneLevel(1000).level;
    double worst = 0;
    for (uint32_t hz : presets) {
      RecordModule(hz, settings);
      const double response = MeasureToneLevel(hz).level - reference;
      const double expected = analytic(hz) - analytic(1000);
      EXPECT_NEAR(response, expected, 0.05) << hz << " Hz";
      worst = std::max(worst, std::fabs(response - expected));
    }
    std::printf("response, roll-off %.0f Hz: worst error %.4f dB\n", rolloff, worst);
  }
}

// No spectrum or a frequency outside it: nothing measured.
TEST(ToneLevelTest, NothingToMeasure) {
  ResetMeasurementState();
  EXPECT_FALSE(MeasureToneLevel(1000).measured) << "no recording";
  EXPECT_FALSE(MeasureHarmonicDistortion(1000).measured);
  RecordModelTone(1000, 1.0);
  EXPECT_FALSE(MeasureToneLevel(12001).measured);
  EXPECT_FALSE(MeasureToneLevel(-1).measured);
  EXPECT_FALSE(MeasureHarmonicDistortion(40).measured) << "tone below bin 16";
  ResetMeasurementState();
}

// The sweep table's response: the signed deviation of largest size against
// the reference entry; nothing without the reference.
TEST(SweepResponseTest, WorstDeviationFromTheStoredTable) {
  struct Case {
    const char* name;
    std::vector<SweepEntry> entries;
    double reference;
    bool measured;
    double worst, at;
  };
  const Case cases[] = {
      {"largest below", {{250, 88.5}, {1000, 90}, {4000, 91}}, 1000, true, -1.5, 250},
      {"first of equal sizes", {{250, 91}, {1000, 90}, {4000, 89}}, 1000, true, 1, 250},
      {"only the reference", {{1000, 90}}, 1000, true, 0, 1000},
      {"no reference", {{250, 91}, {4000, 89}}, 1000, false, 0, 0},
      {"empty table", {}, 1000, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMeasurementState();
    for (size_t j = 0; j < c.entries.size(); ++j) State.SweepResults[j] = c.entries[j];
    State.SweepResults[c.entries.size()] = SweepEntry{-1, 0};
    State.SweepResultCount = static_cast<int32_t>(c.entries.size()) - 1;
    const SweepResponse r = MeasureSweepResponse(c.reference);
    EXPECT_EQ(r.measured, c.measured);
    EXPECT_EQ(r.worstDeviation, c.worst);
    EXPECT_EQ(r.worstFrequency, c.at);
    EXPECT_EQ(r.entries, c.measured ? static_cast<int>(c.entries.size()) : 0);
  }
  ResetMeasurementState();
}

}  // namespace
