// Statistics over a results log: yields, means, deviations and Cpk against
// values worked out by hand for small logs; how rows are read (quoting, line
// ends); what is never counted (torn, malformed rows, runs without their
// verdict row) and how it is reported; files that are no log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "plan/PlanResults.h"
#include "plan/PlanStatistics.h"
#include "tests/CommaLocale.h"
#include "testing/FileText.h"
#include "testing/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;

const std::string kHeader = "time,unit,plan,step,check,measured,low,high,verdict\n";

class Statistics : public ::testing::Test {
 protected:
  // Summarises `text` written to a file; the reading must succeed.
  LogSummary Summarise(const std::string& text) {
    const fs::path path = scratch_.path / "log.csv";
    WriteFile(path, text);
    LogSummary summary;
    std::string reason;
    EXPECT_TRUE(SummariseResultsLog(path.string(), summary, reason)) << reason;
    return summary;
  }

  ScratchDirectory scratch_{"statistics"};
};

// The lines after the log's path (which may wrap).
std::vector<std::string> AfterPath(std::vector<std::string> lines) {
  while (!lines.empty() && lines.front().rfind("  rows", 0) != 0) lines.erase(lines.begin());
  return lines;
}

const PlanSummary* FindPlan(const LogSummary& summary, const std::string& name) {
  for (const PlanSummary& plan : summary.plans) {
    if (plan.plan == name) return &plan;
  }
  return nullptr;
}

// Two plans in one log, their runs interleaved. End-of-line, worked by hand:
//   SN-1 PASS; SN-2 FAIL then PASS on retest; SN-3 ABORTED then FAIL;
//   SN-4 FAIL with no figures. Units 4, runs 6, 1 aborted.
//   First runs: PASS, FAIL, ABORTED, FAIL -> 1 of 4 = 25.0 %.
//   Last runs:  PASS, PASS, FAIL, FAIL    -> 2 of 4 = 50.0 %.
//   peak level (80 to 100): 90 79 85 95 92 and one none: runs 6, figures 5,
//     failures 2; mean 441/5 = 88.2; squares of the differences
//     3.24 + 84.64 + 10.24 + 46.24 + 14.44 = 158.8, sd = sqrt(158.8 / 4) =
//     sqrt(39.7) = 6.300794; Cpk = min(11.8, 8.2) / (3 x 6.300794) = 0.433808.
//   thd (at most 5): 1 2 3 6 and one none: runs 5, figures 4, failures 2;
//     mean 3, sd = sqrt((4 + 1 + 0 + 9) / 3) = 2.160247; one limit: no Cpk.
// Mic2 check: SN-1 PASS; a run without a serial number FAIL (a unit of its
//   own); SN-6's runs out of time order: its 10:00:05 run (PASS) comes first
//   in the file, its 10:00:01 run (FAIL) second. One log is one station, whose
//   rows are in the order it ran them (its clock went back), so its first run
//   passed and its last failed. Units 3: first 2 of 3 = 66.7 %, final 1 of 3
//   = 33.3 %.
//   level (40 to 60): 50 40 60 45 -> mean 48.75; squares 1.5625 + 76.5625 +
//   126.5625 + 14.0625 = 218.75, sd = sqrt(218.75 / 3) = 8.539126;
//   Cpk = min(11.25, 8.75) / (3 x 8.539126) = 0.341565.
const std::string kTwoPlans =
    kHeader +
    "2026-12-17T09:00:00Z,SN-1,End-of-line,Mic1,peak level,90.00,80,100,PASS\n"
    "2026-12-17T09:00:00Z,SN-1,End-of-line,Mic1,thd,1.00,,5,PASS\n"
    "2026-12-17T09:00:00Z,SN-1,End-of-line,,verdict,,,,PASS\n"
    "2026-12-17T09:01:00Z,SN-1,Mic2 check,Mic2,level,50.00,40,60,PASS\n"
    "2026-12-17T09:01:00Z,SN-1,Mic2 check,,verdict,,,,PASS\n"
    "2026-12-17T09:02:00Z,SN-2,End-of-line,Mic1,peak level,79.00,80,100,FAIL\n"
    "2026-12-17T09:02:00Z,SN-2,End-of-line,Mic1,thd,2.00,,5,PASS\n"
    "2026-12-17T09:02:00Z,SN-2,End-of-line,,verdict,,,,FAIL\n"
    "2026-12-17T09:03:00Z,SN-3,End-of-line,Mic1,peak level,95.00,80,100,PASS\n"
    "2026-12-17T09:03:00Z,SN-3,End-of-line,,verdict,,,,ABORTED\n"
    "2026-12-17T09:04:00Z,,Mic2 check,Mic2,level,40.00,40,60,PASS\n"
    "2026-12-17T09:04:00Z,,Mic2 check,,verdict,,,,FAIL\n"
    "2026-12-17T09:05:00Z,SN-2,End-of-line,Mic1,peak level,85.00,80,100,PASS\n"
    "2026-12-17T09:05:00Z,SN-2,End-of-line,Mic1,thd,3.00,,5,PASS\n"
    "2026-12-17T09:05:00Z,SN-2,End-of-line,,verdict,,,,PASS\n"
    "2026-12-17T09:06:00Z,SN-3,End-of-line,Mic1,peak level,92.00,80,100,PASS\n"
    "2026-12-17T09:06:00Z,SN-3,End-of-line,Mic1,thd,6.00,,5,FAIL\n"
    "2026-12-17T09:06:00Z,SN-3,End-of-line,,verdict,,,,FAIL\n"
    "2026-12-17T09:07:00Z,SN-4,End-of-line,Mic1,peak level,,80,100,FAIL\n"
    "2026-12-17T09:07:00Z,SN-4,End-of-line,Mic1,thd,,,5,FAIL\n"
    "2026-12-17T09:07:00Z,SN-4,End-of-line,,verdict,,,,FAIL\n"
    "2026-12-17T10:00:05Z,SN-6,Mic2 check,Mic2,level,60.00,40,60,PASS\n"
    "2026-12-17T10:00:05Z,SN-6,Mic2 check,,verdict,,,,PASS\n"
    "2026-12-17T10:00:01Z,SN-6,Mic2 check,Mic2,level,45.00,40,60,FAIL\n"
    "2026-12-17T10:00:01Z,SN-6,Mic2 check,,verdict,,,,FAIL\n";

