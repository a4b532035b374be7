/*
 * Copies test runs from the CSV results log into two SQL tables and reads them back in the log's
 * own row form. Log bytes go through the CSV parser into a collector that gathers rows until a
 * verdict row completes a run; the run is then inserted in one transaction. The run id ties it
 * together: it separates runs in the log, is the key in the database and makes a repeated send
 * harmless. A database has to be opened before anything is sent or read, since opening also
 * creates the tables and turns automatic commits off.
 */
#include "plan/ResultsDatabase.h"

#include <algorithm>

#include "core/Numbers.h"
#include "core/ShownText.h"
#include "plan/PlanResults.h"
#include "plan/ResultsLog.h"

namespace {

// The log's columns, in order.
enum LogColumn {
  // These values index a LogRecord, so their order must stay that of the log's fields. The run id
  // has to stay last, because LoggedRun::Id() reads the last field.
  kColumnTime, kColumnUnit, kColumnPlan, kColumnStep, kColumnCheck, kColumnMeasured, kColumnLow, kColumnHigh, kColumnVerdict,
  kColumnStation, kColumnSoftware, kColumnModule, kColumnPlanSha256, kColumnCalibrationSha256, kColumnRun
};

// Portable SQL: types every server has, no IF NOT EXISTS (the tables are
// looked for first), names that are no server's reserved words.
constexpr const char* kCreateRuns =
    "CREATE TABLE kesvo_runs ("
    "run_id VARCHAR(32) NOT NULL PRIMARY KEY, "
    "run_time VARCHAR(32) NOT NULL, "
    "unit VARCHAR(64) NOT NULL, "
    "plan_name VARCHAR(1024) NOT NULL, "
    "plan_sha256 VARCHAR(16) NOT NULL, "
    "station VARCHAR(64) NOT NULL, "
    "software VARCHAR(256) NOT NULL, "
    "module_version VARCHAR(1024) NOT NULL, "
    "calibration_sha256 VARCHAR(16) NOT NULL, "
    "verdict VARCHAR(8) NOT NULL)";
// Only the measured value and the two limits may be NULL. The key is the run id with the position,
// so two checks of the same name in one run do not collide.
constexpr const char* kCreateChecks =
    "CREATE TABLE kesvo_checks ("
    "run_id VARCHAR(32) NOT NULL REFERENCES kesvo_runs (run_id), "
    "row_position INTEGER NOT NULL, "
    "step VARCHAR(1024) NOT NULL, "
    "check_name VARCHAR(1024) NOT NULL, "
    "measured DOUBLE PRECISION, "
    "low_limit DOUBLE PRECISION, "
    "high_limit DOUBLE PRECISION, "
    "verdict VARCHAR(8) NOT NULL, "
    "PRIMARY KEY (run_id, row_position))";
// Check rows per INSERT: one round trip for a usual run, and within every
// server's limit on a statement's parameters (8 each).
constexpr size_t kChecksPerInsert = 100;

// Upper-case hex digits are refused, so an id has one spelling and can be compared as plain text.
bool IsRunId(std::string_view id) {
  return id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// The empty step is part of the test: a check that is named "verdict" but belongs to a step does
// not end the run.
bool IsVerdictRow(const LogRecord& row) { return row[kColumnStep].empty() && row[kColumnCheck] == "verdict"; }

// Collects whole runs from a traced log's records.
class RunCollector {
 public:
  explicit RunCollector(std::function<bool(LoggedRun&)> onRun) : onRun_(std::move(onRun)) {}

  // False once onRun asks to stop.
  bool Record(const std::string* fields, size_t count, bool sound, bool torn) {
    // The parser may still deliver records from the piece it was fed after the callback asked to
    // stop; they are ignored here.
    if (stopped_) return false;
    if (count == 1 && fields[0].empty() && !torn) return true;  // a blank line
    if (torn) {
      run_.rows.clear();  // the run was cut off as it was written
      return true;
    }
    // A malformed row is left out alone, as the summary leaves it out.
    if (!sound || count != kLogFieldCount || fields[kColumnTime] == "time" ||
        !IsRunId(fields[kColumnRun])) {
      return true;
    }
    // A new run id before a verdict row means the earlier run was never finished. Its rows are
    // dropped so that two runs are not mixed.
    if (!run_.rows.empty() && run_.rows.back()[kColumnRun] != fields[kColumnRun]) run_.rows.clear();
    LogRecord& row = run_.rows.emplace_back();
    std::copy(fields, fields + kLogFieldCount, row.begin());
    if (IsVerdictRow(row)) {
      // The callback gets the collector's own run, which is emptied right after, so it must copy
      // whatever it wants to keep.
      stopped_ = !onRun_(run_);
      run_.rows.clear();
    }
    return !stopped_;
  }

 private:
  std::function<bool(LoggedRun&)> onRun_;
  LoggedRun run_;
  bool stopped_ = false;
};

// Passes the parser's records to a collector. It holds pointers, so a copy of it still reaches the
// caller's collector and `going` flag; both must outlive the parser.
struct Deliver {
  RunCollector* collector;
  bool* going;
  void operator()(const std::string* fields, size_t count, bool sound, bool torn, int64_t) const {
    if (*going) *going = collector->Record(fields, count, sound, torn);
  }
};

// The run whose first row is at `offset` in the log, when its id is `id`.
bool RunAt(const std::string& logPath, long long offset, const std::string& id, LoggedRun& run,
           std::string& reason) {
  bool found = false, going = true;
  // Returning false ends the reading at the first whole run, whether or not its id matches. A
  // wrong offset therefore gives "not found" and not a search through the rest of the log.
  RunCollector collector([&](LoggedRun& whole) {
    found = whole.Id() == id;
    if (found) run = whole;
    return false;
  });
  CsvRecords<Deliver> records(Deliver{&collector, &going});
  if (!ReadLogFrom(logPath, offset, [&](const char* data, size_t size) {
        records.Feed(data, size);
        return going;
      }, reason)) {
    return false;
  }
  if (going) records.Finish();
  if (!found) reason = "the log holds no whole run " + id + " at byte " + DecimalText(offset);
  return found;
}

// One line without control characters.
std::string Line(std::string_view text) { return ShownText(text); }

// Sends the runs listed in the pending file and clears those that went.
// Stops at the first run the database refuses (it and those after it stay).
// Problems (a run no longer in the log) are added to `notes`.
bool SendPendingRuns(ResultsDatabase& database, const std::string& logPath, std::string& notes,
                     std::string& reason, UploadCounts* counts = nullptr) {
  bool ok = true;
  std::string fileReason;
  // The callback does the sending and returns the lines to keep as the file's new text. A line is
  // left out once its run is in the database or the line can no longer be used.
  const bool rewritten = RewritePendingFile(
      PendingRunsPath(logPath),
      [&](const std::string& text) {
        std::string kept;
        size_t start = 0;
        while (start < text.size()) {
          size_t end = text.find('\n', start);
          // A last line without a line break is still taken; `start` then lies past the end and
          // the loop stops.
          if (end == std::string::npos) end = text.size();
          const std::string_view line = std::string_view(text).substr(start, end - start);
          start = end + 1;
          // After a refused run the remaining lines are copied as they stand, neither checked nor
          // sent, so their order is kept for the next attempt.
          if (!ok) {
            kept.append(line);
            kept += '\n';
            continue;
          }
          std::string id;
          long long offset = -1;
          LoggedRun run;
          std::string why;
          if (!ReadPendingLine(line, id, offset)) {
            if (!line.empty()) notes += "; a line of the pending file is not \"RUN OFFSET\": dropped";
            continue;
          }
          if (!RunAt(logPath, offset, id, run, why)) {
            notes += "; pending run " + id + " dropped: " + Line(why) + " (KesvoPlan --upload sends the log's runs)";
            continue;
          }
          const ResultsDatabase::Sent sent = database.Send(run, why);
          // This counts every result other than Added as present, Failed included; the Failed
          // branch below takes that one back.
          if (counts) ++(sent == ResultsDatabase::Sent::Added ? counts->sent : counts->present);
          if (sent == ResultsDatabase::Sent::Failed) {
            if (counts) --counts->present;
            ok = false;
            reason = "pending run " + id + ": " + why;
            kept.append(line);
            kept += '\n';
          }
        }
        return kept;
      },
      fileReason);
  // Runs may already be committed when the rewrite fails. If their lines remain in the file,
  // sending them again only yields Present.
  if (!rewritten) {
    reason = "the pending file " + Line(PendingRunsPath(logPath)) + ": " + fileReason;
    return false;
  }
  return ok;
}

}  // namespace

bool CheckDatabaseText(std::string_view connection, std::string& reason) {
  // The password test comes first because a later refusal, the one for a missing "=", quotes the
  // text in its message.
  if (ConnectionTextHoldsPassword(connection)) {
    reason =
        "the database's connection text holds a password (PWD= or Password=): name a DSN whose "
        "ODBC configuration holds the credentials (the text is not shown)";
    return false;
  }
  if (connection.empty()) {
    reason = "the database's connection text is empty: name it as DSN=NAME";
    return false;
  }
  for (char c : connection) {
    // The cast matters where char is signed: the bytes of a UTF-8 name from 0x80 up would
    // otherwise be negative and count as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      reason = "the database's connection text holds a control character";
      return false;
    }
  }
  if (connection.find('=') == std::string_view::npos) {
    reason = "the database's connection text \"" + ShownText(connection) +
             "\" is not DSN=NAME nor KEY=VALUE pairs";
    return false;
  }
  return true;
}

