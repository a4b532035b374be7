#include "plan/PlanResults.h"

#include <chrono>

#include "core/FileStore.h"
#include "core/Numbers.h"
#include "core/TextRules.h"
#include "views/CsvExport.h"

const char* const kPlanReportHeader = "time,unit,plan,step,check,measured,low,high,verdict";

namespace {

// Columns of the result lines: the check's name padded to this width, then
// the measured value right-aligned in this many characters.
constexpr size_t kCheckColumn = 17;
constexpr int kMeasuredWidth = 7;

// Largest report file read back before appending.
constexpr size_t kMaxReportBytes = size_t{1} << 30;

void AppendLimit(std::string& out, bool has, double value) {
  if (has) AppendCsvNumber(out, value);
}

void AppendRow(std::string& out, std::string_view time, std::string_view unit,
               std::string_view plan, std::string_view step, std::string_view check,
               std::string_view measured, const PlanCheck* limits, bool pass) {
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
  out += pass ? "PASS" : "FAIL";
  out += '\n';
}

std::string TwoDigits(unsigned value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
         static_cast<char>('0' + value % 10);
}

}  // namespace

std::vector<std::string> PlanResultLines(const PlanOutcome& outcome) {
  std::vector<std::string> lines;
  lines.reserve(outcome.checks.size() * 2 + 1);
  const std::string* step = nullptr;
  for (const PlanCheck& c : outcome.checks) {
    if (!step || *step != c.step) {
      step = &c.step;
      lines.push_back(c.step);
    }
    std::string line = "  " + c.check;
    if (line.size() < kCheckColumn) line.resize(kCheckColumn, ' ');
    std::string measured = c.measured ? FormatFixedText(c.value, kMeasuredWidth, 2) : "none";
    if (measured.size() < static_cast<size_t>(kMeasuredWidth)) {
      measured.insert(0, static_cast<size_t>(kMeasuredWidth) - measured.size(), ' ');
    }
    if (measured.front() != ' ') line += ' ';
    line += measured;
    line += "  " + c.limits + "  " + (c.pass ? "PASS" : "FAIL");
    lines.push_back(std::move(line));
  }
  lines.push_back(outcome.pass ? "PASS" : "FAIL");
  return lines;
}

std::string PlanReportRows(const PlanOutcome& outcome, std::string_view time,
                           std::string_view unit) {
  std::string out;
  for (const PlanCheck& c : outcome.checks) {
    const std::string measured = c.measured ? FormatFixedText(c.value, 0, 2) : std::string();
    AppendRow(out, time, unit, outcome.plan, c.step, c.check, measured, &c, c.pass);
  }
  AppendRow(out, time, unit, outcome.plan, "", "verdict", "", nullptr, outcome.pass);
  return out;
}

std::string PlanReportTime() {
  using namespace std::chrono;
  const auto seconds = floor<std::chrono::seconds>(system_clock::now());
  const auto day = floor<days>(seconds);
  const year_month_day date{day};
  const hh_mm_ss<std::chrono::seconds> time{seconds - day};
  return DecimalText(static_cast<int>(date.year())) + "-" +
         TwoDigits(static_cast<unsigned>(date.month())) + "-" +
         TwoDigits(static_cast<unsigned>(date.day())) + "T" +
         TwoDigits(static_cast<unsigned>(time.hours().count())) + ":" +
         TwoDigits(static_cast<unsigned>(time.minutes().count())) + ":" +
         TwoDigits(static_cast<unsigned>(time.seconds().count())) + "Z";
}

bool AppendPlanReport(const std::string& path, std::string_view rows, std::string& reason) {
  std::string contents;
  switch (ReadWholeFile(path, kMaxReportBytes, contents, reason)) {
    case FileRead::Ok:
    case FileRead::Missing:
      break;
    case FileRead::TooLarge:
    case FileRead::Failed:
      return false;
  }
  if (contents.empty()) {
    contents = kPlanReportHeader;
    contents += '\n';
  } else if (contents.back() != '\n') {
    contents += '\n';
  }
  contents.append(rows);
  return WriteFileAtomically(path, contents, reason);
}
