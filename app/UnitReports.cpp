/*
 * Copies each measured step's figures during the run, since they are valid only inside the hook,
 * and later joins them with the outcome and trace into one HTML page.
 */
#include "app/UnitReports.h"

#include "report/UnitReport.h"

void UnitReportCapture::StepMeasured(int stepIndex, const StepFigures& figures) {
  if (stepIndex < 0 || static_cast<size_t>(stepIndex) >= steps_.size()) return;
  StepCapture& step = steps_[static_cast<size_t>(stepIndex)];
  // Starts from an empty capture, so a step measured again keeps nothing of its earlier figures.
  step = StepCapture{};
  step.reached = true;
  if (figures.recorded) {
    step.levels.assign(figures.levels.begin(), figures.levels.end());
    step.binWidth = figures.binWidth;
    // Bin number times bin width: bin 400 at 2.5 Hz per bin gives 1000 Hz.
    step.peakFrequency = figures.analysis.peakBin * figures.binWidth;
    step.peakLevel = figures.analysis.peakLevel;
  }
  for (const SweepEntry& entry : figures.sweep) {
    // A negative frequency ends the list and a zero is skipped: 500, 0, 1000, -1, 2000 keeps 500
    // and 1000.
    if (entry.Frequency < 0) break;
    if (entry.Frequency > 0) step.sweep.push_back({entry.Frequency, entry.Level});
  }
}

bool PlanKeepsUnitReport(const TestPlan& plan, PlanVerdict verdict) {
  // With failed-only reports, an aborted run keeps one too.
  return !plan.unitReports.empty() && (!plan.unitReportsFailedOnly || verdict != PlanVerdict::Pass);
}

std::string UnitReportPage(const TestPlan& plan, const PlanOutcome& outcome,
                           const UnitReportCapture& capture, const std::string& time,
                           const RunTrace& trace) {
  std::vector<std::pair<std::string, std::string>> fields = {
      {"Station", trace.station},
      {"Software", trace.software},
      {"Module", trace.module},
      {"Plan SHA-256", trace.planSha256},
      {"Calibration SHA-256", trace.calibrationSha256},
      {"Run", trace.run},
  };
  return UnitReportHtml(UnitReportOfRun(plan, outcome, capture.Steps(), time, std::move(fields)));
}
