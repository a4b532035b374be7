// The reports' pieces: text made inert for HTML, numbers the same on every
// build, safe report file names that never take another file's place, the
// spectrum trace, and the pages' safety (no script, no outside resource, a
// hostile serial or step name shown as text).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>

#include "core/Sha256.h"
#include "plan/PlanResults.h"
#include "plan/PlanStatistics.h"
#include "plan/TestPlan.h"
#include "report/Html.h"
#include "report/PlanLotReport.h"
#include "report/PlanUnitReport.h"
#include "report/LotReport.h"
#include "report/ReportFiles.h"
#include "report/Svg.h"
#include "report/UnitReport.h"
#include "testing/FileText.h"
#include "testing/ScratchDirectory.h"

namespace {

TEST(ReportText, OutsideTextIsInert) {
  struct Case {
    std::string text, html;
  };
  const Case cases[] = {
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"\"><svg onload=alert(1)>", "&quot;&gt;&lt;svg onload=alert(1)&gt;"},
      {"a&b 'c'", "a&amp;b &#39;c&#39;"},
      {"Pr\xC3\xBC" "fpl\xC3\xA4ne", "Pr\xC3\xBC" "fpl\xC3\xA4ne"},  // UTF-8 kept
      {std::string("a\0b\x1b", 4), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},  // controls replaced
      {"\xC0\xAF\xFF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},      // not UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(HtmlText(c.text), c.html) << c.text;
}

TEST(ReportText, NumbersAreTrimmedFixedPoint) {
  EXPECT_EQ(NumberText(12.0, 1), "12");
  EXPECT_EQ(NumberText(12.25, 1), "12.3");  // halves away from zero
  EXPECT_EQ(NumberText(-0.04, 1), "0");
  EXPECT_EQ(NumberText(-2.5, 2), "-2.5");
  EXPECT_EQ(NumberText(1000, 0), "1000");
}

TEST(ReportFiles, NamesAreSafeOnBothSystems) {
  struct Case {
    const char* unit;
    const char* name;
  };
  const Case cases[] = {
      {"SN-7", "SN-7_2026-12-18T08-30-00Z_FAIL.html"},
      {"a/b\\c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i_2026-12-18T08-30-00Z_FAIL.html"},
      {"x\ty", "x_y_2026-12-18T08-30-00Z_FAIL.html"},
      {"CON.1", "_CON.1_2026-12-18T08-30-00Z_FAIL.html"},
      {"lpt3.x", "_lpt3.x_2026-12-18T08-30-00Z_FAIL.html"},
      {"NUL", "NUL_2026-12-18T08-30-00Z_FAIL.html"},  // "NUL_..." names no device
      {"COM10", "COM10_2026-12-18T08-30-00Z_FAIL.html"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReportFileName(c.unit, "2026-12-18T08:30:00Z", "FAIL"), c.name) << c.unit;
  }
  // A name that would end in a dot or a blank before ".html".
  EXPECT_EQ(ReportFileName("SN", "t", "x. "), "SN_t_x__.html");
  // A lot report goes beside its log, named after it.
  struct Place {
    const char* log;
    const char* folder;
    const char* name;
  };
  const Place places[] = {
      {"logs/line 3.csv", "logs/", "line 3_lot.html"},
      {"line.3/results", "line.3/", "results_lot.html"},
      {"a.b.csv", "", "a.b_lot.html"},
      {"/.csv", "/", ".csv_lot.html"},
      {"logs/CON.csv", "logs/", "CON_lot.html"},
      {"logs/x:y|z.csv", "logs/", "x-y_z_lot.html"},
  };
  for (const Place& p : places) {
    std::string folder, name;
    LotReportPlace(p.log, folder, name);
    EXPECT_EQ(folder, p.folder) << p.log;
    EXPECT_EQ(name, p.name) << p.log;
  }
}

TEST(ReportFiles, AReportNeverTakesAnotherFilesPlace) {
  ScratchDirectory folder("reports");
  ASSERT_FALSE(folder.path.empty());
  const std::string dir = folder.path.string();
  ASSERT_TRUE(WriteFile(folder.path / "u.html", "keep"));
  std::string path, reason;
  ASSERT_TRUE(WriteNewReport(dir, "u.html", "one", path, reason)) << reason;
  EXPECT_EQ(path, dir + "/u-2.html");
  ASSERT_TRUE(WriteNewReport(dir, "u.html", "two", path, reason)) << reason;
  EXPECT_EQ(path, dir + "/u-3.html");
  EXPECT_EQ(ReadFile(folder.path / "u.html"), "keep");
  EXPECT_EQ(ReadFile(folder.path / "u-2.html"), "one");
  EXPECT_FALSE(WriteNewReport(dir + "/missing", "u.html", "x", path, reason));
  EXPECT_NE(reason.find("cannot create"), std::string::npos);
}

// Against a direct scan of the bins each pixel covers.
TEST(SpectrumTrace, EachPixelHoldsTheRangeOfItsBins) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> level(0, 100);
  std::vector<double> levels(4097);
  for (double& v : levels) v = level(random);
  for (int pixels : {100, 576, 5000}) {
    std::vector<double> edges;
    for (int p = 0; p <= pixels; ++p) edges.push_back(4097.0 * p / pixels - 0.5);
    const std::vector<TraceColumn> columns = SpectrumTrace(levels.data(), 4097, edges);
    ASSERT_EQ(columns.size(), static_cast<size_t>(pixels));
    double seenMax = 0;
    for (const TraceColumn& c : columns) {
      const int begin = std::max(0, static_cast<int>(std::floor(edges[c.pixel] + 0.5)));
      const int end = std::min(4097, std::max(begin + 1, static_cast<int>(std::floor(edges[c.pixel + 1] + 0.5))));
      EXPECT_EQ(c.low, *std::min_element(levels.begin() + begin, levels.begin() + end));
      EXPECT_EQ(c.high, *std::max_element(levels.begin() + begin, levels.begin() + end));
      seenMax = std::max(seenMax, c.high);
    }
    EXPECT_EQ(seenMax, *std::max_element(levels.begin(), levels.end())) << pixels;
  }
}

UnitReportInput HostileFailingUnit() {
  UnitReportInput input;
  input.plan = "End-of-line check";
  input.unit = "<script>alert(1)</script>";
  input.time = "2026-12-18T08:30:00.123Z";
  input.verdict = "FAIL";
  input.trace = {{"Station", "B3"}, {"Module", "Simulated <module>"}};
  ReportStep rec;
  rec.name = "\"><svg onload=alert(1)>";
  rec.binWidth = 24000.0 / 8192;
  rec.levels.assign(4097, 20.0);
  rec.levels[341] = 90;
  ReportCheck tone;
  tone.check = "tone level at 1000 Hz";
  tone.limits = "80 to 100 dB SPL";
  tone.unit = "dB SPL";
  tone.measured = true;
  tone.value = 90;
  tone.pass = true;
  tone.hasLow = tone.hasHigh = true;
  tone.low = 80;
  tone.high = 100;
  tone.place = ReportCheck::Place::LevelAt;
  tone.frequency = 1000;
  rec.checks.push_back(tone);
  ReportStep sweep;
  sweep.name = "Response";
  sweep.kind = ReportStep::Kind::Sweep;
  ReportSweepCurve curve;
  curve.check = "response";
  curve.relative = true;
  for (double f : {250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0}) {
    ReportSweepPoint p;
    p.frequency = f;
    p.level = f == 4000 ? -4.5 : 0.2;
    p.judged = p.hasLow = p.hasHigh = true;
    p.low = -3;
    p.high = 3;
    curve.points.push_back(p);
  }
  sweep.sweeps.push_back(curve);
  ReportCheck response;
  response.check = "response";
  response.limits = "within 3 dB of 1000 Hz";
  response.unit = "dB";
  response.measured = true;
  response.value = -4.5;
  sweep.checks.push_back(response);
  input.steps = {rec, sweep};
  return input;
}

TEST(UnitReport, HostileTextShowsAsTextAndNothingLoads) {
  const std::string html = UnitReportHtml(HostileFailingUnit());
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("<svg onload"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(html.find("&quot;&gt;&lt;svg onload=alert(1)&gt;"), std::string::npos);
  EXPECT_NE(html.find("Content-Security-Policy"), std::string::npos);
  EXPECT_NE(html.find("default-src 'none'"), std::string::npos);
  for (const char* outside : {"http:", "https:", "src=", "href=", "url("}) {
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  }
  EXPECT_NE(html.find("class=\"banner banner-FAIL\""), std::string::npos);
  // The failed response first in its table, its worst point labelled.
  EXPECT_NE(html.find("worst margin -1.5 dB at 4000 Hz"), std::string::npos);
}

// A sweep judged by a response mask and a level mask draws one picture for
// each, named above it: the curve relative to 1000 Hz inside the response
// mask, the same curve in dB SPL above the level mask. The limits at a
// frequency between mask points are interpolated in dB over log frequency:
// at 1000 Hz, halfway from 250 to 4000 Hz on that scale, the response mask's
// +-1 and +-1.5 dB give +-1.25 dB; 1000 Hz lies log(4)/log(40) = 0.3758 of
// the way from 250 to 10000 Hz, so the level mask's low limit, 87 to 85 dB
// SPL, is 87 - 2 x 0.3758 = 86.248 there.
TEST(UnitReport, EachMaskOfASweepHasAPictureOfItsOwn) {
  TestPlan plan;
  PlanError error;
  ASSERT_TRUE(ParseTestPlan("plan: Masks\n"
                            "step: Mic1 response\n"
                            "  sweep: chn1, mic1, 250 to 10000 Hz, 1/3 octave\n"
                            "  expect response mask of 1000 Hz:\n"
                            "    250 Hz: -1 to 1 dB\n"
                            "    4000 Hz: -1.5 to 1.5 dB\n"
                            "    10000 Hz: -3 to 2 dB\n"
                            "  expect level mask:\n"
                            "    250 Hz: 87 to 93 dB SPL\n"
                            "    10000 Hz: 85 to 93 dB SPL\n",
                            plan, error))
      << error.message;
  ASSERT_EQ(plan.steps.size(), 1u);
  const std::vector<double>& frequencies = plan.steps[0].sweepFrequencies;
  ASSERT_NE(std::find(frequencies.begin(), frequencies.end(), 1000.0), frequencies.end());
  ASSERT_EQ(frequencies.back(), 10000.0);
  // 95 dB SPL flat (above the level mask), 92.5 at 10 kHz (inside both).
  StepCapture capture;
  capture.reached = true;
  for (double f : frequencies) capture.sweep.push_back({f, f == 10000 ? 92.5 : 95.0});
  PlanOutcome outcome;
  outcome.plan = "Masks";
  outcome.unit = "SN-1";
  for (const PlanExpectation& e : plan.steps[0].expectations) {
    PlanCheck c;
    c.step = plan.steps[0].name;
    c.check = e.check;
    c.measured = true;
    c.pass = e.check != "level mask";
    outcome.checks.push_back(c);
  }
  const UnitReportInput input = UnitReportOfRun(plan, outcome, {capture}, "2026-12-18T08:30:00Z", {});
  ASSERT_EQ(input.steps.size(), 1u);
  const std::vector<ReportSweepCurve>& sweeps = input.steps[0].sweeps;
  ASSERT_EQ(sweeps.size(), 2u);
  EXPECT_EQ(sweeps[0].check, "response mask of 1000 Hz");
  EXPECT_EQ(sweeps[1].check, "level mask");
  EXPECT_TRUE(sweeps[0].relative);
  EXPECT_FALSE(sweeps[1].relative);
  for (const ReportSweepCurve& sweep : sweeps) ASSERT_EQ(sweep.points.size(), frequencies.size());
  const size_t at1000 = static_cast<size_t>(
      std::find(frequencies.begin(), frequencies.end(), 1000.0) - frequencies.begin());
  EXPECT_EQ(sweeps[0].points[at1000].level, 0);
  EXPECT_NEAR(sweeps[0].points[at1000].low, -1.25, 1e-9);
  EXPECT_NEAR(sweeps[0].points[at1000].high, 1.25, 1e-9);
  EXPECT_EQ(sweeps[0].points.back().level, -2.5);
  EXPECT_EQ(sweeps[1].points[at1000].level, 95);
  EXPECT_NEAR(sweeps[1].points[at1000].low, 86.248, 1e-3);
  EXPECT_NEAR(sweeps[1].points[at1000].high, 93, 1e-9);

  // Two pictures, each named, each with its own unit and its own points
  // outside: none against the response mask, all but 10 kHz against the
  // level mask.
  const std::string html = UnitReportHtml(input);
  std::vector<std::string> pictures;
  for (size_t at = html.find("<svg"); at != std::string::npos;) {
    const size_t end = html.find("</svg>", at);
    pictures.push_back(html.substr(at, end - at));
    at = html.find("<svg", end);
  }
  ASSERT_EQ(pictures.size(), 2u);
  const auto count = [](const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  };
  EXPECT_NE(pictures[0].find(">response mask of 1000 Hz</text>"), std::string::npos);
  EXPECT_NE(pictures[0].find(">dB</text>"), std::string::npos);
  EXPECT_EQ(count(pictures[0], "class=\"point-out\""), 0u);
  EXPECT_NE(pictures[1].find(">level mask</text>"), std::string::npos);
  EXPECT_NE(pictures[1].find(">dB SPL</text>"), std::string::npos);
  EXPECT_EQ(count(pictures[1], "class=\"point-out\""), frequencies.size() - 1);
}

TEST(UnitReport, TenStepsStayUnder300KB) {
  UnitReportInput input = HostileFailingUnit();
  std::mt19937 random(3);
  std::uniform_real_distribution<double> noise(0, 40);
  for (double& v : input.steps[0].levels) v = noise(random);
  std::vector<ReportStep> steps;
  for (int i = 0; i < 5; ++i) steps.insert(steps.end(), input.steps.begin(), input.steps.end());
  input.steps = steps;
  EXPECT_LT(UnitReportHtml(input).size(), 300u * 1024);
}

TEST(LotReport, HistogramCountsEveryFigureOnce) {
  const std::vector<double> figures = {0, 0.5, 1, 1.5, 2, 9.99, 10, -5, 15};
  const std::vector<int64_t> counts = HistogramCounts(figures, 0, 10, 10);
  const std::vector<int64_t> expected = {3, 2, 1, 0, 0, 0, 0, 0, 0, 3};  // outside: the end bins
  EXPECT_EQ(counts, expected);
}

// The pages of a given run and of a given log are the same bytes on every
// build (Linux, Windows x64 and x86): the digests below were made on Linux,
// and this test runs in every preset. Figures come from a generator of our
// own, axes from our own logarithm.
TEST(Reports, ThePagesAreTheSameBytesOnEveryBuild) {
  UnitReportInput unit = HostileFailingUnit();
  uint64_t state = 12345;
  for (double& level : unit.steps[0].levels) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    level = static_cast<double>(state >> 11) * 0x1.0p-53 * 40;
  }
  unit.steps[0].checks[0].place = ReportCheck::Place::LevelAt;
  std::string log = "time,unit,plan,step,check,measured,low,high,verdict\n";
  for (int i = 0; i < 200; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    const int hundredths = 100 + static_cast<int>((state >> 33) % 400);
    const std::string time = "2026-12-18T08:" + std::to_string(10 + i / 60) + ":" +
                             std::to_string(10 + i % 50) + "Z";
    const std::string serial = "SN-" + std::to_string(i);
    const std::string verdict = hundredths > 450 ? "FAIL" : "PASS";
    log += time + "," + serial + ",Lot,Mic1,thd," + std::to_string(hundredths / 100) + "." +
           std::to_string(hundredths % 100 / 10) + std::to_string(hundredths % 10) + ",,4.5," +
           verdict + "\n";
    log += time + "," + serial + ",Lot,,verdict,,,," + verdict + "\n";
  }
  SummaryFilter filter;
  filter.keepFigures = true;
  LogSummary summary;
  std::string reason;
  ASSERT_TRUE(SummariseResultsLogTexts({log}, filter, summary, reason)) << reason;
  ASSERT_EQ(summary.plans.size(), 1u);
  EXPECT_EQ(Sha256Hex(UnitReportHtml(unit)), "a0c4267c26ac1950f26caba5e72e96d7d306fcd20f8d58bd70ad907688ed9d8e") << "the unit report's bytes changed";
  EXPECT_EQ(Sha256Hex(LotReportHtml(LotReportOfSummary(summary))),
            "406e5544e2124d3fee34d2563f75f6b99d276d9ebc73a850426c8230a2d3f2d9")
      << "the lot report's bytes changed";
}

}  // namespace
