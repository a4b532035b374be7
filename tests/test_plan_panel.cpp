// The result panel's lines after a plan run, as values: the columns a text
// takes in a fixed-pitch font, lines wrapped to the list box's width, and
// the panel's order (verdict, plan, unit and log first, then the failures,
// then the rest), each expectation written out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plan/PlanPanel.h"

namespace {

using Lines = std::vector<std::string>;

// Columns are what wrapping and padding count in, so bytes, characters and columns must be kept
// apart: the two CJK characters take six bytes and four columns, while a combining accent adds
// none.
TEST(TextColumns, CountsCharactersNotBytes) {
  struct Row {
    const char* text;
    size_t columns;
  };
  // Some literals are split after a hex escape because the escape takes in every hex digit that
  // follows: without the split, the f of "fung" would become part of \xBC.
  const Row rows[] = {
      {"", 0},
      {"peak level", 10},
      {"Pr\xC3\xBC" "fung", 7},                 // u with diaeresis: two bytes, one column
      {"\xE2\x80\x93", 1},                      // en dash
      {"\xE6\xB5\x8B\xE8\xAF\x95", 4},          // two CJK characters, two columns each
      {"e\xCC\x81", 1},                         // e and a combining acute accent
      {"\xF0\x9F\x8E\xA4", 1},                  // a character outside the BMP
      {"a\xFF" "b", 3},                         // a stray byte shows as one character
      {"\xE2\x80", 2},                          // a sequence cut short: two stray bytes
      {"\xC0\xAF", 2},                          // an overlong encoding is no character
  };
  for (const Row& row : rows) EXPECT_EQ(TextColumns(row.text), row.columns) << row.text;
}

TEST(WrapLine, BreaksAtBlanksOrBetweenCharactersAndIndentsTheRest) {
  struct Row {
    const char* name;
    const char* line;
    // A limit of 0 columns turns wrapping off. The indent goes before the second and later pieces
    // and counts towards the limit, so with 6 columns and an indent of 1 the first piece holds six
    // characters and the next ones five.
    size_t columns, indent;
    Lines expected;
  };
  // In "at the last blank", 16 columns would reach the n of "none", so the line breaks after "peak
  // frequency" (14 columns) and the blank is dropped. In "leading blanks kept", the rest "e value"
  // needs 7 columns, but 12 less the indent of 6 leaves 6, so it breaks again. The wide character
  // moves down because 2 + 2 columns exceed 3. An indent of 5 in 3 columns would leave no room for
  // text, so it is left out.
  const Row rows[] = {
      {"fits", "peak level  PASS", 16, 2, {"peak level  PASS"}},
      {"no limit", "a long line that would wrap", 0, 2, {"a long line that would wrap"}},
      {"at the last blank", "peak frequency none FAIL", 16, 2, {"peak frequency", "  none FAIL"}},
      {"blanks at the break dropped", "abc     def", 5, 1, {"abc", " def"}},
      {"word longer than a line", "/a/very/long/path", 6, 1, {"/a/ver", " y/lon", " g/pat", " h"}},
      {"leading blanks kept, not a break", "    checkname value", 12, 6,
       {"    checknam", "      e", "      value"}},
      {"never inside a character", "\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC", 3, 0,
       {"\xC3\xBC\xC3\xBC\xC3\xBC", "\xC3\xBC"}},
      {"a wide character moves whole", "ab\xE6\xB5\x8B", 3, 0, {"ab", "\xE6\xB5\x8B"}},
      {"indent too wide is dropped", "abcdef", 3, 5, {"abc", "def"}},
      {"a label is no break", "Log:  /lab/line4/eol.csv", 12, 6, {"Log:  /lab/l", "      ine4/e", "      ol.csv"}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(WrapLine(row.line, row.columns, row.indent), row.expected) << row.name;
  }
}

// Builds one check in a single expression. With measured false the value is not shown: the panel
// prints "none" for a check that ran without data and "not run" for one listed in notRun.
PlanCheck Check(int stepIndex, const char* step, const char* check, bool measured, double value, const char* limits,
                bool pass, const char* reason = "") {
  PlanCheck c;
  // Tells steps apart where names cannot: steps 0 and 2 below are both "Mic1 at 1 kHz" and still
  // get separate headings.
  c.stepIndex = stepIndex;
  c.step = step;
  c.check = check;
  c.measured = measured;
  c.value = value;
  c.limits = limits;
  c.pass = pass;
  c.reason = reason;
  return c;
}

// A run of three steps with five checks, two of them failed. Step 0 has both passed and failed
// checks, so its heading must appear in both sections. The verdict is simply stored, not worked
// out from the checks, and tests change the other fields to suit their case.
PlanOutcome Outcome(PlanVerdict verdict) {
  PlanOutcome o;
  o.plan = "End-of-line check";
  o.unit = "SN-0042";
  o.verdict = verdict;
  o.stepCount = 3;
  // Equal to stepCount, a complete run; the tests of aborted runs lower it to get their "Stopped"
  // line.
  o.stepsRun = 3;
  o.checks = {
      Check(0, "Mic1 at 1 kHz", "peak frequency", true, 999.02, "990 to 1010 Hz", true),
      Check(0, "Mic1 at 1 kHz", "peak level", true, 71.2, "80 to 100 dB SPL", false),
      Check(0, "Mic1 at 1 kHz", "thd", true, 0.31, "at most 5 %", true),
      Check(1, "Mic1 response", "response", false, 0, "within 3 dB of 1000 Hz", false, "no data"),
      Check(2, "Mic1 at 1 kHz", "peak level", true, 90.1, "80 to 100 dB SPL", true),
  };
  return o;
}

// "peak frequency" sets the check column to 14 and "999.02" the measured column to 6, with numbers
// set to the right. Both widths hold across sections, so "peak level" under the failures is padded
// for an entry that is listed under the passes. The empty third argument adds no line below the
// log's path.
TEST(PlanPanelLines, VerdictPlanUnitAndLogFirstThenFailuresThenTheRest) {
  // The check and measured columns are as wide as their widest entry over
  // all the checks; the verdict follows, the limits last.
  EXPECT_EQ(PlanPanelLines(Outcome(PlanVerdict::Fail), "/lab/eol.results.csv", "", 80),
            (Lines{"FAIL  End-of-line check",
                   "Unit: SN-0042",
                   "Log:  /lab/eol.results.csv",
                   "Failed checks:",
                   "  Mic1 at 1 kHz",
                   "    peak level       71.20  FAIL  80 to 100 dB SPL",
                   "  Mic1 response",
                   "    response          none  FAIL  within 3 dB of 1000 Hz  (no data)",
                   "Passed checks:",
                   "  Mic1 at 1 kHz",
                   "    peak frequency  999.02  PASS  990 to 1010 Hz",
                   "    thd               0.31  PASS  at most 5 %",
                   // A later step of the same name has a heading of its own.
                   "  Mic1 at 1 kHz",
                   "    peak level       90.10  PASS  80 to 100 dB SPL"}));
}

TEST(PlanPanelLines, NarrowListsWrapEveryLineThatDoesNotFit) {
  PlanOutcome o = Outcome(PlanVerdict::Aborted);
  // Only the count is lowered. The third step's checks stay in the list, so they are still printed
  // under "Passed checks", and with notRun empty there is no "Not run" section.
  o.stepsRun = 2;
  // The third argument is a note on the log, printed on a line of its own and indented by 6 to
  // stand under the path.
  const Lines lines =
      PlanPanelLines(o, "C:\\lab\\line 4\\end-of-line.results.csv", "not written: disk full", 40);
  // The limits start after 34 columns: 4 of indent, 14 for the check, 2 blanks, 6 for the value, 2
  // blanks, 4 for the verdict and 2 blanks. "within" therefore ends exactly at 40 and stays, while
  // "80 to 100" would end at 43 and breaks before "100".
  EXPECT_EQ(lines, (Lines{"ABORTED  End-of-line check",
                          "Unit: SN-0042",
                          "Log:  C:\\lab\\line",
                          "      4\\end-of-line.results.csv",
                          "      not written: disk full",
                          "Stopped: 2 of 3 steps run",
                          "Failed checks:",
                          "  Mic1 at 1 kHz",
                          "    peak level       71.20  FAIL  80 to",
                          "      100 dB SPL",
                          "  Mic1 response",
                          "    response          none  FAIL  within",
                          "      3 dB of 1000 Hz  (no data)",
                          "Passed checks:",
                          "  Mic1 at 1 kHz",
                          "    peak frequency  999.02  PASS  990 to",
                          "      1010 Hz",
                          "    thd               0.31  PASS  at",
                          "      most 5 %",
                          "  Mic1 at 1 kHz",
                          "    peak level       90.10  PASS  80 to",
                          "      100 dB SPL"}));
  // Checks the limit apart from the written-out text, in columns rather than bytes.
  for (const std::string& line : lines) EXPECT_LE(TextColumns(line), 40u) << line;
}

TEST(PlanPanelLines, AStoppedRunListsTheChecksItNeverReachedAsNotRun) {
  PlanOutcome o = Outcome(PlanVerdict::Aborted);
  o.stepsRun = 1;
  o.checks.resize(3);  // the first step's
  // These have pass false like a failure, but being in notRun is what decides: they get a section
  // between the failed and the passed checks, and no FAIL.
  o.notRun = {Check(1, "Mic1 response", "response", false, 0, "within 3 dB of 1000 Hz", false),
              Check(2, "Mic1 at 1 kHz", "peak level", false, 0, "80 to 100 dB SPL", false)};
  // "not run" starts where the measured column does and takes the place of both value and verdict.
  // Its 7 characters do not widen that column, so the measured values still line up at 6.
  EXPECT_EQ(PlanPanelLines(o, "eol.csv", "", 80),
            (Lines{"ABORTED  End-of-line check",
                   "Unit: SN-0042",
                   "Log:  eol.csv",
                   "Stopped: 1 of 3 steps run",
                   "Failed checks:",
                   "  Mic1 at 1 kHz",
                   "    peak level       71.20  FAIL  80 to 100 dB SPL",
                   "Not run:",
                   "  Mic1 response",
                   "    response        not run  within 3 dB of 1000 Hz",
                   "  Mic1 at 1 kHz",
                   "    peak level      not run  80 to 100 dB SPL",
                   "Passed checks:",
                   "  Mic1 at 1 kHz",
                   "    peak frequency  999.02  PASS  990 to 1010 Hz",
                   "    thd               0.31  PASS  at most 5 %"}));
  // At 30 columns even the verdict no longer fits beside its check, as "FAIL" would end at 32, so
  // this tries breaks further left than the test at 40 does.
  for (const std::string& line : PlanPanelLines(o, "eol.csv", "", 30)) EXPECT_LE(TextColumns(line), 30u) << line;
  // KesvoPlan prints the same not-run lines, before the verdict.
  const Lines printed = PlanResultLines(o);
  // The last five lines are two step headings, their two checks and the verdict. The indents are 2
  // less than in the panel, as no section heading stands above them.
  EXPECT_EQ(Lines(printed.end() - 5, printed.end()),
            (Lines{"Mic1 response", "  response        not run  within 3 dB of 1000 Hz", "Mic1 at 1 kHz",
                   "  peak level      not run  80 to 100 dB SPL", "ABORTED"}));
}

TEST(PlanPanelLines, APassWithoutChecksListsNoSection) {
  // The lists stay empty, and an empty list must leave out its heading too, not just its entries.
  PlanOutcome o;
  o.plan = "Pr\xC3\xBC" "fplan";
  o.unit = "\xE6\xB5\x8B-1";
  o.verdict = PlanVerdict::Pass;
  EXPECT_EQ(PlanPanelLines(o, "p.csv", "", 53),
            (Lines{"PASS  Pr\xC3\xBC" "fplan", "Unit: \xE6\xB5\x8B-1", "Log:  p.csv"}));
}

}  // namespace
