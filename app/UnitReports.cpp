#include "app/UnitReports.h"

#include "app/WindowPlots.h"
#include "core/MeasurementState.h"
#include "dsp/Analysis.h"
#include "report/UnitReport.h"

void UnitReportCapture::StepFinished(const PlanOutcome& soFar) {
  const int index = soFar.stepsRun - 1;
  if (index < 0 || static_cast<size_t>(index) >= steps_.size()) return;
  StepCapture& step = steps_[static_cast<size_t>(index)];
  step = StepCapture{};
  step.reached = true;
  if (State.SampleCount > 0) {
    step.levels.assign(State.SpectrumIm, State.SpectrumIm + kLastLevelBin + 1);
    step.binWidth = State.BinWidth;
    SpectrumAnalysis analysis;
    AnalyzeShownSpectrum(analysis);
    step.peakFrequency = analysis.peakBin * State.BinWidth;
    step.peakLevel = analysis.peakLevel;
  }
  const int entries = std::min(State.SweepResultCount, kSweepEntries - 1) + 1;
  for (int i = 0; i < entries; ++i) {
    const SweepEntry& entry = State.SweepResults[i];
    if (entry.Frequency < 0) break;
    if (entry.Frequency > 0) step.sweep.push_back({entry.Frequency, entry.Level});
  }
}

bool PlanKeepsUnitReport(const TestPlan& plan, PlanVerdict verdict) {
  return !plan.unitReports.empty() && (!plan.unitReportsFailedOnly || verdict != PlanVerdict::Pass);
}

std::string UnitReportPage(const TestPlan& plan, const PlanOutcome& outcome,
                           const UnitReportCapture& capture, const std::string& time,
                           std::vector<std::pair<std::string, std::string>> trace) {
  return UnitReportHtml(UnitReportOfRun(plan, outcome, capture.Steps(), time, std::move(trace)));
}
