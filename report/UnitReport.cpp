/*
 * Renders one run as a page: the banner, a table of run fields, then a block per step with its
 * checks and pictures. UnitReportHtml drives this and decides which pictures a step gets. Each
 * picture function sets up two Axis values, has DrawFrame lay down the background, then draws its
 * data and limits, with the border last. Verdicts come from the input and are not worked out
 * again; a sweep's points are the exception, coloured by their own margin to their limits.
 */
#include "report/UnitReport.h"

#include <algorithm>
#include <cmath>

#include "core/Numbers.h"
#include "dsp/PortableMath.h"
#include "report/Html.h"
#include "report/ReportPage.h"
#include "report/Svg.h"

namespace {

// One axis of a plot: values from `lo` to `hi` onto pixels `from` to `to`,
// linear or logarithmic. Logarithms and powers are our own, so a page is the
// same bytes on every build.
double Log10(double x) { return PortableLog(x) / PortableLog(10.0); }

// `from` may be larger than `to`: the y axes run from kBottom to kTop, so higher values land
// further up. `lo` and `hi` must differ, and on a logarithmic axis both must be above zero, since
// Map divides by the distance between them.
struct Axis {
  double lo, hi, from, to;
  bool logarithmic = false;
  double Map(double value) const {
    double t;
    if (logarithmic) {
      t = (Log10(std::max(value, 1e-9)) - Log10(lo)) / (Log10(hi) - Log10(lo));
    } else {
      t = (value - lo) / (hi - lo);
    }
    // Values off the axis are pinned 2% beyond its ends, about 11.5 units on the 576 unit wide
    // plot, so an outlying mark stays near the edge instead of leaving the picture.
    return from + std::clamp(t, -0.02, 1.02) * (to - from);
  }
  // The value at a pixel, the inverse of Map within the axis.
  double ValueAt(double pixel) const {
    // On a logarithmic axis from 100 to 10000 the middle pixel has t = 0.5, and the exponent 2 +
    // 0.5 * 2 = 3 gives 1000.
    const double t = (pixel - from) / (to - from);
    if (logarithmic) return PortableExp(PortableLog(10.0) * (Log10(lo) + t * (Log10(hi) - Log10(lo))));
    return lo + t * (hi - lo);
  }
};

constexpr int kPlotWidth = 640, kPlotHeight = 294;
constexpr double kLeft = 52, kRight = 628, kTop = 22, kBottom = 256;

std::string FrequencyLabel(double hz) {
  if (hz >= 1000) return NumberText(hz / 1000, 2) + "k";
  return NumberText(hz, 0);
}

// The ticks of a logarithmic frequency axis within [lo, hi]: 1, 2, 5 per decade.
std::vector<double> LogTicks(double lo, double hi) {
  std::vector<double> ticks;
  for (double decade = 1; decade <= 100000; decade *= 10) {
    for (double m : {1.0, 2.0, 5.0}) {
      const double f = m * decade;
      // The 0.1% of slack keeps a tick that sits right on an end of the axis from being lost to
      // rounding. From 100 to 12000 the ticks are 100, 200, 500, 1000, 2000, 5000 and 10000.
      if (f >= lo * 0.999 && f <= hi * 1.001) ticks.push_back(f);
    }
  }
  return ticks;
}

// Frame, grid and both scales.
void DrawFrame(SvgWriter& svg, const Axis& x, const Axis& y, const std::vector<double>& xTicks,
               const std::vector<double>& yTicks, const char* yUnit) {
  svg.Rect(kLeft, kTop, kRight - kLeft, kBottom - kTop, "frame");
  for (double t : xTicks) {
    svg.Line(x.Map(t), kTop, x.Map(t), kBottom, "grid");
    svg.Text(x.Map(t), kBottom + 14, FrequencyLabel(t), "", SvgWriter::Anchor::Middle);
  }
  for (double t : yTicks) {
    svg.Line(kLeft, y.Map(t), kRight, y.Map(t), "grid");
    svg.Text(kLeft - 4, y.Map(t) + 4, NumberText(t, 1), "", SvgWriter::Anchor::End);
  }
  svg.Text((kLeft + kRight) / 2, kBottom + 30, "Hz", "", SvgWriter::Anchor::Middle);
  svg.Text(kLeft, kTop - 8, yUnit, "");
}


// A recording's spectrum with its checks, on a linear or a logarithmic
// frequency axis.
std::string SpectrumPicture(const ReportStep& step, bool logarithmic) {
  const double top = step.binWidth * (static_cast<double>(step.levels.size()) - 1);
  // The floors under `hi` keep the axis from collapsing when the spectrum has a single level and
  // `top` is 0. The logarithmic axis starts at 100 because zero has no logarithm.
  const Axis x{logarithmic ? 100.0 : 0.0, logarithmic ? std::max(top, 200.0) : std::max(top, 1.0),
               kLeft, kRight, logarithmic};
  const Axis y{0, 100, kBottom, kTop};
  SvgWriter svg(kPlotWidth, kPlotHeight,
                step.name + (logarithmic ? ": spectrum, logarithmic frequency" : ": spectrum"));
  std::vector<double> xTicks;
  if (logarithmic) {
    xTicks = LogTicks(x.lo, x.hi);
  } else {
    for (double f = 0; f <= top + 1e-9; f += 2000) xTicks.push_back(f);
  }
  DrawFrame(svg, x, y, xTicks, {0, 20, 40, 60, 80, 100}, "dB SPL");

  // The envelope of the bins under each pixel: highs left to right, lows back.
  std::vector<double> edges;
  // One edge more than there are pixels: 577 edges bound 576 columns. Each is a frequency turned
  // into a bin position, so one trace routine serves both kinds of axis.
  for (int p = 0; p <= static_cast<int>(kRight - kLeft); ++p) {
    edges.push_back(x.ValueAt(kLeft + p) / step.binWidth);
  }
  const std::vector<TraceColumn> columns =
      SpectrumTrace(step.levels.data(), static_cast<int>(step.levels.size()), edges);
  std::vector<std::pair<double, double>> outline;
  outline.reserve(2 * columns.size());
  // Map alone would let a level run up to 2% past the frame, so levels are held to the scale
  // first.
  const auto level = [](double v) { return std::clamp(v, 0.0, 100.0); };
  for (const TraceColumn& c : columns) outline.push_back({kLeft + c.pixel + 0.5, y.Map(level(c.high))});
  for (auto it = columns.rbegin(); it != columns.rend(); ++it) {
    outline.push_back({kLeft + it->pixel + 0.5, y.Map(level(it->low))});
  }
  svg.Polygon(outline, "trace");

  // Each check where it applies: its limits as a band, the figure as a point.
  for (const ReportCheck& c : step.checks) {
    if (c.place == ReportCheck::Place::None) continue;
    if (c.place == ReportCheck::Place::PeakFrequency) {
      // These limits are in Hz, so the band fills the plot's height and its width shows the
      // limits. The extra unit on either side keeps it visible when both limits fall on nearly the
      // same spot.
      const double x0 = c.hasLow ? x.Map(c.low) : kLeft, x1 = c.hasHigh ? x.Map(c.high) : kRight;
      svg.Rect(std::min(x0, x1) - 1, kTop, std::abs(x1 - x0) + 2, kBottom - kTop, "band");
      if (c.measured) {
        svg.Circle(x.Map(c.value), y.Map(level(c.level)), 5, c.pass ? "point-in" : "point-out");
      }
      continue;
    }
    // A check without a frequency has no place here. Below 100 Hz the logarithmic plot has none
    // either, and Map would pin the check at the left edge as if it belonged there.
    if (c.frequency <= 0 || (logarithmic && c.frequency < x.lo)) continue;
    const double y0 = c.hasHigh ? y.Map(level(c.high)) : kTop;
    const double y1 = c.hasLow ? y.Map(level(c.low)) : kBottom;
    const double cx = x.Map(c.frequency);
    svg.Rect(cx - 5, y0, 10, y1 - y0, "band");
    if (c.measured) svg.Circle(cx, y.Map(level(c.value)), 5, c.pass ? "point-in" : "point-out");
  }
  svg.Rect(kLeft, kTop, kRight - kLeft, kBottom - kTop, "border");
  return svg.Finish();
}

// A sweep's response with its limits shaded, the points outside them red and
// the worst margin labelled; the check that judges it named above the plot.
std::string SweepPicture(const std::string& stepName, const ReportSweepCurve& sweep) {
  // The start values are reversed so that the first point replaces them. Limits stretch the scale
  // only at judged points.
  double fLo = 1e9, fHi = 0, vLo = 1e9, vHi = -1e9;
  for (const ReportSweepPoint& p : sweep.points) {
    fLo = std::min(fLo, p.frequency);
    fHi = std::max(fHi, p.frequency);
    vLo = std::min(vLo, p.level);
    vHi = std::max(vHi, p.level);
    if (p.judged && p.hasLow) vLo = std::min(vLo, p.low);
    if (p.judged && p.hasHigh) vHi = std::max(vHi, p.high);
  }
  if (sweep.points.empty()) fLo = 100, fHi = 12000, vLo = -1, vHi = 1;
  // Whole steps of 1, 2 or 5 dB around the curve and its limits.
  const double span = std::max(vHi - vLo, 6.0);
  // Levels from 60 to 80 have a span of 20 and so a step of 5: yLo is floor(58 / 5) * 5 = 55 and
  // yHi is ceil(82 / 5) * 5 = 85. Spans above 40 take steps of 10.
  const double stepDb = span > 40 ? 10 : span > 16 ? 5 : span > 8 ? 2 : 1;
  const double yLo = std::floor((vLo - 0.1 * span) / stepDb) * stepDb;
  const double yHi = std::ceil((vHi + 0.1 * span) / stepDb) * stepDb;
  // Widening by a factor leaves equal room on both sides of a logarithmic axis, and keeps the ends
  // apart for a single point: 1000 Hz alone gives about 769 to 1300.
  const Axis x{std::max(20.0, fLo / 1.3), std::min(24000.0, fHi * 1.3), kLeft, kRight, true};
  const Axis y{yLo, yHi, kBottom, kTop};
  SvgWriter svg(kPlotWidth, kPlotHeight, stepName + ": " + (sweep.check.empty() ? "response" : sweep.check));
  std::vector<double> yTicks;
  for (double v = yLo; v <= yHi + 1e-9; v += stepDb) yTicks.push_back(v);
  DrawFrame(svg, x, y, LogTicks(x.lo, x.hi), yTicks, sweep.relative ? "dB" : "dB SPL");
  if (!sweep.check.empty()) svg.Text(kRight, kTop - 8, sweep.check, "", SvgWriter::Anchor::End);

  // The limits between judged points, upper edge forward and lower edge
  // back; an open side reaches the plot's edge.
  std::vector<std::pair<double, double>> band;
  for (const ReportSweepPoint& p : sweep.points) {
    if (p.judged) band.push_back({x.Map(p.frequency), p.hasHigh ? y.Map(p.high) : kTop});
  }
  for (auto it = sweep.points.rbegin(); it != sweep.points.rend(); ++it) {
    if (it->judged) band.push_back({x.Map(it->frequency), it->hasLow ? y.Map(it->low) : kBottom});
  }
  // Each judged point adds two corners, so four means at least two judged points; a single one
  // would enclose no area. The band runs straight across unjudged points that lie between judged
  // ones.
  if (band.size() >= 4) svg.Polygon(band, "band");

  std::vector<std::pair<double, double>> curve;
  for (const ReportSweepPoint& p : sweep.points) curve.push_back({x.Map(p.frequency), y.Map(p.level)});
  svg.Polyline(curve, "curve");

  // Points, and the worst margin among the judged ones.
  const ReportSweepPoint* worst = nullptr;
  double worstMargin = 0;
  for (const ReportSweepPoint& p : sweep.points) {
    bool inside = true;
    if (p.judged) {
      // The huge start value loses to whichever limit is present: a level of 1.5 within -2 to 2
      // gives min(3.5, 0.5) = 0.5. A judged point with no limits keeps it, counts as inside and is
      // passed over for the label.
      double margin = 1e300;
      if (p.hasLow) margin = std::min(margin, p.level - p.low);
      if (p.hasHigh) margin = std::min(margin, p.high - p.level);
      inside = margin >= 0;
      if ((p.hasLow || p.hasHigh) && (!worst || margin < worstMargin)) {
        worst = &p;
        worstMargin = margin;
      }
    }
    svg.Circle(x.Map(p.frequency), y.Map(p.level), 3.5, inside ? "point-in" : "point-out");
  }
  if (worst) {
    const double wx = x.Map(worst->frequency), wy = y.Map(worst->level);
    // The label runs towards the middle of the plot, so that it is not cut off at the nearer side.
    const bool right = wx < (kLeft + kRight) / 2;
    svg.Text(wx + (right ? 8 : -8), wy - 8,
             "worst margin " + NumberText(worstMargin, 2) + " dB at " +
                 NumberText(worst->frequency, 2) + " Hz",
             "note", right ? SvgWriter::Anchor::Start : SvgWriter::Anchor::End);
  }
  svg.Rect(kLeft, kTop, kRight - kLeft, kBottom - kTop, "border");
  return svg.Finish();
}

std::string FigureText(const ReportCheck& c) {
  if (!c.measured) return "none" + (c.reason.empty() ? std::string() : " (" + c.reason + ")");
  return FormatFixedText(c.value, 0, 2) + (c.unit.empty() ? "" : " " + c.unit);
}

std::string ChecksTable(const ReportStep& step) {
  std::vector<const ReportCheck*> rows;
  for (const ReportCheck& c : step.checks) rows.push_back(&c);
  // Reorders pointers, so the step's own checks keep their order for the pictures. Pass, fail,
  // pass, fail is listed as 2, 4, 1, 3; in a step that was not reached nothing moves.
  std::stable_partition(rows.begin(), rows.end(),
                        [&](const ReportCheck* c) { return step.reached && !c->pass; });
  std::string html =
      "<table><tr><th>Check</th><th>Measured</th><th>Limits</th><th>Margin</th><th>Verdict</th></tr>\n";
  for (const ReportCheck* c : rows) {
    // `pass` is false by default, so without this branch the checks of a step that never ran would
    // be listed as failures.
    if (!step.reached) {
      html += "<tr class=\"notrun\"><td>" + HtmlText(c->check) + "</td><td></td><td>" +
              HtmlText(c->limits) + "</td><td></td><td>not run</td></tr>\n";
      continue;
    }
    double margin = 0;
    const std::string marginText =
        CheckMargin(*c, margin) ? NumberText(margin, 2) + (c->unit.empty() ? "" : " " + c->unit) : "";
    const char* verdict = c->pass ? "PASS" : "FAIL";
    html += std::string("<tr") + (c->pass ? "" : " class=\"fail\"") + "><td>" + HtmlText(c->check) +
            "</td><td class=\"num\">" + HtmlText(FigureText(*c)) + "</td><td>" +
            HtmlText(c->limits) + "</td><td class=\"num\">" + HtmlText(marginText) +
            "</td><td class=\"verdict-" + verdict + "\">" + verdict + "</td></tr>\n";
  }
  return html + "</table>\n";
}

}  // namespace

