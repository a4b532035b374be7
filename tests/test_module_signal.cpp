// The simulated module's signals, checked with an independent direct DFT and
// the program's level chain written out in the test: tone level and
// frequency, harmonics, noise floor, microphones, phase continuity.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "module/SimulatedModule.h"
#include "tests/test_module_reference.h"

namespace {

using kesvo_module::ModuleSettings;
using kesvo_module::SimulatedModule;
using namespace module_reference;

// No noise and no distortion, so that a level is the tone's alone.
ModuleSettings Quiet() {
  ModuleSettings settings;
  settings.noiseDbSpl = -200;
  settings.distortion = 0;
  return settings;
}

// A module driven as the program drives it: payloads staged, functions
// started, the block fetched with the byte count the module reports.
struct Rig {
  SimulatedModule module;

  explicit Rig(const ModuleSettings& settings) { module.Open(settings); }

  void Amplitudes(float channel1, float channel2) {
    auto payload = AmplitudePayload(channel1, channel2);
    module.StagePayload(payload.data(), 8);
    ASSERT_EQ(module.StartFunction(101, 8), 0);
  }
  void Frequency(int channel, uint32_t hz) {
    auto payload = FrequencyPayload(hz);
    module.StagePayload(payload.data(), 4);
    ASSERT_EQ(module.StartFunction(111 + channel, 4), 0);
  }
  std::vector<int32_t> Record(int microphone) {
    int function = 201 + microphone;
    EXPECT_EQ(module.StartFunction(function, 0), 0);
    std::vector<int32_t> words(module.ResultBytes(function) / 4);
    module.FetchWords(words.data(), static_cast<int>(words.size()));
    return words;
  }
};

double Wrapped(double radians) { return std::remainder(radians, 2.0 * std::numbers::pi); }

struct ToneCase {
  const char* name;
  int channel;
  uint32_t frequency;
  float amplitude;
  double expectedDb;
};

TEST(ModuleSignal, ToneReadsTheLevelOfItsAmplitude) {
  const ToneCase cases[] = {
      {"full scale on an exact bin", 0, 1500, 1.0f, 90.0},
      {"a tenth is 20 dB less", 0, 1500, 0.1f, 70.0},
      {"a hundredth, channel 2", 1, 3000, 0.01f, 50.0},
      {"1 kHz between bins", 0, 1000, 1.0f, 90.0},
      {"above full scale is held at full scale", 1, 1500, 4.0f, 90.0},
  };
  for (const ToneCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(Quiet());
    rig.Frequency(c.channel, c.frequency);
    rig.Amplitudes(c.channel == 0 ? c.amplitude : 0.0f, c.channel == 1 ? c.amplitude : 0.0f);
    auto block = rig.Record(0);
    ASSERT_EQ(block.size(), 8000u);
    EXPECT_NEAR(LevelAt(block, c.frequency), c.expectedDb, 0.01);
  }
}

TEST(ModuleSignal, SilentOrUnplayableTonesGiveSilence) {
  // Zero, negative and non-finite amplitudes, and frequencies of 0 Hz or at
  // or above half the sampling rate, leave nothing in the block.
  struct Case {
    const char* name;
    uint32_t frequency;
    float amplitude;
  } cases[] = {
      {"amplitude 0", 1000, 0.0f},
      {"negative amplitude", 1000, -0.5f},
      {"NaN amplitude", 1000, std::nanf("")},
      {"infinite amplitude", 1000, INFINITY},
      {"0 Hz", 0, 1.0f},
      {"12000 Hz", 12000, 1.0f},
      {"4294967295 Hz", 4294967295u, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModuleSettings settings = Quiet();
    settings.distortion = 1;
    Rig rig(settings);
    rig.Frequency(0, c.frequency);
    rig.Amplitudes(c.amplitude, 0.0f);
    auto block = rig.Record(0);
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](int32_t w) { return w == 0; }));
  }
}

