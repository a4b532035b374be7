// One multifrequency sweep through the real window (offscreen) on the
// simulated module: its duration with the real 50 ms waits of its eleven
// recordings, and the time our code takes with the waits left out, with the
// parts of one step for the shares.
//
// Run from the build's bin directory (the module and its calibration file lie
// there):
//   ./sweep_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/qt/QtMainWindow.h"
#include "core/MeasurementState.h"
#include "core/Platform.h"
#include "device/DeviceLibrary.h"
#include "testing/RecordingPlatform.h"
#include "app/WindowPlots.h"

namespace {

// Waits for real (realWaits) or not at all; a message ends the run.
RecordingPlatform platform;
bool realWaits = false;
QtMainWindow* window = nullptr;

void Sweep() { window->Action(Control::RunSweep1)->trigger(); }

// The whole sweep with the module's waits: wall clock (Time) and the CPU
// time of the thread (CPU), which the waits do not use.
void BM_Sweep_RealWaits(benchmark::State& state) {
  realWaits = true;
  for (auto _ : state) Sweep();
  realWaits = false;
}

// The whole sweep with the waits left out: our code and the module's.
void BM_Sweep_NoWaits(benchmark::State& state) {
  for (auto _ : state) Sweep();
}

// Parts of one step: the frequency written into the edit (its handler sends
// the frequency and the output state), one recording with its drawing shown
// on the screen, and listing the table at the end.
void BM_Part_FrequencyStep(benchmark::State& state) {
  bool odd = false;
  for (auto _ : state) {
    window->form().SetText(Control::Edit1, (odd = !odd) ? "1500" : "2000");
  }
}

void BM_Part_RecordAndShow(benchmark::State& state) {
  for (auto _ : state) {
    if (!RecordAndDraw(window->canvas())) std::abort();
    window->form().FlushCanvas();
  }
}

void BM_Part_ListTable(benchmark::State& state) {
  for (auto _ : state) window->form().ShowLastSpectra1Click();
}

}  // namespace

BENCHMARK(BM_Sweep_RealWaits)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Sweep_NoWaits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Part_FrequencyStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Part_RecordAndShow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Part_ListTable)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  std::string reason;
  if (!BindDeviceLibrary(reason)) {
    std::fprintf(stderr, "cannot bind the module: %s\n", reason.c_str());
    return 1;
  }
  platform.keepWaits = false;
  platform.currentDirectory = SystemCurrentDirectory();
  platform.duringWait = [] {
    if (realWaits) SystemSleep(platform.lastWait);
  };
  platform.duringMessage = [] {
    std::fprintf(stderr, "message: %s\n", platform.messages.back().c_str());
    std::abort();
  };
  QtMainWindow mainWindow;
  window = &mainWindow;
  mainWindow.show();
  QApplication::processEvents();
  // Channel 1 at 90 dB: every step's tone at full scale.
  qobject_cast<QLineEdit*>(mainWindow.Widget(Control::Edit2))->setText("90");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  mainWindow.close();
  SetPlatform(nullptr);
  return 0;
}
