// How long the simulated module takes to generate one recorded block of 8000
// words, against a yardstick that evaluates every component with std::cos per
// sample. Run with --benchmark_repetitions=20
// --benchmark_report_aggregates_only=true for medians.

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "module/SignalModel.h"

namespace {

using kesvo_module::ModuleSettings;
using kesvo_module::SignalGenerator;

constexpr int kWords = 8000;

// Both channels at full scale: ten sinusoidal components plus noise, the
// most work a block takes.
void BM_GenerateBlockTwoTones(benchmark::State& state) {
  SignalGenerator generator;
  generator.Reset(ModuleSettings{});
  generator.SetFrequency(0, 1000);
  generator.SetFrequency(1, 1700);
  generator.SetAmplitude(0, 1.0f);
  generator.SetAmplitude(1, 1.0f);
  std::vector<int32_t> words(kWords);
  for (auto _ : state) {
    generator.Generate(1, words.data(), kWords);
    benchmark::DoNotOptimize(words.data());
  }
}
BENCHMARK(BM_GenerateBlockTwoTones)->Unit(benchmark::kMicrosecond);

// Outputs off: the noise floor alone.
void BM_GenerateBlockNoiseOnly(benchmark::State& state) {
  SignalGenerator generator;
  generator.Reset(ModuleSettings{});
  std::vector<int32_t> words(kWords);
  for (auto _ : state) {
    generator.Generate(0, words.data(), kWords);
    benchmark::DoNotOptimize(words.data());
  }
}
BENCHMARK(BM_GenerateBlockNoiseOnly)->Unit(benchmark::kMicrosecond);

// Yardstick: the same ten components, each sample of each one by std::cos.
void BM_YardstickCosinePerSample(benchmark::State& state) {
  const double word = kesvo_module::FullScaleWordAmplitude();
  const double frequencies[2] = {1000, 1700};
  std::vector<int32_t> words(kWords);
  double start = 0;
  for (auto _ : state) {
    for (int t = 0; t < kWords; ++t) {
      double sum = 0;
      for (double f : frequencies) {
        for (int h = 1; h <= kesvo_module::kHarmonics; ++h) {
          if (h * f >= 12000) break;
          double ratio = h == 1 ? 1.0 : kesvo_module::HarmonicRatio(h, 1.0, 1.0);
          sum += word * ratio *
                 std::cos(2.0 * std::numbers::pi * h * f * (start + t) / kesvo_module::kSampleRateHz);
        }
      }
      words[t] = static_cast<int32_t>(std::lrint(sum));
    }
    start += kWords;
    benchmark::DoNotOptimize(words.data());
  }
}
BENCHMARK(BM_YardstickCosinePerSample)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