TEST(ModuleSignal, SpectrumPeaksAtTheSentFrequencies) {
  Rig rig(ModuleSettings{});
  rig.Frequency(0, 1000);
  rig.Frequency(1, 2500);
  rig.Amplitudes(1.0f, 0.5f);
  auto levels = BinLevels(rig.Record(0));

  int first = static_cast<int>(std::max_element(levels.begin(), levels.end()) - levels.begin());
  EXPECT_EQ(first, 341);  // 1000 Hz / 2.9296875 Hz = bin 341.33
  // The largest bin away from the first tone's main lobe is the second tone.
  int second = -1;
  for (int k = 0; k <= 4096; ++k) {
    if (std::abs(k - first) > 3 && (second < 0 || levels[k] > levels[second])) second = k;
  }
  EXPECT_EQ(second, 853);  // 2500 Hz = bin 853.33
  EXPECT_NEAR(levels[853], 84.0, 1.5);  // -6 dB, less the loss between bins
}

TEST(ModuleSignal, HarmonicDistortionGrowsWithAmplitude) {
  // 750 Hz and its harmonics 1500 to 3750 Hz all fall on exact bins.
  struct Case {
    float amplitude;
    double distortion;
    double minPercent, maxPercent;
  } cases[] = {
      {1.0f, 1.0, 0.15, 0.6},     // a few tenths of a percent at full scale
      {0.1f, 1.0, 0.0, 0.05},
      {0.01f, 1.0, 0.0, 0.005},
      {1.0f, 0.0, 0.0, 1e-5},     // distortion off: a pure tone
      {1.0f, 3.0, 0.5, 1.8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "amplitude " << c.amplitude << ", distortion " << c.distortion);
    ModuleSettings settings = Quiet();
    settings.distortion = c.distortion;
    Rig rig(settings);
    rig.Frequency(0, 750);
    rig.Amplitudes(c.amplitude, 0.0f);
    auto block = rig.Record(0);
    double fundamental = std::abs(Dft(block, 750));
    double harmonicPower = 0;
    for (int h = 2; h <= 5; ++h) harmonicPower += std::norm(Dft(block, 750.0 * h));
    double thdPercent = 100.0 * std::sqrt(harmonicPower) / fundamental;
    EXPECT_GE(thdPercent, c.minPercent);
    EXPECT_LE(thdPercent, c.maxPercent);
  }
}

TEST(ModuleSignal, HarmonicsTwoToFiveAreThereAndNothingFoldsBack) {
  ModuleSettings settings = Quiet();
  settings.distortion = 1;
  Rig rig(settings);
  rig.Frequency(0, 750);
  rig.Amplitudes(1.0f, 0.0f);
  auto block = rig.Record(0);
  for (int h = 2; h <= 5; ++h) {
    SCOPED_TRACE(h);
    double level = LevelAt(block, 750.0 * h);
    EXPECT_GT(level, 10.0);  // at most 80 dB below the fundamental
    EXPECT_LT(level, 45.0);  // at least 45 dB below
  }

  // At 5000 Hz the third harmonic (15000 Hz) lies above half the sampling
  // rate: the converters filter it out instead of folding it to 9000 Hz.
  rig.Frequency(0, 5000);
  block = rig.Record(0);
  EXPECT_GT(LevelAt(block, 10000), 10.0);
  EXPECT_LT(LevelAt(block, 9000), -20.0);
}

TEST(ModuleSignal, BlocksContinueTheSignalWithoutAJump) {
  // Two blocks in a row equal one block of twice the length, noise included.
  ModuleSettings shortBlocks;
  ModuleSettings longBlock;
  longBlock.blockBytes = 64000;
  Rig twice(shortBlocks), once(longBlock);
  for (Rig* rig : {&twice, &once}) {
    rig->Frequency(0, 1000);
    rig->Frequency(1, 2345);
    rig->Amplitudes(0.5f, 0.25f);
  }
  auto joined = twice.Record(1);
  auto second = twice.Record(1);
  joined.insert(joined.end(), second.begin(), second.end());
  auto whole = once.Record(1);
  ASSERT_EQ(joined.size(), whole.size());
  int64_t largest = 0;
  for (size_t t = 0; t < whole.size(); ++t) {
    largest = std::max<int64_t>(largest, std::abs(int64_t{joined[t]} - whole[t]));
  }
  EXPECT_LE(largest, 1);  // rounding of the last bit only
}