TEST_F(Statistics, YieldsAndFiguresOfTwoPlansMatchTheHandWorkedValues) {
  const LogSummary summary = Summarise(kTwoPlans);
  EXPECT_EQ(summary.rows, 25);
  EXPECT_EQ(summary.rowsNotCounted, 0);
  EXPECT_TRUE(summary.problems.empty());
  ASSERT_EQ(summary.plans.size(), 2u);
  EXPECT_EQ(summary.plans[0].plan, "End-of-line");  // in the order they first appear

  const PlanSummary& eol = *FindPlan(summary, "End-of-line");
  EXPECT_EQ(eol.units, 4);
  EXPECT_EQ(eol.runs, 6);
  EXPECT_EQ(eol.aborted, 1);
  EXPECT_EQ(eol.firstPassed, 1);
  EXPECT_EQ(eol.finalPassed, 2);
  ASSERT_EQ(eol.checks.size(), 2u);
  const CheckSummary& peak = eol.checks[0];
  EXPECT_EQ(peak.step, "Mic1");
  EXPECT_EQ(peak.check, "peak level");
  EXPECT_EQ(peak.runs, 6);
  EXPECT_EQ(peak.figures, 5);
  EXPECT_EQ(peak.failures, 2);
  EXPECT_NEAR(peak.mean, 88.2, 1e-12);
  EXPECT_NEAR(peak.deviation, 6.300794, 1e-6);
  EXPECT_EQ(peak.minimum, 79);
  EXPECT_EQ(peak.maximum, 95);
  EXPECT_TRUE(peak.hasCpk);
  EXPECT_NEAR(peak.cpk, 0.433808, 1e-6);
  const CheckSummary& thd = eol.checks[1];
  EXPECT_EQ(thd.runs, 5);
  EXPECT_EQ(thd.figures, 4);
  EXPECT_EQ(thd.failures, 2);
  EXPECT_NEAR(thd.mean, 3, 1e-12);
  EXPECT_NEAR(thd.deviation, 2.160247, 1e-6);
  EXPECT_FALSE(thd.hasLow);
  EXPECT_FALSE(thd.hasCpk);

  const PlanSummary& mic2 = *FindPlan(summary, "Mic2 check");
  EXPECT_EQ(mic2.units, 3);
  EXPECT_EQ(mic2.runs, 4);
  EXPECT_EQ(mic2.aborted, 0);
  EXPECT_EQ(mic2.firstPassed, 2);
  EXPECT_EQ(mic2.finalPassed, 1);
  ASSERT_EQ(mic2.checks.size(), 1u);
  EXPECT_NEAR(mic2.checks[0].mean, 48.75, 1e-12);
  EXPECT_NEAR(mic2.checks[0].deviation, 8.539126, 1e-6);
  EXPECT_NEAR(mic2.checks[0].cpk, 0.341565, 1e-6);
}

// Figures a log may hold however absurd: the largest doubles of both signs
// give the mean between them, not an overflow; their spread is beyond a
// double.
TEST_F(Statistics, FiguresNearTheLargestDoubleKeepAFiniteMean) {
  const LogSummary summary = Summarise(
      kHeader +
      "2026-12-17T09:00:00Z,SN-1,P,S,level,1e308,,,PASS\n"
      "2026-12-17T09:00:00Z,SN-1,P,,verdict,,,,PASS\n"
      "2026-12-17T09:01:00Z,SN-2,P,S,level,-1e308,,,PASS\n"
      "2026-12-17T09:01:00Z,SN-2,P,,verdict,,,,PASS\n"
      "2026-12-17T09:02:00Z,SN-3,P,S,level,1e308,,,PASS\n"
      "2026-12-17T09:02:00Z,SN-3,P,,verdict,,,,PASS\n");
  ASSERT_EQ(summary.plans.size(), 1u);
  ASSERT_EQ(summary.plans[0].checks.size(), 1u);
  const CheckSummary& level = summary.plans[0].checks[0];
  EXPECT_EQ(level.figures, 3);
  EXPECT_NEAR(level.mean, 1e308 / 3, 1e293);
  EXPECT_EQ(level.minimum, -1e308);
  EXPECT_EQ(level.maximum, 1e308);
  EXPECT_TRUE(level.hasDeviation);
  EXPECT_FALSE(std::isnan(level.deviation));
  EXPECT_FALSE(SummaryTextLines(summary).empty());
}

