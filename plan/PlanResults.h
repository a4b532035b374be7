// The results of a test plan's run: the checks with their figures and
// verdicts, the lines the result panel lists and KesvoPlan prints, and the
// report rows. None of it needs a window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One checked expectation.
struct PlanCheck {
  std::string step;
  std::string check;   // "peak level", "level at 3000 Hz", "response", ...
  bool measured = false;  // false when the step got no figure (no data, no latched channel)
  double value = 0;    // as shown: rounded to 2 decimals
  bool hasLow = false, hasHigh = false;
  double low = 0, high = 0;
  std::string limits;  // as the plan states them, "990 to 1010 Hz"
  std::string unit;
  bool pass = false;
};

struct PlanOutcome {
  std::string plan;
  std::vector<PlanCheck> checks;
  bool pass = false;  // every check passed
};

// The step's name on a line of its own, then one line per check of the
// step, indented: the check, the measured value (2 decimals, "none" without
// a figure), the limits and "PASS" or "FAIL", in columns; the verdict,
// "PASS" or "FAIL", is the last line. What the result panel lists (narrow
// enough for it) and KesvoPlan prints:
//   Mic1 at 1 kHz
//     peak frequency  999.02  990 to 1010 Hz  PASS
std::vector<std::string> PlanResultLines(const PlanOutcome& outcome);

// The report: the header row, and the rows of one run (one per check, then
// the verdict row with check "verdict"), each ending in "\n". Measured
// values with 2 decimals; an open limit or a missing figure is left empty.
extern const char* const kPlanReportHeader;  // "time,unit,plan,step,check,measured,low,high,verdict"
std::string PlanReportRows(const PlanOutcome& outcome, std::string_view time,
                           std::string_view unit);

// The time of a run as the report writes it, in UTC: "2026-12-16T12:34:56Z".
std::string PlanReportTime();

// Appends report rows to the file at `path`, with the header row first when
// the file is new or empty; the whole file is written in one step, as tables
// are saved (WriteFileAtomically). False with the reason on failure.
bool AppendPlanReport(const std::string& path, std::string_view rows, std::string& reason);
