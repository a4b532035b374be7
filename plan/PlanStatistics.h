// Statistics over the units of a results log: per plan the units, runs and
// yields, per check the spread of its figures (PlanStatistics.cpp; the CSV
// records are read by LogRecords.h). The log is read as a stream,
// row by row, so its size costs time, not memory. What cannot be trusted (a
// torn or malformed row, a run without its verdict row) is counted and
// reported, never used.
//
// How a log is read:
//  - The first row is a header, which decides the file's form: the nine
//    columns `time,unit,plan,step,check,measured,low,high,verdict` of the
//    old form, or those followed by `station,software,module,plan_sha256,
//    calibration_sha256,run` (kPlanReportHeader). A file whose first row is
//    neither is not a results log and is refused. An empty file, or the
//    header alone, is a log without runs. Several logs (one per station) may
//    be read into one summary, each with its own form.
//  - Rows are CSV: a field holding a comma, a quote or a line break is quoted,
//    its quotes doubled. Lines end in LF or CR LF; blank lines are skipped.
//  - A run is the rows sharing time, unit, plan and (in the traced form) run
//    id, up to and including its verdict row (step empty, check "verdict",
//    verdict PASS, FAIL or ABORTED). A run's rows lie together (each run is
//    appended in one write), so a row of another run, or the end of the
//    file, before the verdict row leaves the run without its verdict: none
//    of its rows count. A run whose id was counted already (the same run in
//    two logs) is counted once.
//  - A row counts only when it is whole: as many fields as its file's header,
//    a measured value and limits that are empty or numbers, a verdict PASS or
//    FAIL (a check) or PASS, FAIL or ABORTED (a run's verdict). The last row
//    is torn when the file does not end with a line break (or ends inside
//    quotes). A row that is not whole is left out alone: the rest of its run
//    counts when the run's verdict row is whole.
//  - A plan is known by its name and plan_sha256: a plan file that changed is
//    a revision of its own (old rows have no hash: one revision of their own).
//  - A unit is known by its serial number within a plan revision. Its first
//    and last runs: within one station of one log (rows of the old form: the
//    log) in the order of the log's rows, which is the order the station ran
//    them whatever its clock said; across stations and logs by time (equal
//    times in the order read). A run without a serial number is a unit of
//    its own.
//  - Yields count a unit as passed only when its run's verdict is PASS: an
//    ABORTED run did not show the unit good, so it counts as not passed, like
//    FAIL; a unit whose run was aborted and then retested with PASS counts in
//    the final yield.
//  - A filter (SummaryFilter) counts only the runs of one station (rows of
//    the old form name none, so none of them) and from or to a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The widest line SummaryTextLines gives, in characters: names, the log's
// path and problems wrap at it, and the other lines keep within it while
// counts stay below a million and figures below 100000 (9 characters). A
// longer number makes its line longer: a line is never cut.
constexpr size_t kSummaryTextWidth = 50;

// One check of one step of a plan, with its limits; a check whose limits
// changed over the log has an entry for each set of limits. When a run holds
// the same step, check and limits again (steps of one name), the second is a
// check of its own, its step shown as "NAME (2)", the third "NAME (3)", ...
struct CheckSummary {
  std::string step, check;
  bool hasLow = false, hasHigh = false;
  double low = 0, high = 0;
  int64_t runs = 0;      // rows of this check in the counted runs
  int64_t figures = 0;   // of them with a measured value ("none" has none)
  int64_t failures = 0;  // of them with the verdict FAIL
  // Over the figures (when figures > 0): mean, minimum, maximum; the
  // standard deviation is the sample's (divided by figures - 1) and needs two
  // figures.
  double mean = 0, minimum = 0, maximum = 0;
  bool hasDeviation = false;
  double deviation = 0;
  // (high - low) / (6 x deviation) and min(high - mean, mean - low) /
  // (3 x deviation): when both limits are given and the deviation is above 0.
  bool hasCpk = false;
  double cp = 0, cpk = 0;
  // With SummaryFilter::keepFigures: each figure in the order its run was
  // counted, and whether that check failed.
  std::vector<double> values;
  std::vector<uint8_t> valueFailed;
};

struct PlanSummary {
  std::string plan;
  std::string planSha256;   // the revision's hash; empty for rows of the old form
  int64_t units = 0;        // distinct serial numbers (a run without one is a unit of its own)
  int64_t runs = 0;         // counted runs (with their verdict row)
  int64_t aborted = 0;      // of them with the verdict ABORTED
  int64_t firstPassed = 0;  // units whose first run passed
  int64_t finalPassed = 0;  // units whose last run passed
  std::vector<CheckSummary> checks;  // in the order they first appear
};

