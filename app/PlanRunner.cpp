#include "app/PlanRunner.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/KesvoTest1.h"
#include "app/WindowPlots.h"
#include "core/ComputerName.h"
#include "core/DeviceConnection.h"
#include "core/FileStore.h"
#include "core/MeasurementState.h"
#include "core/CsvText.h"
#include "core/Numbers.h"
#include "core/SystemRandom.h"
#include "core/TextRules.h"
#include "device/DeviceLibrary.h"
#include "dsp/Analysis.h"
#include "dsp/ToneMeasurement.h"
#include "plan/PlanChecks.h"
#include "plan/ResultsLog.h"
#include "stimulus/Sweep.h"

namespace {

// The value as the readouts show it: 2 decimals, halves away from zero.
double Shown(double value) { return ReadRealText(FormatFixedText(value, 0, 2)).value; }

void ApplySetting(TAudioANC& window, const PlanChannelSetting& setting) {
  const ChannelControlIds& controls = window.ChannelControls(setting.channel);
  if (!setting.frequencyText.empty()) window.SetText(controls.frequencyEdit, setting.frequencyText);
  if (!setting.levelText.empty()) window.SetText(controls.intensityEdit, setting.levelText);
  if (setting.setsLatch) window.SetChecked(controls.latch, setting.latched);
}

// The distortion mode the step's checks need: -1 none, 0 THD, 1 TDC.
int DistortionModeNeeded(const PlanStep& step) {
  for (const PlanExpectation& e : step.expectations) {
    const int mode = e.kind->distortionMode;
    if (mode >= 0) return mode;
  }
  return -1;
}

// The frequency of the tone the distortion readout follows: the latched
// channel's frequency text (channel 2's when both are latched), read as the
// readout reads it; 0 when neither channel is latched.
double ToneFrequency(const TAudioANC& window) {
  const ChannelControlIds& one = window.ChannelControls(1);
  const ChannelControlIds& two = window.ChannelControls(2);
  const std::string text1 = window.Text(one.frequencyEdit), text2 = window.Text(two.frequencyEdit);
  const std::string_view text =
      ChooseStimulusText(window.Checked(one.latch), text1, window.Checked(two.latch), text2);
  return text.empty() ? 0 : ReadRealText(text).value;
}

void ChooseMicrophone(TAudioANC& window, int microphone) {
  window.SetChecked(microphone == 1 ? Control::RadioButton1 : Control::RadioButton2, true);
}

// What a step's recordings leave for its checks beyond the window's state:
// the power average of an averaged step's spectra, and the levels a sweep at
// the plan's points measured.
struct StepBuffers {
  std::vector<Real> powerSum = std::vector<Real>(kLastLevelBin + 1);
  std::vector<Real> averaged = std::vector<Real>(kLastLevelBin + 1);
  std::vector<SweepEntry> sweep;
};

// The peak readout's search (dsp/Analysis.cpp) on other levels: the largest
// level of bins 100 to 4096 above 0, the first bin on ties.
void FindPeakIn(const std::vector<Real>& levels, SpectrumAnalysis& analysis) {
  analysis.peakLevel = 0;
  analysis.peakBin = 0;
  for (int b = 100; b <= kLastLevelBin; ++b) {
    if (levels[static_cast<size_t>(b)] > analysis.peakLevel) {
      analysis.peakLevel = levels[static_cast<size_t>(b)];
      analysis.peakBin = b;
    }
  }
}

// "Record" with the distortion mode the step's checks need chosen first,
// clicked once per recording the step averages (the window shows each);
// the checks read the power average of their spectra, the peak found on it,
// and the other readouts (TDC, time peak) of the last recording.
void Record(TAudioANC& window, const PlanStep& step, StepFigures& figures, StepBuffers& buffers,
            const std::function<bool()>& stopRequested) {
  const int mode = DistortionModeNeeded(step);
  if (mode >= 0 && State.DistortionMode != mode) {
    window.OperatorClicked(mode == 0 ? Control::Harmonic1 : Control::All1);
  }
  ChooseMicrophone(window, step.microphone);
  std::fill(buffers.powerSum.begin(), buffers.powerSum.end(), 0.0);
  bool allRecorded = true;
  int recorded = 0;
  for (int i = 0; i < step.average && (i == 0 || !stopRequested()); ++i) {
    window.OperatorClicked(Control::Button3);
    allRecorded = allRecorded && State.SampleCount > 0;
    if (step.average > 1 && State.SampleCount > 0) AddLevelPowers(State.SpectrumIm, buffers.powerSum.data());
    ++recorded;
  }
  figures.recorded = allRecorded && recorded == step.average;
  if (figures.recorded) AnalyzeShownSpectrum(figures.analysis);
  figures.toneFrequency = ToneFrequency(window);
  figures.levels = std::span<const Real>(State.SpectrumIm, kLastLevelBin + 1);
  if (step.average > 1 && figures.recorded) {
    PowerSumToLevels(buffers.powerSum.data(), step.average, buffers.averaged.data());
    figures.levels = buffers.averaged;
    FindPeakIn(buffers.averaged, figures.analysis);
  }
  figures.sampleCount = State.SampleCount;
  figures.binWidth = State.BinWidth;
}

// A sweep at the plan's points, as an operator does it by hand: the other
// channel's output off, the swept channel latched, then for each point its
// text typed into the channel's frequency edit and "Record" clicked; each
// point's tone level is measured as the window's sweep measures it.
void SweepAtPoints(TAudioANC& window, const PlanStep& step, StepFigures& figures, StepBuffers& buffers,
                   const std::function<bool()>& stopRequested) {
  const ChannelControlIds& swept = window.ChannelControls(step.sweepChannel);
  window.SetChecked(window.ChannelControls(step.sweepChannel == 1 ? 2 : 1).latch, false);
  window.SetChecked(swept.latch, true);
  ChooseMicrophone(window, step.microphone);
  buffers.sweep.clear();
  for (size_t i = 0; i < step.sweepTexts.size() && (i == 0 || !stopRequested()); ++i) {
    window.SetText(swept.frequencyEdit, step.sweepTexts[i]);
    window.OperatorClicked(Control::Button3);
    if (State.SampleCount <= 0) break;
    const ToneMeasurement tone = MeasureToneLevel(step.sweepFrequencies[i]);
    if (!tone.measured) break;
    buffers.sweep.push_back(SweepEntry{step.sweepFrequencies[i], tone.level});
  }
  figures.swept = static_cast<int>(buffers.sweep.size());
  figures.sweepPlanned = static_cast<int>(step.sweepTexts.size());
  figures.sweep = buffers.sweep;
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
  const int entries = std::min(State.SweepResultCount, kSweepEntries - 1) + 1;
  figures.sweep = std::span<const SweepEntry>(State.SweepResults, static_cast<size_t>(std::max(entries, 0)));
}

// The limits of a mask's curve at one frequency, as a plan writes them.
std::string LimitsText(const MaskCurvePoint& p, const std::string& unit) {
  if (p.hasLow && p.hasHigh) {
    return FormatFixedText(p.low, 0, 2) + " to " + FormatFixedText(p.high, 0, 2) + " " + unit;
  }
  if (p.hasHigh) return "at most " + FormatFixedText(p.high, 0, 2) + " " + unit;
  return "at least " + FormatFixedText(p.low, 0, 2) + " " + unit;
}

// A mask's whole curve as rows of their own ("level at F Hz (sweep)", with
// the mask's limits at F), so that statistics see every frequency.
void AppendMaskCurve(const PlanStep& step, int stepIndex, const PlanExpectation& e,
                     const StepFigures& figures, std::vector<PlanCheck>& checks) {
  std::vector<MaskCurvePoint> curve;
  std::string reason;
  if (!MaskCurve(e, figures, curve, reason)) return;
  for (const MaskCurvePoint& p : curve) {
    PlanCheck c;
    c.step = step.name;
    c.stepIndex = stepIndex;
    c.check = "level at " + CsvNumberText(p.frequency) + " Hz (sweep)";
    c.hasLow = p.hasLow;
    c.hasHigh = p.hasHigh;
    c.low = p.low;
    c.high = p.high;
    c.unit = e.pointUnit;
    c.limits = LimitsText(p, e.pointUnit);
    c.measured = true;
    c.value = Shown(p.value);
    c.pass = (!p.hasLow || c.value >= Shown(p.low)) && (!p.hasHigh || c.value <= Shown(p.high));
    checks.push_back(c);
  }
}

// The check a step's expectation states, not yet measured.
PlanCheck Expected(const PlanStep& step, int stepIndex, const PlanExpectation& e) {
  PlanCheck c;
  c.step = step.name;
  c.stepIndex = stepIndex;
  c.check = e.check;
  c.hasLow = e.hasLow;
  c.hasHigh = e.hasHigh;
  c.low = e.low;
  c.high = e.high;
  c.limits = e.limits;
  c.unit = e.unit;
  return c;
}

PlanCheck Check(const PlanStep& step, int stepIndex, const PlanExpectation& e,
                const StepFigures& figures) {
  PlanCheck c = Expected(step, stepIndex, e);
  double value = 0;
  c.measured = e.kind->measure(e, figures, value, c.reason);
  if (c.measured && !std::isfinite(value)) {
    c.measured = false;
    c.reason = "no finite figure";
  }
  if (c.measured) {
    c.value = Shown(value);
    c.pass = (!e.hasLow || c.value >= e.low) && (!e.hasHigh || c.value <= e.high);
  }
  return c;
}

// Marks the window as running a plan for as long as it lives, and clears
// both latches at the end of the run however it ends: their handlers send
// the output push, the last one with both outputs off.
class PlanRunScope {
 public:
  PlanRunScope(TAudioANC& window, std::function<bool()> stopRequested) : window_(window) {
    window_.SetPlanRunning(true, std::move(stopRequested));
  }
  ~PlanRunScope() {
    for (int channel : {1, 2}) window_.SetChecked(window_.ChannelControls(channel).latch, false);
    window_.SetPlanRunning(false);
  }
  PlanRunScope(const PlanRunScope&) = delete;
  PlanRunScope& operator=(const PlanRunScope&) = delete;