TEST(YieldText, OneDecimalWithExactHalvesUp) {
  struct Case {
    int64_t passed, units;
    const char* text;
  } cases[] = {
      {0, 0, "-"},   {0, 5, "0.0"},    {1, 1, "100.0"}, {1, 4, "25.0"},
      {1, 3, "33.3"}, {2, 3, "66.7"},  {1, 8, "12.5"},  {1, 16, "6.3"},   // 6.25
      {1, 400, "0.3"},                                                   // 0.25
      {199, 200, "99.5"}, {1999, 2000, "100.0"},                          // 99.95
      {1, 2001, "0.0"},                                                  // 0.04998
  };
  for (const Case& c : cases) {
    EXPECT_EQ(YieldText(c.passed, c.units), c.text) << c.passed << " of " << c.units;
  }
}

// The text as the window lists it and KesvoPlan prints it, in a locale that
// writes decimal commas: the figures of a small plan, worked by hand
// (1, 2, 3 within 0 to 5: mean 2, sd 1, Cp 5 / 6 = 0.83, Cpk min(3, 2) / 3
// = 0.67).
TEST_F(Statistics, TextLinesShowTheFiguresAlignedWhateverTheLocale) {
  const std::string log =
      kHeader +
      "T1,A,P,S,x,1.00,0,5,PASS\nT1,A,P,,verdict,,,,PASS\n"
      "T2,B,P,S,x,2.00,0,5,PASS\nT2,B,P,,verdict,,,,FAIL\n"
      "T3,B,P,S,x,3.00,0,5,PASS\nT3,B,P,,verdict,,,,PASS\n";
  CommaLocale locale;
  ASSERT_TRUE(locale.Active()) << CommaLocale::Missing();
  const LogSummary summary = Summarise(log);
  const std::vector<std::string> lines = AfterPath(SummaryTextLines(summary));
  const std::vector<std::string> expected = {
      "  rows                     6",
      "  runs                     3",
      "  plans                    1",
      "",
      "Plan: P",
      "  units                    2",
      "  runs                     3",
      "  aborted runs             0",
      "  first-pass yield      50.0 %  (1 of 2)",
      "  final yield          100.0 %  (2 of 2)",
      "  S",
      "    x: 0 to 5",
      "      runs             3   failures         0",
      "      mean         2.000   sd           1.000",
      "      min           1.00   max           3.00",
      "      measured         3",
      "      Cp            0.83   Cpk           0.67",
  };
  EXPECT_EQ(lines, expected);
}

TEST_F(Statistics, CsvHasARowPerPlanAndPerCheck) {
  const std::string log =
      kHeader +
      "T1,A,\"P, \"\"two\"\"\",S,x,1.00,0,5,PASS\nT1,A,\"P, \"\"two\"\"\",S,y,,,7,FAIL\n"
      "T1,A,\"P, \"\"two\"\"\",,verdict,,,,FAIL\n"
      "T2,B,\"P, \"\"two\"\"\",S,x,3.00,0,5,PASS\nT2,B,\"P, \"\"two\"\"\",S,y,8.00,,7,FAIL\n"
      "T2,B,\"P, \"\"two\"\"\",,verdict,,,,ABORTED\n";
  // x: 1, 3 within 0 to 5: mean 2, sd sqrt(2), Cp 5 / (6 sqrt(2)) =
  // 0.589256..., Cpk 2 / (3 sqrt(2)) (left to its shortest text, so not
  // compared here); y: one figure, no sd. The plan's hash is empty (rows of
  // the nine columns).
  const std::string csv = SummaryCsv(Summarise(log));
  const std::string head = std::string(kSummaryCsvHeader) + "\n" +
                           "\"P, \"\"two\"\"\",,,,,,2,2,1,0.0,0.0,,,,,,,,\n";
  EXPECT_EQ(csv.substr(0, head.size()), head);
  EXPECT_NE(csv.find("\n\"P, \"\"two\"\"\",,S,x,0,5,,2,,,,2,0,2,1.4142135623730951,1,3,0.58925565098878"),
            std::string::npos)
      << csv;
  EXPECT_NE(csv.find("\n\"P, \"\"two\"\"\",,S,y,,7,,2,,,,1,2,8,,8,8,,\n"), std::string::npos) << csv;
}

