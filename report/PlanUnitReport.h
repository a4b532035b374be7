// A plan run's unit report from the run's results: the plan (its steps and
// checks, each drawn as its kind's row says), the outcome, and what each
// step left for its picture, copied when the step ended.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plan/PlanResults.h"
#include "plan/TestPlan.h"
#include "report/UnitReport.h"

// What a finished step left: a recording's spectrum (levels of bins 0 to
// 4096 in dB SPL, empty without data) with its peak, or a sweep's entries
// (frequency, level in dB SPL) in the order measured.
struct StepCapture {
  bool reached = false;
  std::vector<double> levels;
  double binWidth = 0;
  double peakFrequency = 0, peakLevel = 0;
  std::vector<std::pair<double, double>> sweep;
};

// The report's content. `steps` holds a capture per step of the plan (the
// steps a stopped run never reached have reached = false); `trace` the
// fields that trace the run, in the order shown.
UnitReportInput UnitReportOfRun(const TestPlan& plan, const PlanOutcome& outcome,
                                const std::vector<StepCapture>& steps, std::string_view time,
                                std::vector<std::pair<std::string, std::string>> trace);
