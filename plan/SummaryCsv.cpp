/*
 * Turns a log summary into CSV text in which two kinds of row share 19 columns. Each plan gives a
 * row of counts and yields, followed by a row for each of its checks with limits and statistics.
 * Columns foreign to a row's kind stay empty, so each row must come to 18 separators.
 */
#include <string>

#include "core/CsvText.h"
#include "core/Numbers.h"
#include "plan/PlanStatistics.h"

const char* const kSummaryCsvHeader =
    "plan,plan_sha256,step,check,low,high,units,runs,aborted,first_pass_yield,final_yield,figures,"
    "failures,mean,sd,min,max,cp,cpk";

std::string SummaryCsv(const LogSummary& summary) {
  std::string out = kSummaryCsvHeader;
  out += '\n';
  // Writes the comma even without a value, which keeps later columns in place.
  auto number = [&out](bool has, double value) {
    if (has) AppendCsvNumber(out, value);
    out += ',';
  };
  for (const PlanSummary& plan : summary.plans) {
    AppendCsvField(out, plan.plan);
    out += ',';
    AppendCsvField(out, plan.planSha256);
    out += ",,,,,";
    for (int64_t count : {plan.units, plan.runs, plan.aborted}) out += DecimalText(count) + ',';
    // Without units a yield has no denominator, so both fields stay empty.
    if (plan.units > 0) {
      out += YieldText(plan.firstPassed, plan.units) + ',' +
             YieldText(plan.finalPassed, plan.units) + ',';
    } else {
      out += ",,";
    }
    out += ",,,,,,,\n";
    for (const CheckSummary& c : plan.checks) {
      for (const std::string* field : {&plan.plan, &plan.planSha256, &c.step, &c.check}) {
        AppendCsvField(out, *field);
        out += ',';
      }
      number(c.hasLow, c.low);
      number(c.hasHigh, c.high);
      out += ',' + DecimalText(c.runs) + ",,,," + DecimalText(c.figures) + ',' +
             DecimalText(c.failures) + ',';
      // Without figures, mean, minimum and maximum are left empty rather than shown as numbers.
      const bool has = c.figures > 0;
      number(has, c.mean);
      number(c.hasDeviation, c.deviation);
      number(has, c.minimum);
      number(has, c.maximum);
      number(c.hasCpk, c.cp);
      if (c.hasCpk) AppendCsvNumber(out, c.cpk);
      out += '\n';
    }
  }
  return out;
}
