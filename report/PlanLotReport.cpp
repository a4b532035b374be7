/*
 * Turns a log's summary into the input LotReportHtml takes, copying it plan by plan and check by
 * check in the summary's order; no statistic is computed again.
 */
#include "report/PlanLotReport.h"

#include "report/ReportCheckOf.h"

LotReportInput LotReportOfSummary(const LogSummary& summary) {
  LotReportInput input;
  for (size_t i = 0; i < summary.paths.size(); ++i) {
    input.log += (i > 0 ? ", " : "") + summary.paths[i];
  }
  if (input.log.empty()) input.log = summary.path;
  input.rowsNotCounted = summary.rowsNotCounted;
  input.notCounted = summary.problems;
  for (const PlanSummary& p : summary.plans) {
    LotPlan plan;
    // The revision keeps two versions of a plan with the same name apart in the headings.
    plan.plan = p.planSha256.empty() ? p.plan : p.plan + " (revision " + p.planSha256 + ")";
    plan.units = p.units;
    plan.runs = p.runs;
    plan.aborted = p.aborted;
    plan.firstPassed = p.firstPassed;
    plan.finalPassed = p.finalPassed;
    for (const CheckSummary& c : p.checks) {
      LotCheck check = ReportCheckOf<LotCheck>(c);
      check.step = c.step;
      check.runs = c.runs;
      check.failures = c.failures;
      // These two lists belong together by index: RunChart looks up a figure's failure at the same
      // position.
      check.figures = c.values;
      check.failed = c.valueFailed;
      check.mean = c.mean;
      check.minimum = c.minimum;
      check.maximum = c.maximum;
      check.hasDeviation = c.hasDeviation;
      check.deviation = c.deviation;
      // The summary has one flag for both, so Cp and Cpk are shown or dashed together.
      check.hasCp = check.hasCpk = c.hasCpk;
      check.cp = c.cp;
      check.cpk = c.cpk;
      plan.checks.push_back(std::move(check));
    }
    input.plans.push_back(std::move(plan));
  }
  return input;
}