TEST(ModuleSignal, NewFrequencyContinuesThePhase) {
  Rig rig(Quiet());
  rig.Amplitudes(1.0f, 0.0f);
  auto first = rig.Record(0);
  rig.Frequency(0, 1500);
  auto second = rig.Record(0);
  // 8000 samples of 1000 Hz are 333 1/3 cycles: the 1500 Hz tone must start
  // where the 1000 Hz one stopped, a third of a cycle on.
  double phase1 = std::arg(Dft(first, 1000));
  double phase2 = std::arg(Dft(second, 1500));
  EXPECT_NEAR(Wrapped(phase2 - phase1 - 2.0 * std::numbers::pi / 3.0), 0.0, 1e-3);
}

TEST(ModuleSignal, MicrophonesDifferAsConfigured) {
  struct Case {
    const char* name;
    std::function<void(ModuleSettings&)> configure;
    uint32_t frequency;
    double mic1Db, mic2Db;
  } cases[] = {
      // Defaults: microphone 2 is 6 dB down with a first-order roll-off at 4 kHz.
      {"defaults, 1 kHz", [](ModuleSettings&) {}, 1000, 90.0, 83.7367},
      {"defaults, 8 kHz", [](ModuleSettings&) {}, 8000, 90.0, 77.0103},
      {"flat microphone 2 at -10 dB",
       [](ModuleSettings& s) { s.microphones[1] = {-10.0, 0.0}; }, 5000, 90.0, 80.0},
      {"microphone 1 +3 dB and rolled off at 2 kHz",
       [](ModuleSettings& s) { s.microphones[0] = {3.0, 2000.0}; }, 2000, 89.9897, 83.0309},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModuleSettings settings = Quiet();
    c.configure(settings);
    Rig rig(settings);
    rig.Frequency(0, c.frequency);
    rig.Amplitudes(1.0f, 0.0f);
    EXPECT_NEAR(LevelAt(rig.Record(0), c.frequency), c.mic1Db, 0.01);
    EXPECT_NEAR(LevelAt(rig.Record(1), c.frequency), c.mic2Db, 0.01);
  }
}

TEST(ModuleSignal, NoiseFloorShowsAsLowBars) {
  struct Case {
    double setting;
  } cases[] = {{15.0}, {40.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    ModuleSettings settings;
    settings.noiseDbSpl = c.setting;
    Rig rig(settings);
    auto levels = BinLevels(rig.Record(0));
    double power = 0;
    int bins = 0;
    double highest = -1e9;
    for (int k = 4; k <= 4092; ++k) {
      power += std::pow(10.0, levels[k] / 10.0);
      ++bins;
      highest = std::max(highest, levels[k]);
    }
    EXPECT_NEAR(10.0 * std::log10(power / bins), c.setting, 1.0);  // rms level per bin
    EXPECT_LT(highest, c.setting + 15.0);
  }
}

TEST(ModuleSignal, NoiseFollowsTheSeed) {
  auto blocks = [](uint64_t seed) {
    ModuleSettings settings;
    settings.seed = seed;
    Rig rig(settings);
    auto first = rig.Record(0);
    auto second = rig.Record(0);
    return std::make_pair(first, second);
  };
  auto a = blocks(7), b = blocks(7), c = blocks(8);
  EXPECT_EQ(a.first, b.first);
  EXPECT_EQ(a.second, b.second);
  EXPECT_NE(a.first, a.second);  // the noise goes on from block to block
  EXPECT_NE(a.first, c.first);
}

TEST(ModuleSignal, WordsClipAtTheInt32Limits) {
  // 40 dB of gain on two full-scale channels at 1500 Hz (peak 2 · 100 · 2.6e7
  // words) goes far beyond the word range: the words stop at ±(2^31 - 1).
  ModuleSettings settings = Quiet();
  settings.microphones[0].gainDb = 40;
  Rig rig(settings);
  rig.Frequency(0, 1500);
  rig.Frequency(1, 1500);
  rig.Amplitudes(1.0f, 1.0f);
  auto block = rig.Record(0);
  auto [low, high] = std::minmax_element(block.begin(), block.end());
  EXPECT_EQ(*high, 2147483647);
  EXPECT_EQ(*low, -2147483647);
}

}  // namespace
