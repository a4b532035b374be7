// Speed of ComputeSpectrum against the same pipeline with FFTW's transform in
// place of ours, and of the THD and TDC analysis.
//
//   build/default/bin/spectrum_bench
//
// runs every benchmark 10 times and prints the medians (the usual flags such
// as --benchmark_repetitions=N or --benchmark_filter=... still apply), then a
// line with the ratio of the BM_ComputeSpectrum and BM_ComputeSpectrumFftw
// medians of the same run, and the transform's ratio to FFTW's split form
// and to its interleaved in-place form (the fastest complex form).
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "bench/MedianReporter.h"
#include "core/MeasurementState.h"
#include "dsp/Analysis.h"
#include "dsp/Spectrum.h"
#include "dsp/SpectrumPasses.h"

namespace {

constexpr int kRepetitions = 10;

// A recorded block as the module delivers it: a 1 kHz tone with harmonics, a
// second tone and a noise floor, 8000 words times 200.
const std::vector<double>& Block() {
  static const std::vector<double> block = [] {
    std::vector<double> b(kStateArraySize, 0.0);
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 3.0);
    for (int i = 0; i < 7999; ++i) {
      double p = 2 * std::numbers::pi * 1000 * i / 24000.0;
      double v = 9000 * std::sin(p) + 90 * std::sin(2 * p) + 30 * std::sin(3 * p) +
                 2000 * std::sin(5.123 * p) + noise(random);
      b[i] = 200.0 * std::nearbyint(v);
    }
    return b;
  }();
  return block;
}

void LoadBlock() {
  std::copy(Block().begin(), Block().end(), State.SignalRe);
  State.SampleCount = 8000;
}

// Times `pipeline` alone: the block is put back before each run, outside the
// measured time, as a recording leaves it just before the spectrum.
template <class Pipeline>
void TimePipeline(benchmark::State& state, Pipeline pipeline) {
  for (auto _ : state) {
    LoadBlock();
    auto start = std::chrono::steady_clock::now();
    pipeline();
    auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(State.SpectrumIm[341]);
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}

void BM_ComputeSpectrum(benchmark::State& state) {
  ResetMeasurementState();
  TimePipeline(state, [] { ComputeSpectrum(); });
  state.SetLabel(ActiveSpectrumKernels().name);
}

// FFTW's in-place 8192-point complex-to-complex transform on the split arrays
// SignalRe (real) and SpectrumIm (imaginary), planned once.
class FftwPlan {
 public:
  FftwPlan() {
    fftw_iodim dims{kFftPoints, 1, 1};
    plan_ = fftw_plan_guru_split_dft(1, &dims, 0, nullptr, State.SignalRe, State.SpectrumIm,
                                     State.SignalRe, State.SpectrumIm, FFTW_MEASURE);
  }
  ~FftwPlan() { fftw_destroy_plan(plan_); }
  FftwPlan(const FftwPlan&) = delete;
  FftwPlan& operator=(const FftwPlan&) = delete;
  void Execute() {
    fftw_execute_split_dft(plan_, State.SignalRe, State.SpectrumIm, State.SignalRe,
                           State.SpectrumIm);
  }

 private:
  fftw_plan plan_;
};

// ComputeSpectrum's own steps with FFTW's transform in place of ours. FFTW
// does not divide by 8192; the common magnitude step does that for both.
void BM_ComputeSpectrumFftw(benchmark::State& state) {
  ResetMeasurementState();
  FftwPlan fftw;  // FFTW_MEASURE overwrites the arrays, so plan first
  TimePipeline(state, [&] {
    ClearAndWindow(static_cast<int16_t>(State.SampleCount));
    fftw.Execute();
    ScaleToMagnitudes();
    MagnitudesToLevels();
  });
}

// The transforms alone, for the report.
void BM_TransformOnly(benchmark::State& state) {
  ResetMeasurementState();
  TimePipeline(state, [] {
    ClearAndWindow(static_cast<int16_t>(State.SampleCount));
    TransformUnscaled();
  });
}

// FFTW's fastest complex form for the same transform: interleaved complex
// numbers, in place, planned once. The block is moved into the interleaved
// array inside the timed part (that copy is part of what using this form
// would cost the pipeline).
void BM_TransformOnlyFftwInterleaved(benchmark::State& state) {
  ResetMeasurementState();
  fftw_complex* data = fftw_alloc_complex(kFftPoints);
  fftw_plan plan = fftw_plan_dft_1d(kFftPoints, data, data, FFTW_FORWARD, FFTW_MEASURE);
  TimePipeline(state, [&] {
    ClearAndWindow(static_cast<int16_t>(State.SampleCount));
    for (int i = 0; i < kFftPoints; ++i) {
      data[i][0] = State.SignalRe[i];
      data[i][1] = State.SpectrumIm[i];
    }
    fftw_execute(plan);
  });
  benchmark::DoNotOptimize(data[341][0]);
  fftw_destroy_plan(plan);
  fftw_free(data);
}

void BM_TransformOnlyFftw(benchmark::State& state) {
  ResetMeasurementState();
  FftwPlan fftw;
  TimePipeline(state, [&] {
    ClearAndWindow(static_cast<int16_t>(State.SampleCount));
    fftw.Execute();
  });
}

// The analysis of a recorded 1 kHz block with channel 1 latched at 1000 Hz:
// THD (mode 0) or TDC (mode 1).
void BM_Analyze(benchmark::State& state, int mode) {
  ResetMeasurementState();
  SetConverterConstants(State);
  State.TimePeak = 9000 * 200.0;
  State.DistortionMode = static_cast<int16_t>(mode);
  LoadBlock();
  ComputeSpectrum();
  SpectrumAnalysis result;
  for (auto _ : state) {
    AnalyzeSpectrum("1000", result);
    benchmark::DoNotOptimize(result.distortion);
  }
}

}  // namespace

BENCHMARK(BM_ComputeSpectrum)->UseManualTime()->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK(BM_ComputeSpectrumFftw)
    ->UseManualTime()
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly();
BENCHMARK(BM_TransformOnly)->UseManualTime()->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK(BM_TransformOnlyFftw)->UseManualTime()->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK(BM_TransformOnlyFftwInterleaved)
    ->UseManualTime()
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly();
BENCHMARK_CAPTURE(BM_Analyze, THD, 0)->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK_CAPTURE(BM_Analyze, TDC, 1)->Repetitions(kRepetitions)->ReportAggregatesOnly();

int main(int argc, char** argv) {
  MedianReporter reporter([](const Medians& medians) {
    auto ours = medians.find("BM_ComputeSpectrum");
    auto fftw = medians.find("BM_ComputeSpectrumFftw");
    if (ours != medians.end() && fftw != medians.end() && fftw->second > 0) {
      std::printf("BM_ComputeSpectrum / BM_ComputeSpectrumFftw (median real time): %.3f\n",
                  ours->second / fftw->second);
    }
    // The transform against both of FFTW's forms: the split arrays the
    // pipeline holds, and the interleaved in-place form.
    auto transform = medians.find("BM_TransformOnly");
    for (const char* name : {"BM_TransformOnlyFftw", "BM_TransformOnlyFftwInterleaved"}) {
      auto yardstick = medians.find(name);
      if (transform != medians.end() && yardstick != medians.end() && yardstick->second > 0) {
        std::printf("BM_TransformOnly / %s (median real time): %.3f\n", name,
                    transform->second / yardstick->second);
      }
    }
  });
  return RunBenchmarks(argc, argv, reporter);
}
