/*
 * Builds the lot report page as one string from values its input already holds. LotReportHtml goes
 * through the plans and their checks, writes a table for each check and, where there are figures,
 * puts the SVG of Histogram and RunChart below it. Both charts take their scale from Range, and
 * the histogram's counts come from HistogramCounts over that same range, so bars, limits and mean
 * line up. Mean, deviation, Cp and Cpk are not computed here and must agree with the figures
 * passed along.
 */
#include "report/LotReport.h"

#include <algorithm>
#include <cmath>

#include "core/Numbers.h"
#include "report/Html.h"
#include "report/ReportPage.h"
#include "report/Svg.h"

namespace {

constexpr int kChartWidth = 640, kChartHeight = 230;
// Plot edges in pixels within the image: the plot is 576 wide and 178 high, the rest is left for
// the axis texts.
constexpr double kChartLeft = 52, kChartRight = 628, kChartTop = 14, kChartBottom = 192;
constexpr int kBins = 40;

double MapX(double v, double lo, double hi) {
  // lo lands on the left edge and hi on the right; an empty range maps to the middle instead of
  // dividing by zero. In a range of 80 to 100, 85 gives 52 + 0.25 * 576 = 196.
  return kChartLeft + (hi > lo ? (v - lo) / (hi - lo) : 0.5) * (kChartRight - kChartLeft);
}

std::string Percent(int64_t part, int64_t whole) {
  // Without units there is no yield, so a dash stands in place of a division by zero; 47 of 50
  // gives 94 %.
  if (whole <= 0) return "-";
  return FormatFixedText(100.0 * static_cast<double>(part) / static_cast<double>(whole), 0, 1) + " %";
}

// The figures' range with the limits and mean ± 3 sd taken in, a little
// wider, never empty.
void Range(const LotCheck& c, double& lo, double& hi) {
  lo = c.minimum;
  hi = c.maximum;
  if (c.hasLow) lo = std::min(lo, c.low), hi = std::max(hi, c.low);
  if (c.hasHigh) lo = std::min(lo, c.high), hi = std::max(hi, c.high);
  if (c.hasDeviation) {
    lo = std::min(lo, c.mean - 3 * c.deviation);
    hi = std::max(hi, c.mean + 3 * c.deviation);
  }
  // 5 % of the span on each side. When nothing spreads the range, the pad is 1 % of the value but
  // at least 0.001: a lone 94 gives 93.06 to 94.94. RunChart divides by hi - lo and relies on
  // this.
  const double pad = hi > lo ? 0.05 * (hi - lo) : std::max(1e-3, std::abs(lo) * 0.01);
  lo -= pad;
  hi += pad;
}

// A vertical marker across the plot with its label above.
void Marker(SvgWriter& svg, double x, const char* cls, const std::string& label, int row) {
  svg.Line(x, kChartTop, x, kChartBottom, cls);
  // Rows keep neighbouring labels from overprinting: the text sits at y 23, 34 and 45 for rows 1,
  // 2 and 3.
  svg.Text(x, kChartTop - 2 + 11.0 * row, label, "", SvgWriter::Anchor::Middle);
}

std::string Histogram(const LotCheck& c) {
  double lo, hi;
  Range(c, lo, hi);
  const std::vector<int64_t> counts = HistogramCounts(c.figures, lo, hi, kBins);
  // At least 1, so the bar heights never divide by zero.
  const int64_t most = std::max<int64_t>(1, *std::max_element(counts.begin(), counts.end()));
  SvgWriter svg(kChartWidth, kChartHeight, c.step + ", " + c.check + ": histogram");
  svg.Rect(kChartLeft, kChartTop, kChartRight - kChartLeft, kChartBottom - kChartTop, "frame");
  const double binWidth = (kChartRight - kChartLeft) / kBins;
  for (int i = 0; i < kBins; ++i) {
    if (counts[i] == 0) continue;
    // The fullest bin is 164 pixels high, 14 short of the plot's top, and the others are in
    // proportion: half as many figures give 82.
    const double h = (kChartBottom - kChartTop - 14) * static_cast<double>(counts[i]) / static_cast<double>(most);
    // Red only when the whole bin lies outside the limits.
    const double from = lo + i * (hi - lo) / kBins, to = lo + (i + 1) * (hi - lo) / kBins;
    // With a low limit of 80, a bin from 79.6 to 80 counts as outside, while one from 79.8 to 80.2
    // keeps the plain class even if a figure in it failed.
    const bool outside = (c.hasLow && to <= c.low) || (c.hasHigh && from >= c.high);
    svg.Rect(kChartLeft + i * binWidth + 1, kChartBottom - h, binWidth - 2, h, outside ? "bar-out" : "bar");
  }
  if (c.hasLow) Marker(svg, MapX(c.low, lo, hi), "limit", "low " + NumberText(c.low, 3), 1);
  if (c.hasHigh) Marker(svg, MapX(c.high, lo, hi), "limit", "high " + NumberText(c.high, 3), 1);
  Marker(svg, MapX(c.mean, lo, hi), "mean", "mean", 2);
  // A deviation of 0 would put both markers right on the mean.
  if (c.hasDeviation && c.deviation > 0) {
    Marker(svg, MapX(c.mean - 3 * c.deviation, lo, hi), "sigma", "-3 sd", 3);
    Marker(svg, MapX(c.mean + 3 * c.deviation, lo, hi), "sigma", "+3 sd", 3);
  }
  svg.Text(kChartLeft, kChartBottom + 16, NumberText(lo, 3), "");
  svg.Text(kChartRight, kChartBottom + 16, NumberText(hi, 3), "", SvgWriter::Anchor::End);
  svg.Text((kChartLeft + kChartRight) / 2, kChartBottom + 16, "most " + DecimalText(most) + " in a bin", "",
           SvgWriter::Anchor::Middle);
  // Comes last because SVG paints in document order, so the border lies over the bars and markers.
  svg.Rect(kChartLeft, kChartTop, kChartRight - kChartLeft, kChartBottom - kChartTop, "border");
  return svg.Finish();
}

// The figures in run order; with more runs than pixels each pixel shows
// the range of the runs it covers, and a failed run among them marks it.
std::string RunChart(const LotCheck& c) {
  double lo, hi;
  Range(c, lo, hi);
  SvgWriter svg(kChartWidth, kChartHeight, c.step + ", " + c.check + ": run chart");
  svg.Rect(kChartLeft, kChartTop, kChartRight - kChartLeft, kChartBottom - kChartTop, "frame");
  // SVG's y grows downwards: lo is at the bottom edge, 192, and hi at the top, 14.
  const auto y = [&](double v) { return kChartBottom - (v - lo) / (hi - lo) * (kChartBottom - kChartTop); };
  if (c.hasLow) svg.Line(kChartLeft, y(c.low), kChartRight, y(c.low), "limit");
  if (c.hasHigh) svg.Line(kChartLeft, y(c.high), kChartRight, y(c.high), "limit");
  const size_t n = c.figures.size();
  const int pixels = static_cast<int>(kChartRight - kChartLeft);
  std::vector<std::pair<double, double>> upper, lower;
  std::vector<double> failedAt;
  // One column per run up to 576 runs, beyond that one per pixel of the plot's width. No figures
  // give no columns, and the loop and both drawing branches are skipped.
  const size_t columns = std::min<size_t>(n, static_cast<size_t>(pixels));
  for (size_t col = 0; col < columns; ++col) {
    // A column ends where the next begins, so every run falls into exactly one. With 1000 runs,
    // column 1 covers indexes 1 and 2, as 1000 * 1 / 576 is 1 and 1000 * 2 / 576 is 3.
    const size_t begin = n * col / columns, end = std::max(begin + 1, n * (col + 1) / columns);
    double a = c.figures[begin], b = a;
    bool failed = false;
    for (size_t i = begin; i < end; ++i) {
      a = std::min(a, c.figures[i]);
      b = std::max(b, c.figures[i]);
      // A run without an entry in failed counts as not failed.
      failed = failed || (i < c.failed.size() && c.failed[i]);
    }
    // A single run sits in the middle, since columns - 1 would be 0. Otherwise the points spread
    // from 56 to 624, 4 pixels inside the frame.
    const double x = columns == 1 ? (kChartLeft + kChartRight) / 2
                                  : kChartLeft + 4 + (kChartRight - kChartLeft - 8) * static_cast<double>(col) /
                                                    static_cast<double>(columns - 1);
    upper.push_back({x, y(b)});
    lower.push_back({x, y(a)});
    if (failed) failedAt.push_back(x);
    // The circle sits at the column's highest figure, whichever of its runs failed.
    if (failed) svg.Circle(x, y(b), 3, "point-out");
  }
  if (columns > 0 && n <= static_cast<size_t>(pixels)) {
    svg.Polyline(upper, "curve");
  } else if (columns > 0) {
    // The highest figures from left to right, then the lowest from right to left, close into a
    // band that covers all the runs.
    std::vector<std::pair<double, double>> outline = upper;
    outline.insert(outline.end(), lower.rbegin(), lower.rend());
    svg.Polygon(outline, "trace");
  }
  svg.Text(kChartLeft, kChartBottom + 16, "run 1", "");
  svg.Text(kChartRight, kChartBottom + 16, "run " + DecimalText(static_cast<int64_t>(n)), "",
           SvgWriter::Anchor::End);
  svg.Text(kChartLeft - 4, y(hi) + 10, NumberText(hi, 3), "", SvgWriter::Anchor::End);
  svg.Text(kChartLeft - 4, y(lo), NumberText(lo, 3), "", SvgWriter::Anchor::End);
  svg.Rect(kChartLeft, kChartTop, kChartRight - kChartLeft, kChartBottom - kChartTop, "border");
  return svg.Finish();
}

// Keeps trailing zeros, unlike NumberText, so the figures in a table show the same number of
// decimals.
std::string Figure(double v) { return FormatFixedText(v, 0, 3); }

}  // namespace

