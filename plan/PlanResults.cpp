/*
 * Turns the outcome of a plan run into text in two forms: indented lines for reading, grouped
 * under step headings, and CSV rows for a results log. Both take their verdict words from one
 * function and read the same list of checks, but checks that were not run appear in the readable
 * lines only. Nothing here writes a file or keeps state: the text is returned, and the caller
 * passes in the time, unit and trace that the rows carry.
 */
#include "plan/PlanResults.h"

#include <chrono>
#include <utility>

#include "core/Numbers.h"
#include "core/TextRules.h"
#include "views/CsvExport.h"

const char* const kNineColumnHeader = "time,unit,plan,step,check,measured,low,high,verdict";
// The first nine names match the older header, and the last six follow the order in which
// AppendRow writes the trace fields. Change the two together, or values land under the wrong
// names.
const char* const kPlanReportHeader =
    "time,unit,plan,step,check,measured,low,high,verdict,"
    "station,software,module,plan_sha256,calibration_sha256,run";

namespace {

// Columns of the result lines: the check's name padded to this width, then
// the measured value right-aligned in this many characters.
constexpr size_t kCheckColumn = 17;
constexpr int kMeasuredWidth = 7;


// A limit that is not set leaves its field empty, so a one-sided check is not mistaken for one
// with a limit of 0.
void AppendLimit(std::string& out, bool has, double value) {
  if (has) AppendCsvNumber(out, value);
}

// Without `trace` the row has nine fields, with it fifteen, so the choice must match the header of
// the log. `measured` and `verdict` go in unescaped and must hold no comma, quote or line break.
void AppendRow(std::string& out, std::string_view time, std::string_view unit,
               std::string_view plan, std::string_view step, std::string_view check,
               std::string_view measured, const PlanCheck* limits, std::string_view verdict,
               const RunTrace* trace) {
  for (std::string_view field : {time, unit, plan, step, check}) {
    AppendCsvField(out, field);
    out += ',';
  }
  out.append(measured);
  out += ',';
  if (limits) AppendLimit(out, limits->hasLow, limits->low);
  out += ',';
  if (limits) AppendLimit(out, limits->hasHigh, limits->high);
  out += ',';
  out.append(verdict);
  if (trace) {
    for (const std::string* field : {&trace->station, &trace->software, &trace->module,
                                     &trace->planSha256, &trace->calibrationSha256, &trace->run}) {
      out += ',';
      AppendCsvField(out, *field);
    }
  }
  out += '\n';
}

// Keeps the last two digits only: 5 gives "05", 123 gives "23".
std::string TwoDigits(unsigned value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
         static_cast<char>('0' + value % 10);
}

}  // namespace

const char* VerdictText(PlanVerdict verdict) {
  switch (verdict) {
    case PlanVerdict::Pass:
      return "PASS";
    case PlanVerdict::Fail:
      return "FAIL";
    case PlanVerdict::Aborted:
      return "ABORTED";
  }
  // Reached only by a value outside the enumeration, which must not read as a pass.
  return "FAIL";
}

// A run without checks fails, since nothing was shown to be good. Aborted is never returned; a
// caller that stops a run has to set it.
PlanVerdict VerdictOfChecks(const std::vector<PlanCheck>& checks) {
  bool pass = !checks.empty();
  for (const PlanCheck& c : checks) pass = pass && c.pass;
  return pass ? PlanVerdict::Pass : PlanVerdict::Fail;
}

