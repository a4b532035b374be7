// The part of a report's check that the plan's check it shows already holds:
// its name and its limits (an open side has none). One routine for the unit
// report's checks (from a run's PlanCheck) and the lot report's (from a log's
// CheckSummary), whose fields carry the same names.
#pragma once

// A `Report` check (ReportCheck, LotCheck) named and limited as `plan`.
template <typename Report, typename Plan>
Report ReportCheckOf(const Plan& plan) {
  Report report;
  report.check = plan.check;
  report.hasLow = plan.hasLow;
  report.hasHigh = plan.hasHigh;
  report.low = plan.low;
  report.high = plan.high;
  return report;
}
