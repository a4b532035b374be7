#include "report/PlanUnitReport.h"

#include "plan/PlanChecks.h"

namespace {

ReportCheck CheckOf(const PlanCheck& c, const PlanExpectation& e, const StepCapture& capture) {
  ReportCheck r;
  r.check = c.check;
  r.limits = c.limits;
  r.unit = c.unit;
  r.reason = c.reason;
  r.measured = c.measured;
  r.pass = c.pass;
  r.value = c.value;
  r.hasLow = c.hasLow;
  r.hasHigh = c.hasHigh;
  r.low = c.low;
  r.high = c.high;
  switch (e.kind ? e.kind->picture : PlanPicture::None) {
    case PlanPicture::LevelAtFrequency:
      r.place = ReportCheck::Place::LevelAt;
      r.frequency = e.frequency;
      break;
    case PlanPicture::PeakFrequency:
      r.place = ReportCheck::Place::PeakFrequency;
      r.frequency = capture.peakFrequency;
      r.level = capture.peakLevel;
      break;
    case PlanPicture::PeakLevel:
      r.place = ReportCheck::Place::LevelAt;
      r.frequency = capture.peakFrequency;
      break;
    case PlanPicture::None:
    case PlanPicture::SweepRelative:
      break;
  }
  return r;
}

// A sweep's curve relative to the level at the reference, each point judged
// against the check's limits.
void DrawSweepAgainst(ReportStep& step, const StepCapture& capture, const PlanExpectation& e) {
  double reference = 0;
  bool found = false;
  for (const auto& [frequency, level] : capture.sweep) {
    if (frequency == e.frequency) {
      reference = level;
      found = true;
    }
  }
  if (!found) return;
  step.relative = true;
  step.sweep.clear();
  for (const auto& [frequency, level] : capture.sweep) {
    ReportSweepPoint p;
    p.frequency = frequency;
    p.level = level - reference;
    p.judged = e.hasLow || e.hasHigh;
    p.hasLow = e.hasLow;
    p.hasHigh = e.hasHigh;
    p.low = e.low;
    p.high = e.high;
    step.sweep.push_back(p);
  }
}

}  // namespace

UnitReportInput UnitReportOfRun(const TestPlan& plan, const PlanOutcome& outcome,
                                const std::vector<StepCapture>& steps, std::string_view time,
                                std::vector<std::pair<std::string, std::string>> trace) {
  UnitReportInput input;
  input.plan = outcome.plan;
  input.unit = outcome.unit;
  input.time = time;
  input.verdict = VerdictText(outcome.verdict);
  input.trace = std::move(trace);
  size_t next = 0;  // the outcome's checks, in the order of the steps
  for (size_t i = 0; i < plan.steps.size(); ++i) {
    const PlanStep& planStep = plan.steps[i];
    const StepCapture capture = i < steps.size() ? steps[i] : StepCapture{};
    ReportStep step;
    step.name = planStep.name;
    step.kind = planStep.action == PlanStep::Action::Sweep ? ReportStep::Kind::Sweep
                                                            : ReportStep::Kind::Recording;
    step.reached = capture.reached;
    step.levels = capture.levels;
    step.binWidth = capture.binWidth;
    for (const auto& [frequency, level] : capture.sweep) {
      ReportSweepPoint p;
      p.frequency = frequency;
      p.level = level;
      step.sweep.push_back(p);
    }
    for (const PlanExpectation& e : planStep.expectations) {
      const bool done = next < outcome.checks.size() &&
                        outcome.checks[next].stepIndex == static_cast<int>(i);
      if (done && capture.reached) {
        step.checks.push_back(CheckOf(outcome.checks[next++], e, capture));
        if (e.kind && e.kind->picture == PlanPicture::SweepRelative) DrawSweepAgainst(step, capture, e);
      } else {
        ReportCheck r;
        r.check = e.check;
        r.limits = e.limits;
        r.unit = e.unit;
        step.checks.push_back(r);
        step.reached = false;
      }
    }
    input.steps.push_back(std::move(step));
  }
  return input;
}
