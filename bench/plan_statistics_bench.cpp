// Summarising a results log of 1,000,000 rows (the sample plan's five checks
// and its verdict row per run, about 167,000 runs of 150,000 units, some
// retested, some failing): the time, and the peak memory of a process that
// does nothing else.
//
// Run from the build's bin directory:
//   ./plan_statistics_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/Numbers.h"
#include "plan/PlanStatistics.h"
#include "testing/ScratchDirectory.h"

namespace {

constexpr int64_t kRows = 1000000;

// Writes the log in pieces, so that making it costs no memory either.
std::string WriteLog() {
  // Removed when the program ends (the children leave with _exit).
  static const ScratchDirectory scratch("plan_statistics_bench");
  const std::string path = scratch.File("log.csv");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::string rows = "time,unit,plan,step,check,measured,low,high,verdict\n";
  uint32_t random = 12345;
  auto next = [&random] {
    random = random * 1664525u + 1013904223u;
    return random >> 8;
  };
  int64_t written = 1;
  for (int64_t run = 0; written < kRows; ++run) {
    // Every tenth run retests an earlier unit.
    const int64_t unit = run % 10 == 9 ? run / 2 : run;
    const std::string key = "2026-12-17T" + std::to_string(10 + run / 3600 % 14) + ":" +
                            std::to_string(10 + run / 60 % 50) + ":" +
                            std::to_string(10 + run % 50) + "Z,SN-" + std::to_string(unit) +
                            ",End-of-line check,";
    const double peak = 999.02 + (next() % 5) * 0.01;
    const double level = 85 + (next() % 1000) / 100.0 - (next() % 50 == 0 ? 20 : 0);
    const double third = 30 + (next() % 500) / 100.0;
    const double thd = 0.2 + (next() % 100) / 1000.0;
    const double response = -0.5 - (next() % 300) / 100.0;
    const bool levelPass = level >= 80 && level <= 100, responsePass = response >= -3;
    auto row = [&](const char* step, const char* check, double value, const char* low,
                   const char* high, bool pass) {
      rows += key;
      rows += step;
      rows += ',';
      rows += check;
      rows += ',';
      rows += FormatFixedText(value, 0, 2);
      rows += ',';
      rows += low;
      rows += ',';
      rows += high;
      rows += pass ? ",PASS\n" : ",FAIL\n";
      ++written;
    };
    row("Mic1 at 1 kHz", "peak frequency", peak, "990", "1010", true);
    row("Mic1 at 1 kHz", "peak level", level, "80", "100", levelPass);
    row("Mic1 at 1 kHz", "level at 3000 Hz", third, "", "60", true);
    row("Mic1 at 1 kHz", "thd", thd, "", "5", true);
    row("Mic1 response", "response", response, "-3", "3", responsePass);
    rows += key;
    rows += levelPass && responsePass ? ",verdict,,,,PASS\n" : ",verdict,,,,FAIL\n";
    ++written;
    if (rows.size() > (1 << 20)) {
      std::fwrite(rows.data(), 1, rows.size(), file);
      rows.clear();
    }
  }
  std::fwrite(rows.data(), 1, rows.size(), file);
  std::fclose(file);
  return path;
}

const std::string& LogPath() {
  static const std::string path = WriteLog();
  return path;
}

// The peak resident memory of a child process that summarises the log,
// against that of a child that only starts and ends (what the program
// already holds): the difference is what summarising costs.
long ChildPeakKilobytes(bool summarise) {
  const pid_t child = fork();
  if (child == 0) {
    LogSummary summary;
    std::string reason;
    const bool ok = !summarise || SummariseResultsLog(LogPath(), summary, reason);
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  struct rusage usage {};
  if (child < 0 || wait4(child, &status, 0, &usage) != child || status != 0) return -1;
  return usage.ru_maxrss;
}

void BM_SummaryPeakMemory(benchmark::State& state) {
  LogPath();
  long idle = 0, summarising = 0;
  for (auto _ : state) {
    idle = ChildPeakKilobytes(false);
    summarising = ChildPeakKilobytes(true);
  }
  state.counters["idle_peak_MB"] = static_cast<double>(idle) / 1000;
  state.counters["summary_peak_MB"] = static_cast<double>(summarising) / 1000;
  state.counters["summary_adds_MB"] = static_cast<double>(summarising - idle) / 1000;
}
// First, before this process has summarised anything itself: the children
// then share none of its heap.
BENCHMARK(BM_SummaryPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);


void BM_SummariseMillionRows(benchmark::State& state) {
  LogSummary summary;
  std::string reason;
  for (auto _ : state) {
    if (!SummariseResultsLog(LogPath(), summary, reason)) state.SkipWithError(reason.c_str());
    benchmark::DoNotOptimize(summary);
  }
  state.counters["rows"] = static_cast<double>(summary.rows);
  state.counters["log_MB"] = static_cast<double>(std::filesystem::file_size(LogPath())) / 1e6;
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(summary.rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SummariseMillionRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(LogPath().c_str());
  return 0;
}
