// The results of a test plan's run: the checks with their figures and
// verdicts, the lines the result panel lists and KesvoPlan prints, and the
// report rows. None of it needs a window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A run's verdict: every check passed, a check failed (or had no figure),
// or the run was stopped before its end.
enum class PlanVerdict { Pass, Fail, Aborted };

// "PASS", "FAIL", "ABORTED".
const char* VerdictText(PlanVerdict verdict);

// One checked expectation.
struct PlanCheck {
  std::string step;
  int stepIndex = 0;   // the step's place in the plan (steps of one name stay apart)
  std::string check;   // "peak level", "level at 3000 Hz", "response", ...
  bool measured = false;  // false when the step got no figure (no data, no latched channel)
  double value = 0;    // as shown: rounded to 2 decimals
  bool hasLow = false, hasHigh = false;
  double low = 0, high = 0;
  std::string limits;  // as the plan states them, "990 to 1010 Hz"
  std::string unit;
  bool pass = false;
  std::string reason;  // why there is no figure: "no data", "no distortion figure", ...
};

struct PlanOutcome {
  std::string plan;
  std::string unit;
  std::string module;  // the device library's version text, read once a run
  std::vector<PlanCheck> checks;
  PlanVerdict verdict = PlanVerdict::Fail;
  int stepsRun = 0, stepCount = 0;
  // A stopped run's checks that it never measured (the steps it did not
  // reach, a sweep it left undone): named with their limits, no figure.
  std::vector<PlanCheck> notRun;
};

// The verdict of finished checks: Pass when there is at least one and every
// one passed, otherwise Fail.
PlanVerdict VerdictOfChecks(const std::vector<PlanCheck>& checks);

// The step's name on a line of its own, then one line per check of the
// step, indented: the check, the measured value (2 decimals, "none" without
// a figure, followed by the reason in parentheses after the verdict), the
// limits and "PASS" or "FAIL", in columns; a stopped run's checks that were
// never measured follow (PlanNotRunLines); the verdict, "PASS", "FAIL" or
// "ABORTED", is the last line. Each step of the plan has its own heading,
// also when steps share a name. What the result panel lists and KesvoPlan
// prints:
//   Mic1 at 1 kHz
//     peak frequency  999.02  990 to 1010 Hz  PASS
//     thd               none  at most 5 %  FAIL (no data)
std::vector<std::string> PlanResultLines(const PlanOutcome& outcome);

// The lines of the checks from `first` on (a step that just ended), with
// the step's heading first; no verdict line.
std::vector<std::string> PlanStepLines(const PlanOutcome& outcome, size_t first);

// The checks a stopped run never measured (outcome.notRun), each under its
// step's heading, in the columns of PlanStepLines:
//   Mic1 response
//     response        not run  within 3 dB of 1000 Hz
// What the result panel lists and KesvoPlan prints before the verdict.
std::vector<std::string> PlanNotRunLines(const PlanOutcome& outcome);

// What traces a run to where and with what it ran: the station (the
// command line's --station, the plan's "station:", else the computer's
// name), the software (product and build), the device library's version
// text, the first 16 hex digits of the SHA-256 of the plan file's and of the
// calibration file's bytes ("none" for a run made without a calibration
// file), and the run's 128-bit id (32 hex digits).
struct RunTrace {
  std::string station, software, module, planSha256, calibrationSha256, run;
};

// The results log's rows. A log has one of two forms, which its header
// decides: the nine columns of kNineColumnHeader, or those followed by the
// six that trace a run, kPlanReportHeader (what a new log is given). The
// rows of one run: one per check, then the verdict row with check "verdict"
// and the run's verdict, "PASS", "FAIL" or "ABORTED", each ending in "\n".
// Measured values with 2 decimals; an open limit or a missing figure is left
// empty. With `trace` the rows have the trace's six columns, without it the
// nine of the old form.
extern const char* const kNineColumnHeader;  // "time,unit,plan,step,check,measured,low,high,verdict"
extern const char* const kPlanReportHeader;  // the nine, then "station,software,module,plan_sha256,calibration_sha256,run"
std::string PlanReportRows(const PlanOutcome& outcome, std::string_view time,
                           std::string_view unit, const RunTrace* trace = nullptr);

// The time of a run as the report writes it, in UTC with milliseconds:
// "2026-12-16T12:34:56.789Z".
std::string PlanReportTime();

// "Kestrova Test Module 2.00" and the build: the commit it was built from
// when the build knew it, otherwise the project's version.
std::string SoftwareText();