std::string ChosenDatabase(const std::string& option, const char* environment,
                           const std::string& planDatabase) {
  if (!option.empty()) return option;
  // Covers both an unset variable (null) and one set to nothing; either way the plan's own choice
  // applies.
  if (environment && *environment) return environment;
  return planDatabase;
}

std::string PendingRunsPath(const std::string& logPath) { return logPath + ".pending"; }

std::string PendingLine(std::string_view id, long long offset) {
  return std::string(id) + " " + DecimalText(static_cast<int64_t>(offset)) + "\n";
}

bool ReadPendingLine(std::string_view line, std::string& id, long long& offset) {
  const size_t blank = line.find(' ');
  // The first blank must follow exactly 32 id characters. On any refusal `id` and `offset` keep
  // their old values, since they are set only after all tests.
  if (blank == std::string_view::npos || !IsRunId(line.substr(0, blank))) return false;
  const std::string_view digits = line.substr(blank + 1);
  // Written without leading zeros: one text per offset.
  if (digits.empty() || digits.size() > 18 || (digits.size() > 1 && digits[0] == '0') ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  id = line.substr(0, blank);
  offset = 0;
  // At most 18 digits get here, so the value stays below 10^18 and cannot overflow. "120" builds
  // up as 1, 12, 120.
  for (char c : digits) offset = offset * 10 + (c - '0');
  return true;
}

std::vector<LoggedRun> LoggedRunsOfText(std::string_view text) {
  std::vector<LoggedRun> runs;
  bool going = true;
  RunCollector collector([&](LoggedRun& run) {
    // A copy, since the collector clears its run afterwards. Returning true keeps the reading
    // going to the end of the text.
    runs.push_back(run);
    return true;
  });
  CsvRecords<Deliver> records(Deliver{&collector, &going});
  records.Feed(text.data(), text.size());
  records.Finish();
  return runs;
}

bool ResultsDatabase::EnsureTable(const char* name, const char* create, std::string& reason) {
  bool exists = false;
  if (!sql_.TableExists(name, exists, reason)) return false;
  if (exists || sql_.Execute(create, {}, reason)) return true;
  // Another station may have made it meanwhile.
  std::string ignored;
  // The CREATE's error stays in `reason` while the second look's own error is discarded. When the
  // table turns out to exist, the result is true although `reason` may hold text, so callers must
  // go by the result.
  return sql_.TableExists(name, exists, ignored) && exists;
}

bool ResultsDatabase::Open(const std::string& connection, std::string& reason) {
  if (!CheckDatabaseText(connection, reason)) return false;
  if (!sql_.Connect(connection, kDatabaseLoginSeconds, reason)) return false;
  // kesvo_runs comes first because kesvo_checks refers to it. Automatic commits go off only after
  // both tables exist, so that from then on Send decides when rows are committed.
  if (!EnsureTable("kesvo_runs", kCreateRuns, reason) ||
      !EnsureTable("kesvo_checks", kCreateChecks, reason) || !sql_.SetAutocommit(false, reason)) {
    sql_.Disconnect();
    return false;
  }
  return true;
}

ResultsDatabase::Sent ResultsDatabase::Send(const LoggedRun& run, std::string& reason) {
  // The test for no rows must stay first: back() and Id() both read the last row.
  if (run.rows.empty() || !IsVerdictRow(run.rows.back()) || !IsRunId(run.Id())) {
    reason = "not a whole run";
    return Sent::Failed;
  }
  const LogRecord& verdict = run.rows.back();
  bool present = false;
  std::string ignored;
  if (!sql_.Query("SELECT run_id FROM kesvo_runs WHERE run_id = ?", {SqlValue::Text(run.Id())},
                  {SqlValue::Kind::Text}, [&](const auto&) { present = true; }, reason)) {
    // With automatic commits off, even the SELECT can open a transaction, so each way out of Send
    // ends it. The error of this call is discarded to keep the query's reason.
    sql_.EndTransaction(false, ignored);
    return Sent::Failed;
  }
  if (present) {
    sql_.EndTransaction(true, ignored);
    return Sent::Present;
  }
  // Receives the SQLSTATE of a failed INSERT. Its first two characters are the class, and class 23
  // is a violated constraint such as a duplicate key ("23000").
  std::string state;
  bool ok = sql_.Execute(
      "INSERT INTO kesvo_runs (run_id, run_time, unit, plan_name, plan_sha256, station, software, "
      "module_version, calibration_sha256, verdict) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {SqlValue::Text(run.Id()), SqlValue::Text(verdict[kColumnTime]), SqlValue::Text(verdict[kColumnUnit]),
       SqlValue::Text(verdict[kColumnPlan]), SqlValue::Text(verdict[kColumnPlanSha256]),
       SqlValue::Text(verdict[kColumnStation]), SqlValue::Text(verdict[kColumnSoftware]),
       SqlValue::Text(verdict[kColumnModule]), SqlValue::Text(verdict[kColumnCalibrationSha256]),
       SqlValue::Text(verdict[kColumnVerdict])},
      reason, &state);
  // The verdict row is last and is not a check; its fields fill the kesvo_runs row above. A run
  // with only a verdict gives 0 here and writes no check rows.
  const size_t checks = run.rows.size() - 1;
  // With 250 checks the batches are rows 0-99, 100-199 and 200-249. A failed statement ends the
  // loop through `ok`.
  for (size_t first = 0; ok && first < checks; first += kChecksPerInsert) {
    const size_t last = std::min(checks, first + kChecksPerInsert);
    std::string sql =
        "INSERT INTO kesvo_checks (run_id, row_position, step, check_name, measured, low_limit, "
        "high_limit, verdict) VALUES ";
    std::vector<SqlValue> parameters;
    for (size_t i = first; i < last; ++i) {
      const LogRecord& row = run.rows[i];
      sql += i == first ? "(?, ?, ?, ?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?, ?, ?, ?)";
      // The eight values must follow the column list above. The position is i + 1 over the whole
      // run, so the second batch starts at 101. The loop takes each value by copy because the
      // elements of a braced list are const and cannot be moved from.
      for (SqlValue value :
           {SqlValue::Text(run.Id()), SqlValue::Number(DecimalText(static_cast<int64_t>(i + 1))),
            SqlValue::Text(row[kColumnStep]), SqlValue::Text(row[kColumnCheck]), SqlValue::Number(row[kColumnMeasured]),
            SqlValue::Number(row[kColumnLow]), SqlValue::Number(row[kColumnHigh]), SqlValue::Text(row[kColumnVerdict])}) {
        parameters.push_back(std::move(value));
      }
    }
    ok = sql_.Execute(sql, parameters, reason, &state);
  }
  if (ok && sql_.EndTransaction(true, reason)) return Sent::Added;
  // Rolls back first in either case, so no run is left with only part of its checks. A duplicate
  // key then counts as Present, not as a failure.
  sql_.EndTransaction(false, ignored);
  // A key met twice: the same run sent meanwhile by another upload.
  if (state.substr(0, 2) == "23") return Sent::Present;
  return Sent::Failed;
}