bool CheckMargin(const ReportCheck& check, double& margin) {
  if (!check.measured || (!check.hasLow && !check.hasHigh)) return false;
  // Starts above any real distance so that the nearer limit wins: 3.2 within 1 to 3 gives min(2.2,
  // -0.2) = -0.2. A figure exactly on a limit gives 0. When the function returns false, `margin`
  // is left as it was.
  margin = 1e300;
  if (check.hasLow) margin = std::min(margin, check.value - check.low);
  if (check.hasHigh) margin = std::min(margin, check.high - check.value);
  return true;
}

std::string UnitReportHtml(const UnitReportInput& input) {
  std::string html = ReportPageStart(input.verdict + " " + input.unit + " " + input.plan);
  html += VerdictBanner(input.verdict, "Unit " + input.unit + "  \xC2\xB7  " + input.plan);
  html += "<table>\n<tr><th>Plan</th><td>" + HtmlText(input.plan) + "</td></tr>\n<tr><th>Unit</th><td>" +
          HtmlText(input.unit) + "</td></tr>\n<tr><th>Time (UTC)</th><td>" + HtmlText(input.time) +
          "</td></tr>\n";
  for (const auto& [label, value] : input.trace) {
    html += "<tr><th>" + HtmlText(label) + "</th><td>" + HtmlText(value) + "</td></tr>\n";
  }
  html += "</table>\n";
  for (const ReportStep& step : input.steps) {
    html += "<div class=\"step\"><h2>" + HtmlText(step.name) +
            (step.reached ? "" : " <span class=\"small\">(not run)</span>") + "</h2>\n";
    html += ChecksTable(step);
    // SpectrumPicture divides by the bin width and takes its top frequency from the number of
    // levels, so both must be checked before it is called.
    if (step.reached && step.kind == ReportStep::Kind::Recording && !step.levels.empty() &&
        step.binWidth > 0) {
      html += SpectrumPicture(step, false);
      const bool levelsAtFrequencies =
          std::any_of(step.checks.begin(), step.checks.end(),
                      [](const ReportCheck& c) { return c.place == ReportCheck::Place::LevelAt; });
      if (levelsAtFrequencies) html += SpectrumPicture(step, true);
    }
    for (const ReportSweepCurve& sweep : step.sweeps) {
      if (step.reached && step.kind == ReportStep::Kind::Sweep && !sweep.points.empty()) {
        html += SweepPicture(step.name, sweep);
      }
    }
    html += "</div>\n";
  }
  return html + ReportPageEnd();
}
