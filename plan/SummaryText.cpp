/*
 * Turns the summary of one or more results logs into the finished lines of a plain-text report.
 * One pass goes from the logs' paths and the totals to each plan and its checks, and small helpers
 * lay out each line in fixed columns. Every line goes through one collector, which wraps it to the
 * caller's width; its lines are moved out once, at the end.
 */
#include <string>
#include <string_view>
#include <vector>

#include "core/CsvText.h"
#include "core/Numbers.h"
#include "core/ShownText.h"
#include "plan/PlanStatistics.h"

namespace {

// The summary's lines as they are made: every line through one wrapper.
// Names, the log's path and problems wrap at kSummaryTextWidth (or the
// list's width when narrower), their continuations two further in; any
// other line wrap only at the list's width, continuing at column 4.
class SummaryLines {
 public:
  // A width of 0 does not narrow the names: they keep kSummaryTextWidth, as they do in a list at
  // least that wide.
  explicit SummaryLines(size_t columns)
      : columns_(columns),
        nameWidth_(columns > 0 && columns < kSummaryTextWidth ? columns : kSummaryTextWidth) {}

  void Add(std::string line) {
    for (std::string& part : WrapLine(line, columns_, 4)) lines_.push_back(std::move(part));
  }

  // `text` after `indent` blanks, wrapped at the names' width.
  void AddWrapped(size_t indent, std::string_view text) {
    // Each piece goes through Add and so is wrapped a second time. nameWidth_ is no larger than a
    // nonzero columns_, so that second limit is not tighter than the one applied here.
    for (std::string& part : WrapLine(std::string(indent, ' ') + std::string(text), nameWidth_,
                                      indent + 2)) {
      Add(std::move(part));
    }
  }

  // Moves the lines out, so this must be the last call on the object.
  std::vector<std::string> Take() { return std::move(lines_); }

 private:
  size_t columns_, nameWidth_;
  std::vector<std::string> lines_;
};

// "  label          value" with the values' right ends in one column.
std::string CountLine(std::string_view label, const std::string& value) {
  // 2 blanks, 18 for the label and 8 for the value: while both fit, the value ends at column 28.
  return "  " + PadRight(std::string(label), 18) + PadLeft(value, 8);
}

// Two figures side by side: "      mean       999.020   sd           0.000".
std::string FigureLine(std::string_view label1, const std::string& value1,
                       std::string_view label2, const std::string& value2) {
  std::string line = "      " + PadRight(std::string(label1), 9) + PadLeft(value1, 9);
  // An empty second label drops the whole right half, value2 included; the "measured" line uses
  // this.
  if (!label2.empty()) line += "   " + PadRight(std::string(label2), 9) + PadLeft(value2, 9);
  return line;
}

// The dash keeps a figure that does not exist apart from a measured 0.
std::string Figure(bool has, double value, int decimals) {
  return has ? FormatFixedText(value, 0, decimals) : std::string("-");
}

// The limits as a person reads them: "990 to 1010", "at most 60", ...
std::string LimitsText(const CheckSummary& c) {
  // The test for both limits has to come first, or a two-sided check would read as "at most".
  if (c.hasLow && c.hasHigh) return CsvNumberText(c.low) + " to " + CsvNumberText(c.high);
  if (c.hasHigh) return "at most " + CsvNumberText(c.high);
  if (c.hasLow) return "at least " + CsvNumberText(c.low);
  return "no limits";
}

}  // namespace

std::vector<std::string> SummaryTextLines(const LogSummary& summary, size_t columns) {
  SummaryLines lines(columns);
  int64_t runs = 0;
  for (const PlanSummary& plan : summary.plans) runs += plan.runs;
  if (summary.paths.size() > 1) {
    lines.AddWrapped(0, "Results logs:");
    for (const std::string& path : summary.paths) lines.AddWrapped(2, ShownText(path));
  } else {
    lines.AddWrapped(0, "Results log: " + ShownText(summary.path));
  }
  lines.Add(CountLine("rows", DecimalText(summary.rows)));
  lines.Add(CountLine("runs", DecimalText(runs)));
  if (summary.duplicateRuns > 0) {
    // The note follows the padded value, so the count stays in its column.
    lines.Add(CountLine("runs in two logs", DecimalText(summary.duplicateRuns)) + "  (counted once)");
  }
  lines.Add(CountLine("plans", DecimalText(static_cast<int64_t>(summary.plans.size()))));
  // Only uncounted rows or a listed problem open this block; a torn last row or runs without a
  // verdict do not open it by themselves.
  if (summary.rowsNotCounted > 0 || !summary.problems.empty()) {
    lines.Add("Not counted");
    lines.Add(CountLine("rows", DecimalText(summary.rowsNotCounted)));
    lines.Add(CountLine("malformed rows", DecimalText(summary.malformedRows)));
    lines.Add(CountLine("torn last row", summary.tornLastRow ? "yes" : "no"));
    lines.Add(CountLine("runs, no verdict", DecimalText(summary.runsWithoutVerdict)));
    for (const std::string& problem : summary.problems) lines.AddWrapped(2, problem);
  }
  for (const PlanSummary& plan : summary.plans) {
    lines.Add("");
    lines.AddWrapped(0, "Plan: " + ShownText(plan.plan));
    if (!plan.planSha256.empty()) lines.AddWrapped(2, "revision " + ShownText(plan.planSha256));
    lines.Add(CountLine("units", DecimalText(plan.units)));
    lines.Add(CountLine("runs", DecimalText(plan.runs)));
    lines.Add(CountLine("aborted runs", DecimalText(plan.aborted)));
    // Shared tail of both yield lines. With 50 units and 47 passed it completes "(47 of 50)":
    // yields are out of units, not runs.
    const std::string of = " of " + DecimalText(plan.units) + ")";
    lines.Add(CountLine("first-pass yield", YieldText(plan.firstPassed, plan.units)) + " %  (" +
              DecimalText(plan.firstPassed) + of);
    lines.Add(CountLine("final yield", YieldText(plan.finalPassed, plan.units)) + " %  (" +
              DecimalText(plan.finalPassed) + of);
    const std::string* step = nullptr;
    for (const CheckSummary& c : plan.checks) {
      // The step's name is printed when it differs from the check before, so checks of one step
      // must be adjacent to share a heading. The pointer refers into the summary, which outlives
      // the loop.
      if (!step || *step != c.step) {
        step = &c.step;
        lines.AddWrapped(2, ShownText(c.step));
      }
      lines.AddWrapped(4, ShownText(c.check) + ": " + LimitsText(c));
      // Without a single figure the mean, minimum and maximum show "-"; the deviation and Cp/Cpk
      // have flags of their own.
      const bool has = c.figures > 0;
      lines.Add(FigureLine("runs", DecimalText(c.runs), "failures", DecimalText(c.failures)));
      lines.Add(FigureLine("mean", Figure(has, c.mean, 3), "sd", Figure(c.hasDeviation, c.deviation, 3)));
      lines.Add(FigureLine("min", Figure(has, c.minimum, 2), "max", Figure(has, c.maximum, 2)));
      lines.Add(FigureLine("measured", DecimalText(c.figures), "", ""));
      lines.Add(FigureLine("Cp", Figure(c.hasCpk, c.cp, 2), "Cpk", Figure(c.hasCpk, c.cpk, 2)));
    }
  }
  return lines.Take();
}