bool ResultsDatabase::ReadRecords(const LogRecordSink& row, std::string& reason) {
  using Kind = SqlValue::Kind;
  LogRecord record, verdict;
  bool open = false;
  // The LEFT JOIN keeps runs that have no checks. The ORDER BY is needed by the callback, which
  // recognises a new run only by a changed id and so needs a run's rows side by side.
  const bool read = sql_.Query(
      "SELECT r.run_id, r.run_time, r.unit, r.plan_name, r.plan_sha256, r.station, r.software, "
      "r.module_version, r.calibration_sha256, r.verdict, c.row_position, c.step, c.check_name, "
      "c.measured, c.low_limit, c.high_limit, c.verdict FROM kesvo_runs r "
      "LEFT JOIN kesvo_checks c ON c.run_id = r.run_id "
      "ORDER BY r.run_time, r.run_id, c.row_position",
      {},
      {Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Text,
       Kind::Text, Kind::Text, Kind::Text, Kind::Number, Kind::Text, Kind::Text, Kind::Number,
       Kind::Number, Kind::Number, Kind::Text},
      [&](const std::vector<SqlValue>& c) {
        // The verdict row is held back until the next run begins. Joined rows A1, A2, B1 come out
        // as A1, A2, verdict of A, B1, verdict of B.
        if (open && verdict[kColumnRun] != c[0].text) row(verdict.data());
        open = true;
        // The target follows the log's column order, while the c[] indexes follow the SELECT list;
        // a change to either has to be matched here.
        verdict = LogRecord{c[1].text, c[2].text, c[3].text, "", "verdict", "", "", "",
                            c[9].text, c[5].text, c[6].text, c[7].text, c[4].text, c[8].text,
                            c[0].text};
        if (c[10].kind == Kind::Null) return;  // a run without checks
        // Starts from the verdict row to take over the fields shared by the whole run, then
        // replaces the six that belong to the check.
        record = verdict;
        record[kColumnStep] = c[11].text;
        record[kColumnCheck] = c[12].text;
        record[kColumnMeasured] = c[13].text;
        record[kColumnLow] = c[14].text;
        record[kColumnHigh] = c[15].text;
        record[kColumnVerdict] = c[16].text;
        row(record.data());
      },
      reason);
  // No later row releases the last run's verdict, so it is handed over here, but not after a
  // failed read, whose last run may be incomplete.
  if (read && open) row(verdict.data());
  std::string ignored;
  sql_.EndTransaction(true, ignored);
  return read;
}

