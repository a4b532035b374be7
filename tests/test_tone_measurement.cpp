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
#include <string>
#include <vector>

#include "core/MeasurementState.h"
#include "dsp/Spectrum.h"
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

// A block of the model's channel playing `hz` (any real frequency) at full
// amplitude with distortion scale `distortion`, heard by `microphone`, on the
// model's noise floor. Returns the model's fundamental word amplitude.
double RecordModelTone(double hz, double distortion, const km::MicrophoneSettings& microphone = {},
                       uint64_t seed = km::ModuleSettings{}.seed) {
  km::ToneComponent components[km::kHarmonics];
  const int count = km::ToneComponents(hz, 1.0, distortion, microphone, components);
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
// and the mean over 16 blocks of independent noise to 2 %: the measurement
// adds no bias of its own.
TEST(HarmonicDistortionTest, LowThdWithinTheNoiseSpreadAndUnbiased) {
  struct Row {
    double thd, oneBlock;
  };
  constexpr int kBlocks = 16;
  const std::vector<double> frequencies = ThdFrequencies();
  for (const Row& row : {Row{0.5, 0.10}, Row{1.0, 0.05}}) {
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
      EXPECT_NEAR(mean, 0, 0.02) << "mean of " << kBlocks << " blocks";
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
