// The unit report of a plan run on the window: each finished step's picture
// copied from the window's state as the step ends, and the report written
// where the plan or the operator asks.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "plan/PlanChecks.h"
#include "plan/PlanResults.h"
#include "plan/TestPlan.h"
#include "report/PlanUnitReport.h"

class UnitReportCapture {
 public:
  explicit UnitReportCapture(size_t stepCount) : steps_(stepCount) {}
  // For PlanRunHooks::stepMeasured: copies the step's spectrum and peak, or
  // its sweep entries.
  void StepMeasured(int stepIndex, const StepFigures& figures);
  const std::vector<StepCapture>& Steps() const { return steps_; }

 private:
  std::vector<StepCapture> steps_;
};

// Whether the plan keeps a report of a run with this verdict.
bool PlanKeepsUnitReport(const TestPlan& plan, PlanVerdict verdict);

// The report's page for the run, with the fields that trace it.
std::string UnitReportPage(const TestPlan& plan, const PlanOutcome& outcome,
                           const UnitReportCapture& capture, const std::string& time,
                           const RunTrace& trace);
