// A console reporter that also keeps each benchmark's median real time (or
// its only run's), by "function" and by "function/arguments", and hands them
// to the program at the end, for the ratios it prints.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

using Medians = std::map<std::string, double>;

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  explicit MedianReporter(std::function<void(const Medians&)> atTheEnd) : atTheEnd_(std::move(atTheEnd)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name == "median" || (run.run_type == Run::RT_Iteration && run.repetitions <= 1)) {
        medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
        if (!run.run_name.args.empty()) {
          medians_[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
        }
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    atTheEnd_(medians_);
  }

 private:
  std::function<void(const Medians&)> atTheEnd_;
  Medians medians_;
};

// Runs the benchmarks the command line chooses through the reporter.
inline int RunBenchmarks(int argc, char** argv, MedianReporter& reporter) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