 private:
  TAudioANC& window_;
};

}  // namespace

PlanOutcome RunTestPlan(const TestPlan& plan, TAudioANC& window, std::string_view unit,
                        const PlanRunHooks& hooks) {
  PlanOutcome outcome;
  outcome.plan = plan.name;
  outcome.unit = unit;
  outcome.stepCount = static_cast<int>(plan.steps.size());
  // Once asked to stop, the run stays stopped, whoever polled.
  bool stopped = false;
  const auto stopRequested = [&]() {
    if (!stopped && hooks.stopRequested) stopped = hooks.stopRequested();
    return stopped;
  };
  bool failed = false;
  StepBuffers buffers;
  {
    PlanRunScope scope(window, stopRequested);
    // The device library's version text, as "DLL Version" reads it: once a
    // run, for the log's "module" column.
    outcome.module = DeviceVersionText(Device.KV_DLLVer());
    for (size_t i = 0; i < plan.steps.size() && !stopRequested(); ++i) {
      const PlanStep& step = plan.steps[i];
      const int index = static_cast<int>(i);
      if (hooks.stepStarting) hooks.stepStarting(index, outcome.stepCount, step);
      for (const std::string& prompt : step.prompts) {
        if (!stopped && hooks.confirm && !hooks.confirm(prompt)) stopped = true;
      }
      if (stopped) break;
      for (const PlanChannelSetting& setting : step.settings) ApplySetting(window, setting);
      StepFigures figures;
      if (step.action == PlanStep::Action::Record) {
        Record(window, step, figures, buffers, stopRequested);
      } else if (!step.sweepTexts.empty()) {
        SweepAtPoints(window, step, figures, buffers, stopRequested);
      } else {
        Sweep(window, step, figures);
      }
      // A stop during a sweep leaves its checks undone; a recording that
      // ended is still checked.
      const bool stopNow = stopRequested();
      if (stopNow && step.action == PlanStep::Action::Sweep) break;
      if (hooks.stepMeasured) hooks.stepMeasured(index, figures);
      const size_t first = outcome.checks.size();
      for (const PlanExpectation& e : step.expectations) {
        outcome.checks.push_back(Check(step, index, e, figures));
        failed = failed || !outcome.checks.back().pass;
        if (e.masked) AppendMaskCurve(step, index, e, figures, outcome.checks);
      }
      outcome.stepsRun = index + 1;
      if (hooks.stepFinished) hooks.stepFinished(outcome, first);
      if (stopNow || (failed && plan.stopOnFail)) break;
    }
  }
  if (stopped) {
    // The steps from the first one that did not end are not run.
    for (size_t i = static_cast<size_t>(outcome.stepsRun); i < plan.steps.size(); ++i) {
      for (const PlanExpectation& e : plan.steps[i].expectations) {
        outcome.notRun.push_back(Expected(plan.steps[i], static_cast<int>(i), e));
      }
    }
  }
  outcome.verdict = stopped ? PlanVerdict::Aborted : VerdictOfChecks(outcome.checks);
  return outcome;
}

