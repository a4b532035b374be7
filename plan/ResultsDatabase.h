// A line's results database: every run that is appended to a results log
// also goes to an existing SQL server through ODBC (core/SqlConnection.h),
// named by a DSN whose ODBC configuration holds the credentials. The CSV log
// stays the record written first; the database gets a copy:
//  - tables kesvo_runs (one row per run, its id the key) and kesvo_checks
//    (one row per check of a run, by its position in the run), created when
//    missing with portable SQL;
//  - a run's rows in one transaction, with bound parameters only;
//  - a run the database missed (unreachable, or refusing it) is kept
//    pending: its id and the byte offset of its first row in the log go into
//    the pending file beside the log (PendingRunsPath); the next run that
//    reaches the database sends the pending runs first, each read again at
//    its offset, and clears them;
//  - an upload sends every run of a log that the database lacks, matched by
//    run id, so it can be repeated;
//  - the database's rows read back as the log's records feed the same
//    summary as the CSV log (SummariseLogRecords).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/SqlConnection.h"
#include "plan/LogRecords.h"
#include "plan/PlanStatistics.h"

// Seconds a connection may take before the database counts as away.
constexpr int kDatabaseLoginSeconds = 5;

// Checks the text that names a database ("DSN=NAME", or a connection text
// of "KEY=VALUE;..." pairs): not empty, holding an "=", no control
// characters, and no password ("PWD=" or "Password=" in any case and at any
// place): credentials stay in the station's ODBC configuration. False with
// the reason, which never quotes a text that holds a password.
bool CheckDatabaseText(std::string_view connection, std::string& reason);

// The database a run goes to: the command line's option when given, else
// the environment's KESVO_DATABASE when set and not empty, else the plan's
// "database:"; empty for none.
std::string ChosenDatabase(const std::string& option, const char* environment,
                           const std::string& planDatabase);

// The pending file beside a log: LOG + ".pending".
std::string PendingRunsPath(const std::string& logPath);

// A line of the pending file: the run's id (32 hex digits), a blank, the
// byte offset of its first row in the log (no leading zeros), a line break. ReadPendingLine
// takes one without its line break; false for anything else.
std::string PendingLine(std::string_view id, long long offset);
bool ReadPendingLine(std::string_view line, std::string& id, long long& offset);

// One run of a results log as its rows' fields (the traced form's fifteen),
// the verdict row last.
using LogRecord = std::array<std::string, kLogFieldCount>;
struct LoggedRun {
  std::vector<LogRecord> rows;
  const std::string& Id() const { return rows.back()[kLogFieldCount - 1]; }
};

// The whole runs of a traced log's text (a header row, when there is one,
// is passed over), in order: a run is the rows of one run id up to its
// verdict row. A malformed row (or one of the old form, or without a run id)
// is left out alone, as the summary leaves it out; a run without its
// verdict row (torn, or followed by another run's rows) is left out whole.
std::vector<LoggedRun> LoggedRunsOfText(std::string_view text);

class ResultsDatabase {
 public:
  // Connects (no prompt, kDatabaseLoginSeconds at most), creates the two
  // tables when missing and turns automatic commits off. False with the
  // reason.
  bool Open(const std::string& connection, std::string& reason);

  enum class Sent { Added, Present, Failed };
  // Sends a run in one transaction: Present when the database holds its id
  // already (nothing is written), Added when committed, Failed (rolled
  // back) with the reason.
  Sent Send(const LoggedRun& run, std::string& reason);

  // Hands every run's rows to `row` as the log's records, runs by time and
  // id, each run's checks by position and its verdict row last.
  bool ReadRecords(const LogRecordSink& row, std::string& reason);

 private:
  bool EnsureTable(const char* name, const char* create, std::string& reason);
  SqlConnection sql_;
};

// After a run was appended to the log at `logPath` (its first row at byte
// `offset`, -1 for a log of the old form; `tracedRows` the rows appended):
// sends the pending runs, then this one. A run that does not get through is
// added to the pending file. Empty when all went, otherwise the one line that
// says what was not sent and where it is kept.
std::string SendRunToDatabase(const std::string& connection, const std::string& logPath,
                              long long offset, std::string_view tracedRows);

// Sends every whole run of the log that the database lacks (the pending
// runs first, clearing them). False with the reason when the database or the
// log cannot be used, or a run was refused.
struct UploadCounts {
  int64_t sent = 0, present = 0;
};
bool UploadLog(const std::string& connection, const std::string& logPath, UploadCounts& counts,
               std::string& reason);

// The summary of the database's runs, as SummariseResultsLogs gives it for
// a log holding the same runs (the source named "database CONNECTION").
bool SummariseDatabase(const std::string& connection, const SummaryFilter& filter,
                       LogSummary& summary, std::string& reason);
