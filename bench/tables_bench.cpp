// Listing the FFT table (4096 lines) into the result panel's list box through
// the window's own command, and building the lines alone.
//
// Run from the build's bin directory (the module lies there):
//   QT_QPA_PLATFORM=offscreen ./tables_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/qt/QtMainWindow.h"
#include "core/MeasurementState.h"
#include "core/Platform.h"
#include "device/DeviceLibrary.h"
#include "testing/RecordingPlatform.h"
#include "views/ResultTables.h"

namespace {

// A spectrum of varied levels, so the lines have their usual widths.
void FillSpectrum() {
  SetConverterConstants(State);
  for (int i = 0; i < 4097; ++i) State.SpectrumIm[i] = -94 + (i * 37 % 1900) / 10.0;
}

void BM_FftTableLines(benchmark::State& state) {
  FillSpectrum();
  for (auto _ : state) benchmark::DoNotOptimize(FftTableLines(State));
}

QtMainWindow* window = nullptr;

void BM_ShowTable1Click(benchmark::State& state) {
  const auto* list = qobject_cast<QListWidget*>(window->Widget(Control::ListBox1));
  for (auto _ : state) {
    window->form().ShowTable1Click();
    benchmark::DoNotOptimize(list->count());
  }
  state.counters["lines"] = list->count();
}

}  // namespace

BENCHMARK(BM_FftTableLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowTable1Click)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  RecordingPlatform platform;
  platform.currentDirectory = SystemCurrentDirectory();
  platform.duringMessage = [&] {
    std::fprintf(stderr, "message: %s\n", platform.messages.back().c_str());
  };
  std::string reason;
  if (!BindDeviceLibrary(reason)) {
    std::fprintf(stderr, "cannot bind the module: %s\n", reason.c_str());
    return 1;
  }
  auto main = std::make_unique<QtMainWindow>();
  main->show();
  QApplication::processEvents();
  FillSpectrum();
  window = main.get();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  main.reset();
  SetPlatform(nullptr);
  return 0;
}