std::string ModuleCalibrationPath(const std::string& workDir) {
  return workDir + CalibrationFileSuffix();
}

std::string NoCalibrationText(const std::string& path) {
  return "no calibration file " + path + ": the module would run uncalibrated";
}

bool PrepareRunTrace(const TestPlan& plan, const std::string& station,
                     const std::string& calibrationPath, bool uncalibrated, RunTrace& trace,
                     std::string& message) {
  trace = RunTrace{};
  trace.station = !station.empty() ? station : !plan.station.empty() ? plan.station : ComputerName();
  trace.software = SoftwareText();
  trace.planSha256 = plan.fingerprint;
  std::string reason;
  // The module is handed the path in its narrow text: from a folder without
  // that form it gets no calibration file, as if there were none.
  std::string narrow;
  if (!DeviceDirectoryText(calibrationPath, narrow)) {
    if (!uncalibrated) {
      message = NoDeviceDirectoryText(calibrationPath);
      return false;
    }
    trace.calibrationSha256 = "none";
    trace.run = NewRunId();
    return true;
  }
  switch (FileFingerprint(calibrationPath, trace.calibrationSha256, reason)) {
    case FileRead::Ok:
      break;
    case FileRead::Missing:
      if (!uncalibrated) {
        message = NoCalibrationText(calibrationPath);
        return false;
      }
      trace.calibrationSha256 = "none";
      break;
    default:
      message = "cannot read the calibration file " + calibrationPath + ": " + reason;
      return false;
  }
  trace.run = NewRunId();
  return true;
}