// Quoted fields with commas, quotes and line breaks, and CR LF line ends,
// read as the rows' writer means them.
TEST_F(Statistics, QuotedFieldsAndCrLfLineEnds) {
  const std::string log =
      "time,unit,plan,step,check,measured,low,high,verdict\r\n"
      "T1,\"SN,1\",\"Plan \"\"A\"\"\",\"two\nlines\",\"level, left\",5.00,,,PASS\r\n"
      "T1,\"SN,1\",\"Plan \"\"A\"\"\",,verdict,,,,PASS\r\n"
      "T2,SN-2,\"Plan \"\"A\"\"\",\"two\nlines\",\"level, left\",7.00,,,FAIL\r\n"
      "T2,SN-2,\"Plan \"\"A\"\"\",,\"verdict\",,,,\"FAIL\"\r\n"
      "\r\n";
  const LogSummary summary = Summarise(log);
  EXPECT_EQ(summary.rowsNotCounted, 0) << ::testing::PrintToString(summary.problems);
  ASSERT_EQ(summary.plans.size(), 1u);
  const PlanSummary& plan = summary.plans[0];
  EXPECT_EQ(plan.plan, "Plan \"A\"");
  EXPECT_EQ(plan.units, 2);
  EXPECT_EQ(plan.firstPassed, 1);
  ASSERT_EQ(plan.checks.size(), 1u);
  EXPECT_EQ(plan.checks[0].step, "two\nlines");
  EXPECT_EQ(plan.checks[0].check, "level, left");
  EXPECT_EQ(plan.checks[0].mean, 6);
  EXPECT_FALSE(plan.checks[0].hasCpk);
  // The line break inside a name is shown escaped, not as a line of its own.
  bool shown = false;
  for (const std::string& line : SummaryTextLines(summary)) shown |= line == "  two\\x0Alines";
  EXPECT_TRUE(shown);
}

// A CR inside a name is quoted in the CSV (what --summary --csv prints), so
// a spreadsheet reads it as part of the field, not as the row's end.
TEST_F(Statistics, ACarriageReturnInANameIsQuotedInTheCsv) {
  const LogSummary summary = Summarise(kHeader + "T1,SN-1,P,\"cr\rinside\",x,1.00,,,PASS\n"
                                       "T1,SN-1,P,,verdict,,,,PASS\n");
  ASSERT_EQ(summary.plans.size(), 1u);
  ASSERT_EQ(summary.plans[0].checks.size(), 1u);
  EXPECT_EQ(summary.plans[0].checks[0].step, "cr\rinside");
  const std::string csv = SummaryCsv(summary);
  EXPECT_NE(csv.find("\nP,,\"cr\rinside\",x,"), std::string::npos) << csv;
}

// Names from the log show what is in them: a control character as \xNN, an
// invisible character as \u{...}, a byte that is no UTF-8 as \xNN.
TEST_F(Statistics, NamesAreShownEscaped) {
  const LogSummary summary =
      Summarise(kHeader + "T1,SN-1,P,tab\there,zero\xE2\x80\x8Bwidth,1.00,,,PASS\n"
                          "T1,SN-1,P,,verdict,,,,PASS\nT2,SN-2,Q\xFF,S,x,1.00,,,PASS\n"
                          "T2,SN-2,Q\xFF,,verdict,,,,PASS\n");
  std::string all;
  for (const std::string& line : SummaryTextLines(summary)) all += line + "\n";
  EXPECT_NE(all.find("\n  tab\\x09here\n"), std::string::npos) << all;
  EXPECT_NE(all.find("\n    zero\\u{200B}width: no limits\n"), std::string::npos) << all;
  EXPECT_NE(all.find("\nPlan: Q\\xFF\n"), std::string::npos) << all;
}

// Two steps of one name in a plan stay two checks: x of the first step
// 1 and 3 (mean 2), of the second 10 and 30 (mean 20).
TEST_F(Statistics, StepsOfOneNameStayApart) {
  const LogSummary summary = Summarise(
      kHeader +
      "T1,A,P,S,x,1.00,0,50,PASS\nT1,A,P,S,x,10.00,0,50,PASS\nT1,A,P,,verdict,,,,PASS\n"
      "T2,B,P,S,x,3.00,0,50,PASS\nT2,B,P,S,x,30.00,0,50,PASS\nT2,B,P,,verdict,,,,PASS\n");
  ASSERT_EQ(summary.plans.size(), 1u);
  const std::vector<CheckSummary>& checks = summary.plans[0].checks;
  ASSERT_EQ(checks.size(), 2u);
  EXPECT_EQ(checks[0].step, "S");
  EXPECT_EQ(checks[0].runs, 2);
  EXPECT_EQ(checks[0].mean, 2);
  EXPECT_EQ(checks[1].step, "S (2)");
  EXPECT_EQ(checks[1].runs, 2);
  EXPECT_EQ(checks[1].mean, 20);
}

