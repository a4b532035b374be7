// Appending one run (the sample plan's six rows) to a results log, with the
// log empty and with 300 MB in it: the append writes at the end under a lock
// and never reads the log, so both cost the same (the flush to disk is most
// of it).
//
// Run from anywhere (the logs go to the system's temporary directory):
//   ./results_log_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "plan/PlanResults.h"
#include "plan/ResultsLog.h"
#include "testing/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;

// The rows of one run of the sample plan: five checks and the verdict.
std::string SampleRun() {
  PlanOutcome outcome;
  outcome.plan = "End-of-line check";
  const char* checks[] = {"peak frequency", "peak level", "level at 3000 Hz", "thd", "response"};
  for (const char* name : checks) {
    PlanCheck c;
    c.step = "Mic1 at 1 kHz";
    c.check = name;
    c.measured = true;
    c.value = 90.25;
    c.hasHigh = true;
    c.high = 100;
    c.pass = true;
    outcome.checks.push_back(c);
  }
  outcome.verdict = PlanVerdict::Pass;
  RunTrace trace{"Bench 1", "Kestrova Test Module 2.00 0000000", "2.00", "0123456789abcdef",
                 "fedcba9876543210", "00112233445566778899aabbccddeeff"};
  return PlanReportRows(outcome, "2026-12-17T12:00:00.000Z", "SN-0001", &trace);
}

// A log of about `megabytes` MB of such runs at `path`.
void WriteLogOf(const fs::path& path, int megabytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (megabytes > 0) out << kPlanReportHeader << '\n';
  const std::string run = SampleRun();
  std::string block;
  while (block.size() < (1u << 20)) block += run;
  for (int i = 0; i < megabytes; ++i) out << block;
}

void BM_AppendRun(benchmark::State& state) {
  const ScratchDirectory scratch("results_log_bench");
  const fs::path path = scratch.path / "log.csv";
  WriteLogOf(path, static_cast<int>(state.range(0)));
  const LogRows rows{SampleRun(), SampleRun()};
  for (auto _ : state) {
    ResultsLog log;
    std::string reason;
    if (!log.Open(path.string(), reason) || !log.Append(rows, reason)) {
      state.SkipWithError(reason.c_str());
      break;
    }
  }
  state.counters["log_MB"] = static_cast<double>(fs::file_size(path)) / (1 << 20);
}
BENCHMARK(BM_AppendRun)->Arg(0)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
