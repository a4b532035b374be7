#include "app/PlanRunner.h"

#include <cmath>
#include <cstdlib>

#include "app/KesvoTest1.h"
#include "app/WindowPlots.h"
#include "core/MeasurementState.h"
#include "core/Numbers.h"
#include "core/TextRules.h"
#include "dsp/Analysis.h"
#include "stimulus/Sweep.h"

namespace {

// The value as the readouts show it: 2 decimals, halves away from zero.
double Shown(double value) { return ReadRealText(FormatFixedText(value, 0, 2)).value; }

// The figures one step measured.
struct StepFigures {
  bool recorded = false;
  SpectrumAnalysis analysis;
  int swept = 0;  // sweep entries measured
};

void ApplySetting(TAudioANC& window, const PlanChannelSetting& setting) {
  const ChannelControlIds& controls = window.ChannelControls(setting.channel);
  if (!setting.frequencyText.empty()) window.SetText(controls.frequencyEdit, setting.frequencyText);
  if (!setting.levelText.empty()) window.SetText(controls.intensityEdit, setting.levelText);
  if (setting.setsLatch) window.SetChecked(controls.latch, setting.latched);
}

bool Expects(const PlanStep& step, PlanQuantity quantity) {
  for (const PlanExpectation& e : step.expectations) {
    if (e.quantity == quantity) return true;
  }
  return false;
}

void ChooseMicrophone(TAudioANC& window, int microphone) {
  window.SetChecked(microphone == 1 ? Control::RadioButton1 : Control::RadioButton2, true);
}

// "Record" with the distortion mode the step's checks need chosen first.
void Record(TAudioANC& window, const PlanStep& step, StepFigures& figures) {
  if (Expects(step, PlanQuantity::Thd) && State.DistortionMode != 0) {
    window.OperatorClicked(Control::Harmonic1);
  }
  if (Expects(step, PlanQuantity::Tdc) && State.DistortionMode != 1) {
    window.OperatorClicked(Control::All1);
  }
  ChooseMicrophone(window, step.microphone);
  window.OperatorClicked(Control::Button3);
  figures.recorded = State.SampleCount > 0;
  if (figures.recorded) AnalyzeShownSpectrum(figures.analysis);
}

// The sweep measures on channel 1 unless channel 2 alone is latched: the
// other channel's output is switched off first, and for channel 2 its latch
// is ticked.
void Sweep(TAudioANC& window, const PlanStep& step, StepFigures& figures) {
  const int other = step.sweepChannel == 1 ? 2 : 1;
  window.SetChecked(window.ChannelControls(other).latch, false);
  if (step.sweepChannel == 2) window.SetChecked(window.ChannelControls(2).latch, true);
  ChooseMicrophone(window, step.microphone);
  window.OperatorClicked(Control::RunSweep1);
  figures.swept = State.SweepResultCount + 1;
}

// The level of the bin nearest the frequency.
double LevelAt(double frequency) {
  int32_t bin = State.BinWidth > 0 ? RoundToInt32(frequency / State.BinWidth) : 0;
  if (bin < 0) bin = 0;
  if (bin > kLastLevelBin) bin = kLastLevelBin;
  return State.SpectrumIm[bin];
}

// The sweep level furthest from the reference frequency's level, signed;
// false unless every sweep frequency was measured.
bool WorstDeviation(const StepFigures& figures, double reference, double& worst) {
  if (figures.swept < kSweepSteps) return false;
  const SweepEntry* entries = State.SweepResults;
  double referenceLevel = 0;
  bool found = false;
  for (int j = 0; j < kSweepSteps; ++j) {
    if (entries[j].Frequency == reference) {
      referenceLevel = entries[j].Level;
      found = true;
    }
  }
  if (!found) return false;
  worst = 0;
  for (int j = 0; j < kSweepSteps; ++j) {
    const double deviation = entries[j].Level - referenceLevel;
    if (!(std::fabs(deviation) <= std::fabs(worst))) worst = deviation;
  }
  return true;
}

bool Measure(const PlanExpectation& e, const StepFigures& figures, double& value) {
  const SpectrumAnalysis& a = figures.analysis;
  if (e.quantity == PlanQuantity::Response) return WorstDeviation(figures, e.frequency, value);
  if (!figures.recorded) return false;
  switch (e.quantity) {
    case PlanQuantity::PeakFrequency:
      value = a.peakBin * State.BinWidth;
      return true;
    case PlanQuantity::PeakLevel:
      value = a.peakLevel;
      return true;
    case PlanQuantity::LevelAt:
      value = LevelAt(e.frequency);
      return true;
    case PlanQuantity::Thd:
    case PlanQuantity::Tdc:
      // A figure exists only with a latched channel whose bin has harmonics.
      if (!a.hasDistortionLine || a.distortionCount == 0) return false;
      value = a.distortion;
      return true;
    case PlanQuantity::TimePeak:
      value = a.timeLevel;
      return true;
    case PlanQuantity::Response:
      break;
  }
  return false;
}

PlanCheck Check(const PlanStep& step, const PlanExpectation& e, const StepFigures& figures) {
  PlanCheck c;
  c.step = step.name;
  c.check = e.check;
  c.hasLow = e.hasLow;
  c.hasHigh = e.hasHigh;
  c.low = e.low;
  c.high = e.high;
  c.limits = e.limits;
  c.unit = e.unit;
  double value = 0;
  c.measured = Measure(e, figures, value) && std::isfinite(value);
  if (c.measured) {
    c.value = Shown(value);
    c.pass = (!e.hasLow || c.value >= e.low) && (!e.hasHigh || c.value <= e.high);
  }
  return c;
}

}  // namespace

PlanOutcome RunTestPlan(const TestPlan& plan, TAudioANC& window) {
  PlanOutcome outcome;
  outcome.plan = plan.name;
  for (const PlanStep& step : plan.steps) {
    for (const PlanChannelSetting& setting : step.settings) ApplySetting(window, setting);
    StepFigures figures;
    if (step.action == PlanStep::Action::Record) {
      Record(window, step, figures);
    } else {
      Sweep(window, step, figures);
    }
    for (const PlanExpectation& e : step.expectations) {
      outcome.checks.push_back(Check(step, e, figures));
    }
  }
  outcome.pass = true;
  for (const PlanCheck& c : outcome.checks) outcome.pass = outcome.pass && c.pass;
  return outcome;
}