// A log of many reading chunks, mostly quoted fields and CR LF line ends, so
// that chunk boundaries fall inside quotes, after a closing quote and
// between CR and LF: 20000 units, the even ones passing with 1.00, the odd
// ones failing with 3.00 (mean 2, first-pass yield 50.0 %).
TEST_F(Statistics, RowsAcrossReadingChunksAreReadWhole) {
  std::string log = "time,unit,plan,step,check,measured,low,high,verdict\r\n";
  constexpr int kUnits = 20000;
  for (int i = 0; i < kUnits; ++i) {
    const std::string key = "\"T" + std::to_string(i) + "\",\"SN, " + std::to_string(i) +
                            "\",\"Plan \"\"Q\"\"\",";
    const bool pass = i % 2 == 0;
    log += key + "\"step " + std::string(i % 7, 'x') + "\",\"a, b\"," +
           (pass ? "1.00" : "3.00") + ",0,\"2\"," + (pass ? "PASS" : "FAIL") + "\r\n";
    log += key + ",verdict,,,,\"" + (pass ? "PASS" : "FAIL") + "\"\r\n";
  }
  ASSERT_GT(log.size(), 1000000u);
  const LogSummary summary = Summarise(log);
  EXPECT_EQ(summary.rowsNotCounted, 0) << ::testing::PrintToString(summary.problems);
  ASSERT_EQ(summary.plans.size(), 1u);
  const PlanSummary& plan = summary.plans[0];
  EXPECT_EQ(plan.plan, "Plan \"Q\"");
  EXPECT_EQ(plan.units, kUnits);
  EXPECT_EQ(plan.firstPassed, kUnits / 2);
  int64_t runs = 0, failures = 0;
  double sum = 0;
  for (const CheckSummary& c : plan.checks) {
    EXPECT_EQ(c.check, "a, b");
    runs += c.runs;
    failures += c.failures;
    sum += c.mean * static_cast<double>(c.figures);
  }
  EXPECT_EQ(plan.checks.size(), 7u);  // the seven step names
  EXPECT_EQ(runs, kUnits);
  EXPECT_EQ(failures, kUnits / 2);
  EXPECT_NEAR(sum / kUnits, 2, 1e-9);
}

// What cannot be trusted is reported with its line and left out of every
// figure; the whole runs around it still count.
TEST_F(Statistics, TornMalformedAndUnfinishedRowsAreReportedNotCounted) {
  const std::string good = "T0,SN-0,P,S,x,2.00,0,5,PASS\nT0,SN-0,P,,verdict,,,,PASS\n";
  struct Case {
    const char* name;
    std::string tail;  // after the header and one good run (lines 2 and 3)
    int64_t notCounted, malformed, withoutVerdict;
    bool torn;
    const char* problem;  // the first problem listed
  } cases[] = {
      {"torn inside a check row", "T1,SN-1,P,S,x,9.00,0,5,PASS\nT1,SN-1,P,S,x,9.0", 2, 0, 1, true,
       "line 5: torn: the file ends inside this row"},
      {"torn verdict row", "T1,SN-1,P,S,x,9.00,0,5,PASS\nT1,SN-1,P,,verdict,,,,PAS", 2, 0, 1, true,
       "line 5: torn: the file ends inside this row"},
      {"torn inside quotes", "T1,SN-1,\"P\nx", 1, 0, 0, true,
       "line 4: torn: the file ends inside this row"},
      {"no verdict at the end", "T1,SN-1,P,S,x,9.00,0,5,PASS\n", 1, 0, 1, false,
       "line 4: the run of unit \"SN-1\" at T1 has no verdict row"},
      {"no verdict before another run",
       "T1,SN-1,P,S,x,9.00,0,5,PASS\nT2,SN-2,P,S,x,2.00,0,5,PASS\nT2,SN-2,P,,verdict,,,,PASS\n",
       1, 0, 1, false, "line 4: the run of unit \"SN-1\" at T1 has no verdict row"},
      {"too few fields", "T1,SN-1,P,S,x,9.00,0,5\nT1,SN-1,P,,verdict,,,,PASS\n", 1, 1, 0, false,
       "line 4: 8 fields, not 9"},
      {"too many fields", "T1,SN-1,P,S,x,9.00,0,5,PASS,\nT1,SN-1,P,,verdict,,,,PASS\n", 1, 1, 0,
       false, "line 4: 10 fields, not 9"},
      {"decimal comma", "T1,SN-1,P,S,x,9,5,0,5,PASS\nT1,SN-1,P,,verdict,,,,PASS\n", 1, 1,
       0, false, "line 4: 10 fields, not 9"},
      {"measured text", "T1,SN-1,P,S,x,nine,0,5,PASS\nT1,SN-1,P,,verdict,,,,PASS\n", 1, 1, 0,
       false, "line 4: measured \"nine\" is not a number"},
      {"limit text", "T1,SN-1,P,S,x,9.00,0,inf,PASS\nT1,SN-1,P,,verdict,,,,PASS\n", 1, 1, 0,
       false, "line 4: a limit is not a number"},
      {"check aborted", "T1,SN-1,P,S,x,9.00,0,5,ABORTED\nT1,SN-1,P,,verdict,,,,PASS\n", 1, 1, 0,
       false, "line 4: verdict \"ABORTED\" is not PASS or FAIL"},
      {"unknown verdict", "T1,SN-1,P,S,x,9.00,0,5,PASS\nT1,SN-1,P,,verdict,,,,OK\n", 2, 1, 1,
       false, "line 5: verdict \"OK\" is not PASS, FAIL or ABORTED"},
      {"text after a closing quote", "T1,SN-1,\"P\"x,S,x,9.00,0,5,PASS\nT1,SN-1,P,,verdict,,,,PASS\n",
       1, 1, 0, false, "line 4: broken quoting or an overlong field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LogSummary summary = Summarise(kHeader + good + c.tail);
    EXPECT_EQ(summary.rowsNotCounted, c.notCounted);
    EXPECT_EQ(summary.malformedRows, c.malformed);
    EXPECT_EQ(summary.runsWithoutVerdict, c.withoutVerdict);
    EXPECT_EQ(summary.tornLastRow, c.torn);
    ASSERT_FALSE(summary.problems.empty());
    EXPECT_EQ(summary.problems[0], c.problem);
    // Only whole runs count: SN-0's, and SN-2's where it is whole; a
    // malformed check row leaves its run's verdict counted.
    ASSERT_EQ(summary.plans.size(), 1u);
    const PlanSummary& plan = summary.plans[0];
    for (const CheckSummary& check : plan.checks) {
      EXPECT_EQ(check.maximum, 2) << "a figure of a row not counted was used";
    }
    // The text shows what was left out before any plan.
    const std::vector<std::string> lines = AfterPath(SummaryTextLines(summary));
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[3], "Not counted");
    EXPECT_EQ(lines[4], "  rows" + std::string(22 - std::to_string(c.notCounted).size(), ' ') +
                            std::to_string(c.notCounted));
  }
}