struct LogSummary {
  std::string path;                // the first log read
  std::vector<std::string> paths;  // every log read, in order
  int64_t rows = 0;  // rows after the header, blank lines not included
  std::vector<PlanSummary> plans;  // in the order they first appear
  // What was not counted.
  int64_t malformedRows = 0;       // whole lines that are no valid row
  bool tornLastRow = false;        // the file ends inside a row
  int64_t runsWithoutVerdict = 0;  // runs whose verdict row never came
  int64_t rowsNotCounted = 0;      // all rows left out, of the three kinds above
  int64_t duplicateRuns = 0;       // runs met again (in another log): counted once
  int64_t rowsLeftOut = 0;         // rows of whole runs the filter left out or met again
  std::vector<std::string> problems;  // the first few, "line N: what is wrong"
};

// The most problems LogSummary::problems lists (the counts hold them all).
constexpr size_t kMaxSummaryProblems = 10;

// Which runs a summary counts: one station's (empty: every station), and
// those whose time lies from the start of `since` to the end of `until`
// (empty: open). Times are UTC texts 2026-12-18, 2026-12-18T08,
// 2026-12-18T08:30, 2026-12-18T08:30:00 or with a fraction, an optional "Z"
// after; a run's time is compared with each to its precision.
// With `keepFigures` every check also keeps its figures in run order (for
// a lot report's histograms and run charts): memory then grows with the log.
struct SummaryFilter {
  std::string station, since, until;
  bool keepFigures = false;
};

// Checks a filter's time text (above); false with the reason.
bool CheckSummaryTime(std::string_view text, std::string& reason);

// Reads the results logs at `paths` in order into one summary, counting the
// runs `filter` lets through. False with the reason ("PATH: what is wrong")
// when one cannot be read, as for SummariseResultsLog.
bool SummariseResultsLogs(const std::vector<std::string>& paths, const SummaryFilter& filter,
                          LogSummary& summary, std::string& reason);

// Reads the results log at `path` and summarises it. False with the reason
// when it cannot be read: missing, not a regular file (a FIFO, device or
// directory is refused by OpenOutsideFile before any read), a read error,
// or a first row that is not the header.
bool SummariseResultsLog(const std::string& path, LogSummary& summary, std::string& reason);

// The same for a log's text already in memory (its path left empty): false
// only when the first row is not the header.
bool SummariseResultsLogText(std::string_view text, LogSummary& summary, std::string& reason);

// The same for several logs' texts read in order as SummariseResultsLogs
// reads files.
bool SummariseResultsLogTexts(const std::vector<std::string_view>& texts,
                              const SummaryFilter& filter, LogSummary& summary,
                              std::string& reason);

// The same for rows that come as records rather than CSV text (a results
// database's rows read back, plan/ResultsDatabase.h), read as one log of the
// traced form named `source`: `produce` hands each row's kLogFieldCount
// fields, in the order of the log's columns, to the function it is given,
// the rows of a run together and its verdict row last, and returns false
// with the reason when the rows cannot be had.
using LogRecordSink = std::function<void(const std::string* fields)>;
bool SummariseLogRecords(const std::string& source, const SummaryFilter& filter,
                         const std::function<bool(const LogRecordSink& row, std::string& reason)>& produce,
                         LogSummary& summary, std::string& reason);

// A yield as a percentage with one decimal, exact halves away from zero
// ("85.0", "66.7"); "-" without units.
std::string YieldText(int64_t passed, int64_t units);

// The summary as lines of aligned text at most kSummaryTextWidth columns
// wide (core/ShownText.h counts and wraps them): the log and its counts, what
// was not counted (first, so it cannot be missed), then each plan (with its
// revision's hash) with its units, runs and yields and each check with its
// figures, Cp beside Cpk. Names read from
// the log are shown with ShownText (control characters as \xNN). With
// `columns` above 0 (a list's width) no line is wider than that either: the
// names wrap at the narrower of the two, and a longer line of figures wraps,
// continuing at column 4. What KesvoPlan --summary prints (columns 0) and
// the window lists as it is given (SummaryText.cpp).
std::vector<std::string> SummaryTextLines(const LogSummary& summary, size_t columns = 0);

// The summary as CSV, one row per plan then one per check of the plan:
//   plan,plan_sha256,step,check,low,high,units,runs,aborted,first_pass_yield,final_yield,figures,failures,mean,sd,min,max,cp,cpk
// A plan row leaves the step, check and check figures empty; a check row
// (its plan named) leaves units, aborted and the yields empty. Yields have
// one decimal, other figures their shortest exact text ("." as the point);
// what a summary lacks (no figure, no Cp or Cpk, no hash) is left empty. Rows end with "\n"
// (SummaryCsv.cpp).
extern const char* const kSummaryCsvHeader;
std::string SummaryCsv(const LogSummary& summary);