std::vector<int64_t> HistogramCounts(const std::vector<double>& figures, double lo, double hi,
                                     int count) {
  std::vector<int64_t> counts(static_cast<size_t>(std::max(count, 1)), 0);
  const double width = hi > lo ? (hi - lo) / count : 1;
  for (double v : figures) {
    long long i = static_cast<long long>(std::floor((v - lo) / width));
    // The top edge would get an index one too high: with 5 bins from 0 to 10, the figure 10 gives
    // 5 and is moved to 4. Figures outside the range go into the end bins, so the counts add up to
    // the number of figures.
    i = std::clamp<long long>(i, 0, static_cast<long long>(counts.size()) - 1);
    ++counts[static_cast<size_t>(i)];
  }
  return counts;
}

std::string LotReportHtml(const LotReportInput& input) {
  std::string html = ReportPageStart("Lot report " + input.log);
  html += "<h1>Lot report</h1>\n<p>Results log: " + HtmlText(input.log) + "</p>\n";
  // Either a count or a reason is enough to show this section, ahead of the yields it bears on.
  if (input.rowsNotCounted > 0 || !input.notCounted.empty()) {
    html += "<h2>Not counted</h2>\n<p>" + DecimalText(input.rowsNotCounted) +
            " rows not counted:</p>\n<ul>\n";
    for (const std::string& problem : input.notCounted) html += "<li>" + HtmlText(problem) + "</li>\n";
    html += "</ul>\n";
  }
  for (const LotPlan& plan : input.plans) {
    // Both yields divide by the units, not by the runs.
    html += "<h1>Plan: " + HtmlText(plan.plan) + "</h1>\n<table>\n<tr><th>Units</th><td class=\"num\">" +
            DecimalText(plan.units) + "</td></tr>\n<tr><th>Runs</th><td class=\"num\">" +
            DecimalText(plan.runs) + "</td></tr>\n<tr><th>Aborted runs</th><td class=\"num\">" +
            DecimalText(plan.aborted) + "</td></tr>\n<tr><th>First-pass yield</th><td class=\"num\">" +
            Percent(plan.firstPassed, plan.units) + "</td></tr>\n<tr><th>Final yield</th><td class=\"num\">" +
            Percent(plan.finalPassed, plan.units) + "</td></tr>\n</table>\n";
    for (const LotCheck& c : plan.checks) {
      html += "<div class=\"step\"><h2>" + HtmlText(c.step) + ": " + HtmlText(c.check) + "</h2>\n<table><tr>";
      std::string limits = c.hasLow && c.hasHigh ? NumberText(c.low, 6) + " to " + NumberText(c.high, 6)
                           : c.hasLow            ? "at least " + NumberText(c.low, 6)
                           : c.hasHigh           ? "at most " + NumberText(c.high, 6)
                                                 : "none";
      html += "<th>Limits</th><td>" + HtmlText(limits) + "</td><th>Runs</th><td class=\"num\">" +
              DecimalText(c.runs) + "</td><th>Failed</th><td class=\"num\">" + DecimalText(c.failures) +
              "</td><th>Figures</th><td class=\"num\">" +
              DecimalText(static_cast<int64_t>(c.figures.size())) + "</td></tr><tr>";
      // The dash tells a statistic that is not available from a real 0, which is also what the
      // fields default to.
      html += "<th>Mean</th><td class=\"num\">" + (c.figures.empty() ? "-" : Figure(c.mean)) +
              "</td><th>sd</th><td class=\"num\">" + (c.hasDeviation ? Figure(c.deviation) : "-") +
              "</td><th>Cp</th><td class=\"num\">" + (c.hasCp ? FormatFixedText(c.cp, 0, 2) : "-") +
              "</td><th>Cpk</th><td class=\"num\">" + (c.hasCpk ? FormatFixedText(c.cpk, 0, 2) : "-") +
              "</td></tr></table>\n";
      // Without figures the minimum, maximum and mean may be mere defaults, and the charts would
      // show a range nobody measured.
      if (!c.figures.empty()) html += Histogram(c) + RunChart(c);
      html += "</div>\n";
    }
  }
  return html + ReportPageEnd();
}