TEST_F(Statistics, AnEmptyOrHeaderOnlyLogHasNoRuns) {
  for (const std::string& log : {std::string(), kHeader, "\xEF\xBB\xBF" + kHeader}) {
    const LogSummary summary = Summarise(log);
    EXPECT_EQ(summary.rows, 0);
    EXPECT_TRUE(summary.plans.empty());
    EXPECT_EQ(summary.rowsNotCounted, 0);
    const std::vector<std::string> lines = AfterPath(SummaryTextLines(summary));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "  runs                     0");
    EXPECT_EQ(SummaryCsv(summary), std::string(kSummaryCsvHeader) + "\n");
  }
}

TEST_F(Statistics, LongNamesWrapAndNoLineIsWiderThanTheList) {
  const std::string longName(3 * kSummaryTextWidth, 'n');
  const std::string words = "a step with a rather long name that goes on and on past the width";
  const LogSummary summary =
      Summarise(kHeader + "T1,SN-1," + longName + "," + words + ",caf\xC3\xA9 " + words +
                ",1.00,,,PASS\nT1,SN-1," + longName + ",,verdict,,,,PASS\n");
  std::string joined;
  for (const std::string& line : SummaryTextLines(summary)) {
    size_t characters = 0;
    for (char ch : line) characters += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    EXPECT_LE(characters, kSummaryTextWidth) << line;
    joined += line;
  }
  // Nothing of a name is lost in the wrapping.
  EXPECT_NE(joined.find(std::string(kSummaryTextWidth - 8, 'n')), std::string::npos);
  EXPECT_NE(joined.find("goes on"), std::string::npos);
}

// ------------------------------------------------ traced logs and stations

const std::string kTracedHeader = std::string(kPlanReportHeader) + "\n";

// One run of plan "P" with one check, level 80 to 100, in the traced form.
std::string TracedRun(const std::string& time, const std::string& unit, const std::string& station,
                      const std::string& sha, const std::string& run, double level) {
  const bool pass = level >= 80 && level <= 100;
  const std::string trace = "," + station + ",Kestrova Test Module 2.00 abc1234,Module 1.0," + sha +
                            ",fedcba9876543210," + run + "\n";
  return time + "," + unit + ",P,S,level," + std::to_string(level).substr(0, 5) + ",80,100," +
         (pass ? "PASS" : "FAIL") + trace + time + "," + unit + ",P,,verdict,,,," +
         (pass ? "PASS" : "FAIL") + trace;
}

const std::string kRevision1 = "1111111111111111", kRevision2 = "2222222222222222";

// Three stations' logs, worked by hand. Revision 1 of plan P:
//   A: SN-1 79 FAIL at 10:00, SN-3 90 PASS at 10:01;
//   B: SN-1 85 PASS at 10:05 (its retest), SN-2 95 PASS at 10:06;
//   C, whose clock was put back an hour between its runs: SN-4 70 FAIL at
//     10:30, then SN-4 88 PASS at 09:31 (its retest, logged after).
//   Units 4. First runs: FAIL (A), PASS, PASS, FAIL (C's first row) -> 2 of 4
//   = 50.0 %; last runs: PASS (B), PASS, PASS, PASS -> 4 of 4 = 100.0 %.
//   (By time alone SN-4's first run would be its PASS and its last its FAIL.)
//   level: 79 90 85 95 70 88, mean 507 / 6 = 84.5; squares 30.25 + 30.25 +
//   0.25 + 110.25 + 210.25 + 12.25 = 393.5, sd = sqrt(393.5 / 5) = 8.871302;
//   Cp = 20 / (6 sd) = 0.375743; Cpk = min(15.5, 4.5) / (3 sd) = 0.169085.
// Revision 2, on C: SN-5 91 PASS at 09:32, a plan of its own.
const std::string kStationA =
    kTracedHeader +
    TracedRun("2026-12-18T10:00:00.000Z", "SN-1", "A", kRevision1, "a1", 79) +
    TracedRun("2026-12-18T10:01:00.000Z", "SN-3", "A", kRevision1, "a2", 90);