std::string SendRunToDatabase(const std::string& connection, const std::string& logPath,
                              long long offset, std::string_view tracedRows) {
  const std::vector<LoggedRun> runs = LoggedRunsOfText(tracedRows);
  const std::string id = runs.empty() ? std::string("?") : runs.back().Id();
  ResultsDatabase database;
  std::string reason, notes;
  bool sent = false;
  // If a pending run is refused, this run is not tried at all; it joins the pending file behind
  // the others.
  if (database.Open(connection, reason) && SendPendingRuns(database, logPath, notes, reason)) {
    sent = !runs.empty() && database.Send(runs.back(), reason) != ResultsDatabase::Sent::Failed;
  }
  // Notes about dropped pending lines are reported even when this run went through. Each begins
  // with "; ", so they can be appended to any text.
  if (sent) return notes.empty() ? std::string() : "the results database " + Line(connection) + notes;
  std::string line = "the run " + id + " was not written to the results database " +
                     Line(connection) + ": " + Line(reason);
  const std::string pending = PendingRunsPath(logPath);
  std::string why;
  if (offset < 0) {
    line += "; it cannot be kept pending (a log of the old form holds no run ids)";
  } else if (!AppendPendingLine(pending, PendingLine(id, offset), why)) {
    line += "; it cannot be kept pending in " + Line(pending) + " (" + Line(why) +
            "): send it with KesvoPlan --upload " + Line(logPath);
  } else {
    line += "; kept pending in " + Line(pending) + " for the next run or KesvoPlan --upload";
  }
  return line + notes;
}