// Starts at check `first`, so a caller can show just the checks added since an earlier call. The
// first line listed gets a heading even if its step began before `first`.
std::vector<std::string> PlanStepLines(const PlanOutcome& outcome, size_t first) {
  std::vector<std::string> lines;
  bool headed = false;
  int step = 0;
  for (size_t i = first; i < outcome.checks.size(); ++i) {
    const PlanCheck& c = outcome.checks[i];
    // Compares indices, so two neighbouring steps of the same name keep separate headings.
    // `headed` is needed because a first step with index 0 would equal the initial `step`.
    if (!headed || step != c.stepIndex) {
      headed = true;
      step = c.stepIndex;
      lines.push_back(c.step);
    }
    std::string line = "  " + c.check;
    if (line.size() < kCheckColumn) line.resize(kCheckColumn, ' ');
    std::string measured = c.measured ? FormatFixedText(c.value, kMeasuredWidth, 2) : "none";
    if (measured.size() < static_cast<size_t>(kMeasuredWidth)) {
      measured.insert(0, static_cast<size_t>(kMeasuredWidth) - measured.size(), ' ');
    }
    // A figure that fills its column has no leading blank: "11994.14" takes eight characters and
    // would otherwise touch a long check name.
    if (measured.front() != ' ') line += ' ';
    line += measured;
    line += "  " + c.limits + "  " + (c.pass ? "PASS" : "FAIL");
    if (!c.reason.empty()) line += " (" + c.reason + ")";
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> PlanNotRunLines(const PlanOutcome& outcome) {
  std::vector<std::string> lines;
  const PlanCheck* previous = nullptr;
  for (const PlanCheck& c : outcome.notRun) {
    if (!previous || previous->stepIndex != c.stepIndex) lines.push_back(c.step);
    previous = &c;
    std::string line = "  " + c.check;
    if (line.size() < kCheckColumn) line.resize(kCheckColumn, ' ');
    lines.push_back(line + " not run  " + c.limits);
  }
  return lines;
}

std::vector<std::string> PlanResultLines(const PlanOutcome& outcome) {
  std::vector<std::string> lines = PlanStepLines(outcome, 0);
  for (std::string& line : PlanNotRunLines(outcome)) lines.push_back(std::move(line));
  lines.push_back(VerdictText(outcome.verdict));
  return lines;
}

// One row for each measured or failed check, then a closing row for the run, all with the same
// `time`. A check without a figure leaves the field empty, where the readable lines say "none".
std::string PlanReportRows(const PlanOutcome& outcome, std::string_view time,
                           std::string_view unit, const RunTrace* trace) {
  std::string out;
  for (const PlanCheck& c : outcome.checks) {
    const std::string measured = c.measured ? FormatFixedText(c.value, 0, 2) : std::string();
    AppendRow(out, time, unit, outcome.plan, c.step, c.check, measured, &c,
              c.pass ? "PASS" : "FAIL", trace);
  }
  // The null limits leave low and high empty, so this row keeps the column count of the others.
  AppendRow(out, time, unit, outcome.plan, "", "verdict", "", nullptr,
            VerdictText(outcome.verdict), trace);
  return out;
}

std::string PlanReportTime() {
  using namespace std::chrono;
  // The clock is read once and every field derived from it, so date and time cannot disagree
  // around midnight. The result is UTC, hence the "Z".
  const auto now = floor<milliseconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date{day};
  const hh_mm_ss<milliseconds> time{now - day};
  const unsigned millis = static_cast<unsigned>(time.subseconds().count());
  // Milliseconds take three digits: 7 becomes '0' and "07", giving ".007".
  return DecimalText(static_cast<int>(date.year())) + "-" +
         TwoDigits(static_cast<unsigned>(date.month())) + "-" +
         TwoDigits(static_cast<unsigned>(date.day())) + "T" +
         TwoDigits(static_cast<unsigned>(time.hours().count())) + ":" +
         TwoDigits(static_cast<unsigned>(time.minutes().count())) + ":" +
         TwoDigits(static_cast<unsigned>(time.seconds().count())) + "." +
         static_cast<char>('0' + millis / 100) + TwoDigits(millis % 100) + "Z";
}

std::string SoftwareText() {
#ifdef KESVO_BUILD_COMMIT
  return std::string("Kestrova Test Module 2.00 ") + KESVO_BUILD_COMMIT;
#else
  return std::string("Kestrova Test Module 2.00 ") + KESVO_PROJECT_VERSION;
#endif
}