const std::string kStationB =
    kTracedHeader +
    TracedRun("2026-12-18T10:05:00.000Z", "SN-1", "B", kRevision1, "b1", 85) +
    TracedRun("2026-12-18T10:06:00.000Z", "SN-2", "B", kRevision1, "b2", 95);
const std::string kStationC =
    kTracedHeader +
    TracedRun("2026-12-18T10:30:00.000Z", "SN-4", "C", kRevision1, "c1", 70) +
    TracedRun("2026-12-18T09:31:00.000Z", "SN-4", "C", kRevision1, "c2", 88) +
    TracedRun("2026-12-18T09:32:00.000Z", "SN-5", "C", kRevision2, "c3", 91);

class Stations : public Statistics {
 protected:
  // The three logs (and `extra` ones) summarised with `filter`.
  LogSummary SummariseStations(const SummaryFilter& filter, std::vector<std::string> extra = {}) {
    std::vector<std::string> paths;
    for (const auto& [name, text] : {std::pair{"a.csv", &kStationA}, std::pair{"b.csv", &kStationB},
                                     std::pair{"c.csv", &kStationC}}) {
      paths.push_back((scratch_.path / name).string());
      WriteFile(paths.back(), *text);
    }
    paths.insert(paths.end(), extra.begin(), extra.end());
    LogSummary summary;
    std::string reason;
    EXPECT_TRUE(SummariseResultsLogs(paths, filter, summary, reason)) << reason;
    return summary;
  }
};

TEST_F(Stations, YieldsFollowEachStationsRowsAndTimeAcrossStations) {
  // A's log again under another name (a copy gathered from the line): its
  // runs are counted once.
  const std::string copy = (scratch_.path / "a-copy.csv").string();
  WriteFile(copy, kStationA);
  const LogSummary summary = SummariseStations({}, {copy});
  EXPECT_EQ(summary.duplicateRuns, 2);
  EXPECT_EQ(summary.rowsNotCounted, 0);
  ASSERT_EQ(summary.plans.size(), 2u);
  const PlanSummary& first = summary.plans[0];
  EXPECT_EQ(first.plan, "P");
  EXPECT_EQ(first.planSha256, kRevision1);
  EXPECT_EQ(first.units, 4);
  EXPECT_EQ(first.runs, 6);
  EXPECT_EQ(first.firstPassed, 2);
  EXPECT_EQ(first.finalPassed, 4);
  ASSERT_EQ(first.checks.size(), 1u);
  const CheckSummary& level = first.checks[0];
  EXPECT_EQ(level.figures, 6);
  EXPECT_EQ(level.failures, 2);
  EXPECT_NEAR(level.mean, 84.5, 1e-12);
  EXPECT_NEAR(level.deviation, 8.871302, 1e-6);
  ASSERT_TRUE(level.hasCpk);
  EXPECT_NEAR(level.cp, 0.375743, 1e-6);
  EXPECT_NEAR(level.cpk, 0.169085, 1e-6);
  const PlanSummary& second = summary.plans[1];
  EXPECT_EQ(second.planSha256, kRevision2);
  EXPECT_EQ(second.units, 1);
  EXPECT_EQ(second.finalPassed, 1);

  // The text names every log and each revision's hash.
  const std::vector<std::string> lines = SummaryTextLines(summary);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Results logs:");
  EXPECT_EQ(lines[1], "  " + (scratch_.path / "a.csv").string().substr(0, kSummaryTextWidth - 2));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  revision " + kRevision2), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  runs in two logs         2  (counted once)"),
            lines.end());
  EXPECT_NE(SummaryCsv(summary).find("\nP,2222222222222222,,,,,1,1,0,100.0,100.0,"),
            std::string::npos);
}

