// Appends runs to a results log exactly as KesvoPlan ends each run: the log
// opened and checked, the run's rows appended, the log closed.
//   plan_log_writer LOG RUNS NAME
// Each run has two checks and the verdict row, under the unit NAME-<run> and
// the station NAME, with a run id of its own (the traced form, or the nine
// columns when the log has them);
// the step's name is long, so a run's rows span more than one page of the
// file. The concurrent-append and kill tests start it; exit status 0, or 1
// with the reason on standard error.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/SystemRandom.h"
#include "plan/PlanResults.h"
#include "plan/ResultsLog.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: plan_log_writer LOG RUNS NAME\n");
    return 1;
  }
  const long runs = std::strtol(argv[2], nullptr, 10);
  PlanOutcome outcome;
  outcome.plan = "Concurrent appends";
  PlanCheck check;
  check.step = "Step " + std::string(1500, 's');
  check.check = "peak level";
  check.measured = true;
  check.value = 90.25;
  check.hasLow = check.hasHigh = true;
  check.low = 80;
  check.high = 100;
  check.pass = true;
  outcome.checks = {check, check};
  outcome.verdict = PlanVerdict::Pass;
  for (long run = 0; run < runs; ++run) {
    ResultsLog log;
    std::string reason;
    const std::string unit = std::string(argv[3]) + "-" + std::to_string(run);
    const std::string time = PlanReportTime();
    const RunTrace trace{argv[3], SoftwareText(), "writer", "0123456789abcdef", "none",
                         NewRunId()};
    if (!log.Open(argv[1], reason) ||
        !log.Append({PlanReportRows(outcome, time, unit, &trace), PlanReportRows(outcome, time, unit)},
                    reason)) {
      std::fprintf(stderr, "plan_log_writer: %s: %s\n", argv[1], reason.c_str());
      return 1;
    }
  }
  return 0;
}