bool UploadLog(const std::string& connection, const std::string& logPath, UploadCounts& counts,
               std::string& reason) {
  ResultsDatabase database;
  std::string notes;
  UploadCounts pending;
  if (!database.Open(connection, reason) ||
      !SendPendingRuns(database, logPath, notes, reason, &pending)) {
    return false;
  }
  // The pending runs just sent are met again in the log, as present.
  counts.sent = pending.sent;
  // Starting below zero cancels that second meeting. With 2 pending runs sent and a log of 5 runs,
  // 1 of them already there before, present goes from -2 to 1 and sent from 2 to 4. The counts
  // hold only after a full pass; an early stop can leave present negative.
  counts.present = -pending.sent;
  bool ok = true, going = true;
  RunCollector collector([&](LoggedRun& run) {
    std::string why;
    switch (database.Send(run, why)) {
      case ResultsDatabase::Sent::Added:
        ++counts.sent;
        return true;
      case ResultsDatabase::Sent::Present:
        ++counts.present;
        return true;
      case ResultsDatabase::Sent::Failed:
        break;
    }
    // The first refused run ends the upload. Runs sent before it stay committed, and a repeated
    // upload finds them present.
    reason = "run " + run.Id() + ": " + why;
    ok = false;
    return false;
  });
  CsvRecords<Deliver> records(Deliver{&collector, &going});
  // Reads from byte 0, header included; the collector passes over a row whose first field is
  // "time".
  if (!ReadLogFrom(logPath, 0, [&](const char* data, size_t size) {
        records.Feed(data, size);
        return going;
      }, reason)) {
    return false;
  }
  if (going) records.Finish();
  return ok;
}

bool SummariseDatabase(const std::string& connection, const SummaryFilter& filter,
                       LogSummary& summary, std::string& reason) {
  ResultsDatabase database;
  if (!database.Open(connection, reason)) return false;
  // The summary pulls its rows through this callback while it runs, so the open connection only
  // has to last until the call returns.
  return SummariseLogRecords("database " + connection, filter,
                             [&](const LogRecordSink& row, std::string& why) {
                               return database.ReadRecords(row, why);
                             },
                             summary, reason);
}
