// Speed of the tone measurements per call (tone level, THD, THD+N, and an
// power average, and THD+N on the averaged levels), beside the window's readout
// analysis (AnalyzeSpectrum, THD mode) of the same block: a block of the
// simulated module's signal model at 90 dB SPL with distortion 20 and the
// default noise floor, at 1000 Hz (10 harmonics below the top) and 250 Hz
// (45 harmonics, the most a sweep or plan frequency gives). Each benchmark
// reports the heap allocations of its timed calls (allocations=0 expected).
//
//   build/default/bin/tone_bench
//
// runs every benchmark 10 times and prints the medians, then the ratio of
// each measurement's median to the readout analysis's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/MedianReporter.h"
#include "core/MeasurementState.h"
#include "dsp/Analysis.h"
#include "dsp/Spectrum.h"
#include "dsp/ToneMeasurement.h"
#include "module/SignalModel.h"
#include "testing/AllocationCounter.h"

namespace {

constexpr int kRepetitions = 10;
constexpr int kBlockWords = 8000;

// The block a recording of the module leaves: samples 200 x word, the
// spectrum computed.
void RecordModelBlock(uint32_t hz) {
  kesvo_module::ModuleSettings settings;
  settings.distortion = 20;
  kesvo_module::SignalGenerator generator;
  generator.Reset(settings);
  generator.SetFrequency(0, hz);
  generator.SetAmplitude(0, 1.0f);
  std::vector<int32_t> words(kBlockWords);
  generator.Generate(0, words.data(), kBlockWords);
  ResetMeasurementState();
  SetConverterConstants(State);
  State.SampleCount = kBlockWords;
  for (int k = 0; k + 1 < kBlockWords; ++k) State.SignalRe[k] = 200.0 * words[k];
  ComputeSpectrum();
}

template <class Call>
void Time(benchmark::State& state, uint32_t hz, Call call) {
  RecordModelBlock(hz);
  long allocations = 0;
  for (auto _ : state) {
    AllocationCount count;
    call(static_cast<Real>(hz));
    allocations += count.Count();
  }
  state.counters["allocations"] = static_cast<double>(allocations);
}

void BM_ReadoutAnalysis(benchmark::State& state, uint32_t hz) {
  const std::string text = std::to_string(hz);
  SpectrumAnalysis result;
  Time(state, hz, [&](Real) {
    AnalyzeSpectrum(text, result);
    benchmark::DoNotOptimize(result.distortion);
  });
}

void BM_ToneLevel(benchmark::State& state, uint32_t hz) {
  Time(state, hz, [](Real f) { benchmark::DoNotOptimize(MeasureToneLevel(f)); });
}

void BM_HarmonicDistortion(benchmark::State& state, uint32_t hz) {
  Time(state, hz, [](Real f) { benchmark::DoNotOptimize(MeasureHarmonicDistortion(f)); });
}

void BM_ThdPlusNoise(benchmark::State& state, uint32_t hz) {
  Time(state, hz, [](Real f) {
    benchmark::DoNotOptimize(ThdPlusNoiseInSpectrum(State.SpectrumIm, State.SampleCount, State.BinWidth, f));
  });
}

// What averaging adds per block, as an `average N` step does it: the block's
// powers added to the running sum and the sum turned into the averaged
// levels (the measurements on those levels cost what they cost on one
// block, above).
void BM_PowerAverage(benchmark::State& state, uint32_t hz) {
  static Real powerSum[kLastLevelBin + 1];
  static Real averaged[kLastLevelBin + 1];
  int blocks = 0;
  Time(state, hz, [&](Real) {
    AddLevelPowers(State.SpectrumIm, powerSum);
    PowerSumToLevels(powerSum, ++blocks, averaged);
    benchmark::DoNotOptimize(averaged[341]);
  });
}

// An averaged THD+N measurement, per block: the averaging step and THD+N on
// the averaged levels.
void BM_AveragedThdPlusNoise(benchmark::State& state, uint32_t hz) {
  static Real powerSum[kLastLevelBin + 1];
  static Real averaged[kLastLevelBin + 1];
  int blocks = 0;
  Time(state, hz, [&](Real f) {
    AddLevelPowers(State.SpectrumIm, powerSum);
    PowerSumToLevels(powerSum, ++blocks, averaged);
    benchmark::DoNotOptimize(ThdPlusNoiseInSpectrum(averaged, State.SampleCount, State.BinWidth, f));
  });
}

}  // namespace

BENCHMARK_CAPTURE(BM_ReadoutAnalysis, 1000, 1000)->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK_CAPTURE(BM_ToneLevel, 1000, 1000)->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK_CAPTURE(BM_HarmonicDistortion, 1000, 1000)->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK_CAPTURE(BM_ReadoutAnalysis, 250, 250)->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK_CAPTURE(BM_ToneLevel, 250, 250)->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK_CAPTURE(BM_HarmonicDistortion, 250, 250)->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK_CAPTURE(BM_ThdPlusNoise, 1000, 1000)->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK_CAPTURE(BM_ThdPlusNoise, 250, 250)->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK_CAPTURE(BM_PowerAverage, 1000, 1000)->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK_CAPTURE(BM_AveragedThdPlusNoise, 1000, 1000)->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK_CAPTURE(BM_AveragedThdPlusNoise, 250, 250)->Repetitions(kRepetitions)->ReportAggregatesOnly();

int main(int argc, char** argv) {
  MedianReporter reporter([](const Medians& medians) {
    for (const char* hz : {"1000", "250"}) {
      const auto readout = medians.find(std::string("BM_ReadoutAnalysis/") + hz);
      if (readout == medians.end() || readout->second <= 0) continue;
      for (const char* name : {"BM_ToneLevel/", "BM_HarmonicDistortion/", "BM_ThdPlusNoise/",
                               "BM_PowerAverage/", "BM_AveragedThdPlusNoise/"}) {
        const auto it = medians.find(name + std::string(hz));
        if (it != medians.end()) {
          std::printf("%s%s / BM_ReadoutAnalysis/%s (median): %.2f\n", name, hz, hz, it->second / readout->second);
        }
      }
    }
  });
  return RunBenchmarks(argc, argv, reporter);
}
