/*
 * Joins a plan, the outcome of its run and the captured measurements into the input of a unit
 * report. UnitReportOfRun walks the plan's steps and expectations and moves a single cursor
 * through the outcome's checks alongside, so those checks must come in plan order. CheckOf turns
 * each one into a report row and says where it belongs in the picture, while SweepAgainst and
 * SweepAgainstMask make the curves of sweep checks. What the run did not get to still appears,
 * with its limits but no result.
 */
#include "report/PlanUnitReport.h"

#include <utility>

#include "plan/PlanChecks.h"
#include "report/ReportCheckOf.h"

namespace {

ReportCheck CheckOf(const PlanCheck& c, const PlanExpectation& e, const StepCapture& capture) {
  ReportCheck r = ReportCheckOf<ReportCheck>(c);
  r.limits = c.limits;
  r.unit = c.unit;
  r.reason = c.reason;
  r.measured = c.measured;
  r.pass = c.pass;
  r.value = c.value;
  // An expectation without a kind gets no place in the picture; UnitReportOfRun passes such a one
  // for a mask's extra rows.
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
      // Drawn like a level at a stated frequency, but the frequency comes from the capture, as it
      // is known only from the measurement.
      r.place = ReportCheck::Place::LevelAt;
      r.frequency = capture.peakFrequency;
      break;
    case PlanPicture::None:
    case PlanPicture::SweepRelative:
    case PlanPicture::SweepMask:
      break;
  }
  return r;
}

// A sweep's curve relative to the level at the reference, each point judged
// against the check's limits; false when the sweep has no reference.
bool SweepAgainst(const StepCapture& capture, const PlanExpectation& e, ReportSweepCurve& sweep) {
  double reference = 0;
  bool found = false;
  for (const auto& [frequency, level] : capture.sweep) {
    // An exact comparison: the reference must be the same double as a swept frequency, not just
    // close to it.
    if (frequency == e.frequency) {
      reference = level;
      found = true;
    }
  }
  if (!found) return false;
  sweep.relative = true;
  for (const auto& [frequency, level] : capture.sweep) {
    ReportSweepPoint p;
    p.frequency = frequency;
    // With 94 dB at the reference, a level of 92.5 dB becomes -1.5 and the reference itself
    // becomes 0.
    p.level = level - reference;
    // With both limits open there is nothing to judge the point against.
    p.judged = e.hasLow || e.hasHigh;
    p.hasLow = e.hasLow;
    p.hasHigh = e.hasHigh;
    p.low = e.low;
    p.high = e.high;
    sweep.points.push_back(p);
  }
  return true;
}

// A sweep's curve against a mask: the levels relative to the reference (a
// response mask) or as they are (a level mask), each point inside the mask's
// range judged against the limits interpolated there, as the check judged it;
// false when the mask's curve cannot be made (the sweep did not end).
bool SweepAgainstMask(const StepCapture& capture, const PlanExpectation& e, ReportSweepCurve& sweep) {
  std::vector<SweepEntry> entries;
  for (const auto& [frequency, level] : capture.sweep) entries.push_back(SweepEntry{frequency, level});
  StepFigures figures;
  figures.swept = figures.sweepPlanned = static_cast<int>(entries.size());
  figures.sweep = entries;
  std::vector<MaskCurvePoint> curve;
  std::string reason;
  if (!MaskCurve(e, figures, curve, reason)) return false;
  double reference = 0;
  for (const SweepEntry& entry : entries) {
    // Stays 0 for a level mask, so the subtraction below leaves its levels as measured.
    if (e.hasReference && entry.Frequency == e.frequency) reference = entry.Level;
  }
  sweep.relative = e.hasReference;
  size_t next = 0;
  for (const SweepEntry& entry : entries) {
    ReportSweepPoint p;
    p.frequency = entry.Frequency;
    p.level = entry.Level - reference;
    // Both lists are walked together, and next moves only on a match, so the curve must follow the
    // sweep's order. If the curve starts at 250 Hz, the sweep's point at 125 Hz stays unjudged and
    // the one at 250 Hz takes curve[0].
    if (next < curve.size() && curve[next].frequency == entry.Frequency) {
      const MaskCurvePoint& at = curve[next++];
      p.judged = true;
      p.hasLow = at.hasLow;
      p.hasHigh = at.hasHigh;
      p.low = at.low;
      p.high = at.high;
    }
    sweep.points.push_back(p);
  }
  return true;
}

bool EndsWith(const std::string& text, std::string_view end) {
  // The size test has to come first: the subtraction is unsigned and would wrap for a text shorter
  // than the ending.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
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
    // There may be fewer captures than steps in the plan; an empty capture then stands in, so the
    // step is still listed.
    const StepCapture capture = i < steps.size() ? steps[i] : StepCapture{};
    ReportStep step;
    step.name = planStep.name;
    step.kind = planStep.action == PlanStep::Action::Sweep ? ReportStep::Kind::Sweep
                                                            : ReportStep::Kind::Recording;
    step.reached = capture.reached;
    step.levels = capture.levels;
    step.binWidth = capture.binWidth;
    for (const PlanExpectation& e : planStep.expectations) {
      // Checks are matched by position, not by name. The step index keeps a step that is short of
      // checks from taking those of the next step.
      const bool done = next < outcome.checks.size() &&
                        outcome.checks[next].stepIndex == static_cast<int>(i);
      if (done && capture.reached) {
        step.checks.push_back(CheckOf(outcome.checks[next++], e, capture));
        const PlanPicture picture = e.kind ? e.kind->picture : PlanPicture::None;
        ReportSweepCurve sweep;
        sweep.check = e.check;
        // A curve that cannot be made is dropped here, while its check's row stays.
        if ((picture == PlanPicture::SweepRelative && SweepAgainst(capture, e, sweep)) ||
            (picture == PlanPicture::SweepMask && SweepAgainstMask(capture, e, sweep))) {
          step.sweeps.push_back(std::move(sweep));
        }
        // A mask's rows of its curve, one per judged frequency, follow it.
        while (e.masked && next < outcome.checks.size() &&
               outcome.checks[next].stepIndex == static_cast<int>(i) &&
               EndsWith(outcome.checks[next].check, "(sweep)")) {
          // Taking these rows moves next on to the following expectation's check; left in place,
          // they would be matched to that expectation instead.
          step.checks.push_back(CheckOf(outcome.checks[next++], PlanExpectation{}, capture));
        }
      } else {
        // The row shows what the plan asked for without a result, and next stays where it is. One
        // such check marks the whole step as not reached, even if earlier checks of it have
        // results.
        ReportCheck r;
        r.check = e.check;
        r.limits = e.limits;
        r.unit = e.unit;
        step.checks.push_back(r);
        step.reached = false;
      }
    }
    // A curve no check judges is drawn as measured.
    if (step.sweeps.empty() && !capture.sweep.empty()) {
      ReportSweepCurve sweep;
      for (const auto& [frequency, level] : capture.sweep) {
        ReportSweepPoint p;
        p.frequency = frequency;
        p.level = level;
        sweep.points.push_back(p);
      }
      step.sweeps.push_back(std::move(sweep));
    }
    input.steps.push_back(std::move(step));
  }
  return input;
}