// A station's runs alone, and the runs from the start of one time to the end
// of another, each compared to its own precision.
TEST_F(Stations, FiltersCountTheirRunsOnly) {
  const struct {
    SummaryFilter filter;
    int64_t runs, units, firstPassed, finalPassed;
  } cases[] = {
      {{"B", "", ""}, 2, 2, 2, 2},
      {{"A", "", ""}, 2, 2, 1, 1},
      {{"", "2026-12-18T10:01", "2026-12-18T10:05"}, 2, 2, 2, 2},  // SN-3 and SN-1 on B
      {{"", "2026-12-18T10:01:00.001Z", ""}, 3, 3, 2, 2},           // B's two and C's 10:30
      {{"", "", "2026-12-18T09"}, 1, 1, 1, 1},                      // C's 09:31 alone
      {{"C", "2026-12-19", ""}, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter.station + " " + c.filter.since + " " + c.filter.until);
    const LogSummary summary = SummariseStations(c.filter);
    const PlanSummary* plan = summary.plans.empty() ? nullptr : &summary.plans[0];
    EXPECT_EQ(plan ? plan->runs : 0, c.runs);
    EXPECT_EQ(plan ? plan->units : 0, c.units);
    EXPECT_EQ(plan ? plan->firstPassed : 0, c.firstPassed);
    EXPECT_EQ(plan ? plan->finalPassed : 0, c.finalPassed);
  }
  std::string reason;
  for (const char* good : {"2026-12-18", "2026-12-18T08", "2026-12-18T08:30", "2026-12-18T08:30:00",
                           "2026-12-18T08:30:00.1Z", "2026-12-18T08:30:00.123"}) {
    EXPECT_TRUE(CheckSummaryTime(good, reason)) << good;
  }
  for (const char* bad : {"", "2026-12", "2026-12-18T", "2026-12-18 08:30", "2026-12-18T8:30",
                          "2026-12-18T08:30:00.", "yesterday", "2026-12-18T08:30:00.1x"}) {
    EXPECT_FALSE(CheckSummaryTime(bad, reason)) << bad;
  }
  EXPECT_EQ(reason, "the time \"2026-12-18T08:30:00.1x\" is not a UTC time such as 2026-12-18, "
                    "2026-12-18T08:30 or 2026-12-18T08:30:00.123Z");
}

// A log the program wrote before its rows were traced (tests/data, nine
// columns; five units, SN-0002 failing then passing) gives the same figures
// as the program of that time printed (old-summary.csv, beside it): the new
// CSV less its plan_sha256 and cp columns is that CSV. Read together with a
// traced log, each file is read in its own form.
TEST_F(Statistics, ALogOfTheNineColumnsGivesTheFiguresItGaveBefore) {
  const fs::path data = KESVO_TEST_DATA_DIR;
  const std::string before = ReadFile(data / "old-summary.csv");
  const std::string old = (data / "old-form.results.csv").string();
  LogSummary summary;
  std::string reason;
  ASSERT_TRUE(SummariseResultsLog(old, summary, reason)) << reason;
  EXPECT_EQ(summary.rowsNotCounted, 0);
  // Drop the columns added since: the 2nd (plan_sha256) and the 18th (cp).
  std::string now;
  std::istringstream lines(SummaryCsv(summary));
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, ',');) fields.push_back(field);
    if (line.back() == ',') fields.push_back("");
    ASSERT_EQ(fields.size(), 19u) << line;
    fields.erase(fields.begin() + 17);
    fields.erase(fields.begin() + 1);
    for (size_t i = 0; i < fields.size(); ++i) now += (i ? "," : "") + fields[i];
    now += '\n';
  }
  EXPECT_EQ(now, before);

  const std::string traced = (scratch_.path / "traced.csv").string();
  WriteFile(traced, kStationB);
  ASSERT_TRUE(SummariseResultsLogs({old, traced}, {}, summary, reason)) << reason;
  EXPECT_EQ(summary.rowsNotCounted, 0);
  ASSERT_EQ(summary.plans.size(), 2u);
  EXPECT_EQ(summary.plans[0].planSha256, "");
  EXPECT_EQ(summary.plans[0].runs, 6);
  EXPECT_EQ(summary.plans[1].planSha256, kRevision1);
  EXPECT_EQ(summary.plans[1].runs, 2);
  // A row of the other form's width is malformed in its file.
  ASSERT_TRUE(SummariseResultsLogText(kTracedHeader + "T,U,P,,verdict,,,,PASS\n", summary, reason));
  EXPECT_EQ(summary.malformedRows, 1);
  EXPECT_EQ(summary.problems, std::vector<std::string>{"line 2: 9 fields, not 15"});
}

TEST_F(Statistics, WhatIsNoLogIsRefused) {
  std::string reason;
  LogSummary summary;
  EXPECT_FALSE(SummariseResultsLog((scratch_.path / "missing.csv").string(), summary, reason));
  EXPECT_NE(reason, "");
  EXPECT_FALSE(SummariseResultsLog(scratch_.path.string(), summary, reason));
  const fs::path other = scratch_.path / "other.csv";
  WriteFile(other, "frequency_hz,level_db_spl\n1,2\n");
  EXPECT_FALSE(SummariseResultsLog(other.string(), summary, reason));
  EXPECT_NE(reason.find("not a results log"), std::string::npos) << reason;
#ifndef _WIN32
  // A FIFO is refused at once, not waited on.
  const fs::path fifo = scratch_.path / "fifo.csv";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(SummariseResultsLog(fifo.string(), summary, reason));
  EXPECT_NE(reason.find("FIFO"), std::string::npos) << reason;
  EXPECT_FALSE(SummariseResultsLog("/dev/null", summary, reason));
#endif
}

}  // namespace
