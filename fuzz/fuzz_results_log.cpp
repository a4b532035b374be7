// Fuzz target for the results log's summary: any text, read as one log or,
// split at its first two NUL bytes, as two logs (each of either form: nine
// columns or traced), is either refused as no log (a first row that is no
// header) or summarised so that every row is accounted for exactly once (a
// check of a counted run, a counted run's verdict row, a row not counted, or
// a row of a run met again), the counts agree with one another, the figures
// lie within their range, and the text and CSV forms can be made.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "plan/PlanStatistics.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> logs{text};
  const size_t split = text.find(std::string_view("\0\0", 2));
  if (split != std::string_view::npos) logs = {text.substr(0, split), text.substr(split + 2)};
  LogSummary summary;
  std::string reason;
  if (!SummariseResultsLogTexts(logs, SummaryFilter{}, summary, reason)) {
    Require(reason.find("not a results log") == 0);
    return 0;
  }
  Require(reason.empty());
  int64_t accounted = summary.rowsNotCounted + summary.rowsLeftOut;
  Require(summary.rowsLeftOut >= summary.duplicateRuns);
  Require(summary.malformedRows + (summary.tornLastRow ? 1 : 0) <= summary.rowsNotCounted);
  Require(summary.problems.size() <= kMaxSummaryProblems);
  Require(summary.rowsNotCounted == 0 || !summary.problems.empty());
  for (const PlanSummary& plan : summary.plans) {
    Require(plan.runs >= 1 && plan.units >= 1 && plan.units <= plan.runs);
    Require(plan.aborted <= plan.runs);
    Require(plan.firstPassed <= plan.units && plan.finalPassed <= plan.units);
    accounted += plan.runs;
    for (const CheckSummary& c : plan.checks) {
      Require(c.runs >= 1 && c.figures <= c.runs && c.failures <= c.runs);
      accounted += c.runs;
      if (c.figures == 0) continue;
      Require(std::isfinite(c.mean) && c.minimum <= c.maximum);
      // The running mean may stray from the range by rounding alone.
      const double slack = 1e-9 * (std::fabs(c.minimum) + std::fabs(c.maximum));
      Require(c.mean >= c.minimum - slack && c.mean <= c.maximum + slack);
      Require(c.hasDeviation == (c.figures >= 2));
      Require(!c.hasDeviation || (c.deviation >= 0 && !std::isnan(c.deviation)));
      Require(!c.hasCpk || (c.hasLow && c.hasHigh && c.deviation > 0));
      // min(high - mean, mean - low) is at most half of high - low.
      Require(!c.hasCpk || !(c.cpk > c.cp + 1e-9 * std::fabs(c.cp)));
    }
  }
  Require(accounted == summary.rows);
  Require(!SummaryTextLines(summary).empty());
  Require(SummaryCsv(summary).find(kSummaryCsvHeader) == 0);
  return 0;
}
