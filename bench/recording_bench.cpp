// One recording cycle (fetch from the simulated module, time plot, spectrum,
// analysis, drawing into the canvas, without the 50 ms wait) and one repaint,
// each step on its own for the shares, and the bars drawn line by line with
// QPainter as the yardstick. Counters report the heap allocations per run.
//
// Run from the build's bin directory (the module and its calibration file lie
// there):
//   ./recording_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/HeadlessFrontEnd.h"
#include "app/KesvoTest1.h"
#include "core/DeviceConnection.h"
#include "core/MeasurementState.h"
#include "core/Platform.h"
#include "app/Controls.h"
#include "device/DeviceLibrary.h"
#include "dsp/Analysis.h"
#include "dsp/Recording.h"
#include "dsp/Spectrum.h"
#include "testing/AllocationCounter.h"
#include "testing/RecordingPlatform.h"
#include "testing/StartedWindow.h"
#include "app/qt/QtGlyphAtlas.h"
#include "views/Canvas.h"
#include "app/WindowPlots.h"
#include "views/SpectrumPlot.h"
#include "views/TimePlot.h"

namespace {

// The window without a screen (channel 1 latched at 1000 Hz, set up in
// StartSession), whose controls the plots read and whose canvas they draw
// into, and waits left out of the measured cycle.
HeadlessFrontEnd frontEnd;
RecordingPlatform platform;
std::unique_ptr<TAudioANC> window;
Canvas* canvas = nullptr;

// The state after start-up, the module initialised with its calibration
// file and playing 1000 Hz at amplitude 1.0, and one recording made.
bool StartSession() {
  std::string reason;
  if (!BindDeviceLibrary(reason)) {
    std::fprintf(stderr, "cannot bind the module: %s\n", reason.c_str());
    return false;
  }
  platform.keepWaits = false;  // keeping them would allocate
  platform.currentDirectory = SystemCurrentDirectory();
  platform.duringMessage = [] {
    std::fprintf(stderr, "message: %s\n", platform.messages.back().c_str());
  };
  window = StartedWindow(frontEnd, WindowGlyphs(), MakeRgb(239, 239, 239));
  window->OperatorChecked(Control::CheckBox1, true);
  window->OperatorChangedText(Control::Edit2, "90");
  if (!platform.messages.empty() || State.Level1 != 90 || State.Freq1 != 1000) return false;
  canvas = &window->canvas();
  return RecordAndDraw(*canvas);
}

// Runs `body` once per iteration and reports the allocations of the last run.
template <typename Body>
void Measure(benchmark::State& state, Body body) {
  body();  // warm up (first-use caches)
  long perRun = 0;
  for (auto _ : state) {
    AllocationCount count;
    body();
    perRun = count.Count();
  }
  state.counters["allocs"] = static_cast<double>(perRun);
}

// ------------------------------------------------------ the cycle and its steps
void BM_RecordingCycle(benchmark::State& state) {
  Measure(state, [] {
    if (!RecordAndDraw(*canvas)) std::abort();
  });
}

void BM_Step1_Fetch(benchmark::State& state) {
  Measure(state, [] { RecordBlock(true); });
}

void BM_Step2_TimePlot(benchmark::State& state) {
  Measure(state, [] { DrawTimePlot(*canvas); });
}

void BM_Step3_Spectrum(benchmark::State& state) {
  // The transform works in place: every run starts from the recorded block.
  Measure(state, [] {
    std::copy(std::begin(State.RecordedSamples), std::end(State.RecordedSamples), State.SignalRe);
    ComputeSpectrum();
  });
}

void BM_Step3a_CopySamples(benchmark::State& state) {
  Measure(state, [] {
    std::copy(std::begin(State.RecordedSamples), std::end(State.RecordedSamples), State.SignalRe);
    benchmark::ClobberMemory();
  });
}

void BM_Step4_Analysis(benchmark::State& state) {
  Measure(state, [] {
    SpectrumAnalysis analysis;
    AnalyzeSpectrum("1000", analysis);
    benchmark::DoNotOptimize(analysis);
  });
}

void BM_Step5_SpectrumDrawing(benchmark::State& state) {
  SpectrumAnalysis analysis;
  AnalyzeSpectrum("1000", analysis);
  Measure(state, [&] { DrawSpectrum(*canvas, analysis, SpectrumView{}); });
}

// ------------------------------------------------------ the repaint
void BM_FormPaint(benchmark::State& state) {
  Measure(state, [] {
    canvas->SetBrushColor(canvas->WindowColor());
    canvas->FillRect(0, 0, 565, 507);
    RepaintPlots(*canvas);
  });
}

// Every bar at full height (levels of 100.5 dB): 4095 bars of 100 pixels.
void BM_FormPaintFullBars(benchmark::State& state) {
  Real saved[4097];
  std::copy(State.SpectrumIm, State.SpectrumIm + 4097, saved);
  std::fill(State.SpectrumIm, State.SpectrumIm + 4097, 100.5);
  Measure(state, [] {
    canvas->SetBrushColor(canvas->WindowColor());
    canvas->FillRect(0, 0, 565, 507);
    RepaintPlots(*canvas);
  });
  std::copy(saved, saved + 4097, State.SpectrumIm);
}

void BM_TextOut(benchmark::State& state) {
  Measure(state, [] { canvas->TextOut(15, 25, "Max. Freq: 999.02Hz SpecAmp:  89.40 TimeAmp:  88.53 dB SPL"); });
}

// ------------------------------------------------------ yardstick
// The bars alone drawn line by line with QPainter, a pen change per bar (its
// lines paint both end points, so this is only a speed reference).
void QPainterBars(benchmark::State& state) {
  QImage image(565, 507, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&image);
    for (int i = 0; i <= 4096; ++i) {
      int d = static_cast<int>(std::nearbyint(i / 10.0)) + 10;
      if (d <= 8 || d >= 420) continue;
      double h = std::min(99.0, 100.0 - std::trunc(State.SpectrumIm[i]));
      painter.setPen(QColor(0, 0, 255));
      painter.drawLine(5 + d, 140, 5 + d, 40 + static_cast<int>(h) + 1);
      painter.setPen(QColor(0, 0, 0));
    }
  }
}

void BM_Yardstick_QPainterBars(benchmark::State& state) { QPainterBars(state); }

void BM_Yardstick_QPainterBarsFull(benchmark::State& state) {
  Real saved[4097];
  std::copy(State.SpectrumIm, State.SpectrumIm + 4097, saved);
  std::fill(State.SpectrumIm, State.SpectrumIm + 4097, 100.5);
  QPainterBars(state);
  std::copy(saved, saved + 4097, State.SpectrumIm);
}

}  // namespace

BENCHMARK(BM_RecordingCycle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step1_Fetch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step2_TimePlot)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step3_Spectrum)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step3a_CopySamples)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step4_Analysis)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step5_SpectrumDrawing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FormPaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FormPaintFullBars)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextOut)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Yardstick_QPainterBars)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Yardstick_QPainterBarsFull)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  // Text needs the font database of a GUI application; no window is shown.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (!StartSession()) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  window->Closing();
  window.reset();
  return 0;
}
