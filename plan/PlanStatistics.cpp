#include "plan/PlanStatistics.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/FileStore.h"
#include "core/Numbers.h"
#include "core/ShownText.h"
#include "core/TextRules.h"
#include "plan/LogRecords.h"
#include "plan/PlanResults.h"

namespace {

enum Field {
  kTime, kUnit, kPlan, kStep, kCheck, kMeasured, kLow, kHigh, kVerdict,
  kStation, kSoftware, kModule, kPlanSha256, kCalibrationSha256, kRun
};
constexpr size_t kNineFields = 9;

bool IsNumberField(const std::string& text, double& value) {
  if (text.empty()) return true;
  const RealTextResult read = ReadRealText(text);
  if (!read.ok || !std::isfinite(read.value)) return false;
  value = read.value;
  return true;
}

// A time text without its "Z": what a run's time and a filter's are compared
// as (a run's "…:05.123Z" then lies after "…:05").
std::string_view TimeWithoutZone(std::string_view time) {
  if (!time.empty() && time.back() == 'Z') time.remove_suffix(1);
  return time;
}

// Whether a run at `time` lies within the filter's times, each compared to
// its own precision: from the start of `since` to the end of `until`.
bool WithinTimes(std::string_view time, const SummaryFilter& filter) {
  time = TimeWithoutZone(time);
  const std::string_view since = TimeWithoutZone(filter.since);
  const std::string_view until = TimeWithoutZone(filter.until);
  if (!since.empty() && time.substr(0, since.size()) < since) return false;
  if (!until.empty() && time.substr(0, until.size()) > until) return false;
  return true;
}

// Collects the runs of one or more logs into a LogSummary.
class Summariser {
 public:
  Summariser(LogSummary& summary, const SummaryFilter& filter)
      : summary_(summary), filter_(filter) {}

  // The next log begins: its header decides its form.
  void NextLog() {
    if (open_) DropOpenRun();
    headerSeen_ = notLog_ = false;
    fields_ = kNineFields;
    ++logNumber_;
  }

  void Record(const std::string* fields, size_t count, bool sound, bool torn, int64_t line) {
    if (notLog_) return;
    if (torn) {
      // Whatever it was meant to be, a row cut off by the end of the file is
      // not counted (a torn header leaves a log without runs).
      headerSeen_ = true;
      summary_.tornLastRow = true;
      ++summary_.rows;
      ++summary_.rowsNotCounted;
      Problem(line, "torn: the file ends inside this row");
      return;
    }
    if (!headerSeen_) {
      headerSeen_ = true;
      std::string_view first = fields[0];
      if (first.substr(0, 3) == "\xEF\xBB\xBF") first.remove_prefix(3);
      std::string row(first);
      for (size_t i = 1; i < std::min(count, kLogFieldCount); ++i) row += ',' + fields[i];
      if (sound && count == kLogFieldCount && row == kPlanReportHeader) {
        fields_ = kLogFieldCount;
      } else if (sound && count == kNineFields && row == kNineColumnHeader) {
        fields_ = kNineFields;
      } else {
        notLog_ = true;
      }
      return;
    }
    if (count == 1 && fields[0].empty()) return;  // a blank line
    ++summary_.rows;
    std::string problem;
    double measured = 0, low = 0, high = 0;
    if (!sound) {
      problem = "broken quoting or an overlong field";
    } else if (count != fields_) {
      problem = std::to_string(count) + " fields, not " + std::to_string(fields_);
    } else if (!IsNumberField(fields[kMeasured], measured)) {
      problem = "measured \"" + ShownText(fields[kMeasured]) + "\" is not a number";
    } else if (!IsNumberField(fields[kLow], low) || !IsNumberField(fields[kHigh], high)) {
      problem = "a limit is not a number";
    }
    const bool isVerdict = problem.empty() && fields[kStep].empty() && fields[kCheck] == "verdict";
    const std::string& verdict = fields[kVerdict];
    if (problem.empty() && verdict != "PASS" && verdict != "FAIL" &&
        !(isVerdict && verdict == "ABORTED")) {
      problem = "verdict \"" + ShownText(verdict) + "\" is not " +
                (isVerdict ? "PASS, FAIL or ABORTED" : "PASS or FAIL");
    }
    if (!problem.empty()) {
      ++summary_.malformedRows;
      ++summary_.rowsNotCounted;
      Problem(line, problem);
      return;
    }

    static const std::string kNone;
    const std::string& runId = fields_ > kNineFields ? fields[kRun] : kNone;
    if (open_ && (fields[kTime] != time_ || fields[kUnit] != unit_ || fields[kPlan] != plan_ ||
                  runId != runId_)) {
      DropOpenRun();
    }
    if (!open_) {
      open_ = true;
      time_ = fields[kTime];
      unit_ = fields[kUnit];
      plan_ = fields[kPlan];
      runId_ = runId;
      station_ = fields_ > kNineFields ? fields[kStation] : kNone;
      const std::string& sha = fields_ > kNineFields ? fields[kPlanSha256] : kNone;
      runLine_ = line;
      planIndex_ = PlanIndex(plan_, sha);
      ++runNumber_;
      pending_.clear();
    }
    if (isVerdict) {
      CountRun(verdict);
      return;
    }
    // A check met again in the same run (steps of one name) is another check.
    PlanWork& work = plans_[planIndex_];
    size_t check = 0;
    for (int occurrence = 1;; ++occurrence) {
      check = CheckIndex(fields, low, high, occurrence);
      if (work.seenInRun.size() <= check) work.seenInRun.resize(check + 1, 0);
      if (work.seenInRun[check] != runNumber_) break;
    }
    work.seenInRun[check] = runNumber_;
    pending_.push_back({check, !fields[kMeasured].empty(), measured, verdict == "FAIL"});
  }

  void Finish() {
    if (open_) DropOpenRun();
    for (size_t p = 0; p < summary_.plans.size(); ++p) {
      for (size_t c = 0; c < summary_.plans[p].checks.size(); ++c) {
        FinishCheck(summary_.plans[p].checks[c], plans_[p].checks[c].m2);
      }
      CountUnits(summary_.plans[p], plans_[p]);
    }
    // Plans and checks met only in runs that were not counted.
    for (PlanSummary& plan : summary_.plans) {
      std::erase_if(plan.checks, [](const CheckSummary& c) { return c.runs == 0; });
    }
    std::erase_if(summary_.plans, [](const PlanSummary& p) { return p.runs == 0; });
  }

  bool NotLog() const { return notLog_; }

 private:
  struct PendingCheck {
    size_t check;
    bool hasValue;
    double value;
    bool failed;
  };
  // A unit's first and last run on one station of one log, in the order of
  // the log's rows.
  struct StationRuns {
    uint64_t log;
    std::string station;
    std::string firstTime, lastTime;
    bool firstPassed = false, lastPassed = false;
  };
  struct CheckWork {
    double m2 = 0;  // sum of squared differences from the running mean
  };
  struct PlanWork {
    std::unordered_map<std::string, size_t> checkIndex;
    std::vector<CheckWork> checks;
    std::vector<uint64_t> seenInRun;  // per check: the last run it came in
    std::unordered_map<std::string, std::vector<StationRuns>> units;
    int64_t unnamedUnits = 0, unnamedPassed = 0;
  };

  void Problem(int64_t line, const std::string& what) {
    if (summary_.problems.size() < kMaxSummaryProblems) {
      // With several logs, the log is named.
      const std::string& path = logNumber_ >= 1 && summary_.paths.size() > 1
                                    ? summary_.paths[logNumber_ - 1]
                                    : std::string();
      const std::string where = path.empty() ? std::string() : path + ": ";
      summary_.problems.push_back(ShownText(where) + "line " + std::to_string(line) + ": " + what);
    }
  }

  size_t PlanIndex(const std::string& plan, const std::string& sha) {
    key_ = plan;
    key_ += '\0';
    key_ += sha;
    auto [it, added] = planIndexMap_.try_emplace(key_, summary_.plans.size());
    if (added) {
      PlanSummary& summary = summary_.plans.emplace_back();
      summary.plan = plan;
      summary.planSha256 = sha;
      plans_.emplace_back();
    }
    return it->second;
  }

  // The check a row of the open run belongs to, added when it is new: by
  // step, check and limits, and the how-manieth time the three come in the
  // run.
  size_t CheckIndex(const std::string* fields, double low, double high, int occurrence) {
    key_.assign(fields[kStep]);
    for (Field field : {kCheck, kLow, kHigh}) {
      key_ += '\0';
      key_ += fields[field];
    }
    if (occurrence > 1) key_ += '\0' + DecimalText(occurrence);
    PlanWork& work = plans_[planIndex_];
    auto found = work.checkIndex.find(key_);
    if (found != work.checkIndex.end()) return found->second;
    const size_t index = work.checks.size();
    work.checkIndex.emplace(key_, index);
    work.checks.emplace_back();
    CheckSummary& c = summary_.plans[planIndex_].checks.emplace_back();
    c.step = fields[kStep];
    if (occurrence > 1) c.step += " (" + DecimalText(occurrence) + ")";
    c.check = fields[kCheck];
    c.hasLow = !fields[kLow].empty();
    c.hasHigh = !fields[kHigh].empty();
    c.low = low;
    c.high = high;
    return index;
  }

  void DropOpenRun() {
    ++summary_.runsWithoutVerdict;
    summary_.rowsNotCounted += static_cast<int64_t>(pending_.size());
    Problem(runLine_, "the run of unit \"" + ShownText(unit_) + "\" at " + ShownText(time_) +
                          " has no verdict row");
    open_ = false;
    pending_.clear();
  }

  // Whether the filter lets the open run through, and it was not counted
  // already from another log.
  bool Counts() {
    if (!filter_.station.empty() && station_ != filter_.station) return false;
    if (!WithinTimes(time_, filter_)) return false;
    if (!runId_.empty() && !runIds_.insert(runId_).second) {
      ++summary_.duplicateRuns;
      return false;
    }
    return true;
  }

  void CountRun(const std::string& verdict) {
    open_ = false;
    if (!Counts()) {
      summary_.rowsLeftOut += static_cast<int64_t>(pending_.size()) + 1;
      pending_.clear();
      return;
    }
    PlanSummary& plan = summary_.plans[planIndex_];
    ++plan.runs;
    if (verdict == "ABORTED") ++plan.aborted;
    for (const PendingCheck& p : pending_) {
      CheckSummary& c = plan.checks[p.check];
      ++c.runs;
      if (p.failed) ++c.failures;
      if (!p.hasValue) continue;
      if (filter_.keepFigures) {
        c.values.push_back(p.value);
        c.valueFailed.push_back(p.failed ? 1 : 0);
      }
      // Welford's running mean and sum of squares: one pass, no cancellation.
      const double n = static_cast<double>(++c.figures);
      if (c.figures == 1) {
        c.minimum = c.maximum = p.value;
      } else {
        c.minimum = std::min(c.minimum, p.value);
        c.maximum = std::max(c.maximum, p.value);
      }
      const double delta = p.value - c.mean;
      // Figures of opposite sign near the largest double overflow their
      // difference; the mean, which lies between them, is then taken in
      // parts that cannot (the spread is then beyond a double: m2 infinite).
      c.mean += std::isinf(delta) ? p.value / n - c.mean / n : delta / n;
      plans_[planIndex_].checks[p.check].m2 += delta * (p.value - c.mean);
    }
    pending_.clear();
    const bool passed = verdict == "PASS";
    PlanWork& work = plans_[planIndex_];
    if (unit_.empty()) {
      ++work.unnamedUnits;
      if (passed) ++work.unnamedPassed;
      return;
    }
    std::vector<StationRuns>& stations = work.units[unit_];
    for (StationRuns& runs : stations) {
      if (runs.log == logNumber_ && runs.station == station_) {
        // Later in this station's log: its later run, whatever its time.
        runs.lastTime = time_;
        runs.lastPassed = passed;
        return;
      }
    }
    stations.push_back({logNumber_, station_, time_, time_, passed, passed});
  }

  static void FinishCheck(CheckSummary& c, double m2) {
    if (c.figures >= 2) {
      c.hasDeviation = true;
      c.deviation = std::sqrt(m2 / static_cast<double>(c.figures - 1));
    }
    if (c.hasDeviation && c.deviation > 0 && c.hasLow && c.hasHigh) {
      c.hasCpk = true;
      c.cp = (c.high - c.low) / (6 * c.deviation);
      c.cpk = std::min(c.high - c.mean, c.mean - c.low) / (3 * c.deviation);
    }
  }

  // A unit's first run is the earliest of its stations' first runs, its last
  // the latest of their last runs, by time (equal times: the one read first,
  // and the one read last).
  static void CountUnits(PlanSummary& plan, const PlanWork& work) {
    plan.units = static_cast<int64_t>(work.units.size()) + work.unnamedUnits;
    plan.firstPassed = plan.finalPassed = work.unnamedPassed;
    for (const auto& [unit, stations] : work.units) {
      const StationRuns* first = &stations.front();
      const StationRuns* last = &stations.front();
      for (const StationRuns& runs : stations) {
        if (TimeWithoutZone(runs.firstTime) < TimeWithoutZone(first->firstTime)) first = &runs;
        if (TimeWithoutZone(runs.lastTime) >= TimeWithoutZone(last->lastTime)) last = &runs;
      }
      plan.firstPassed += first->firstPassed;
      plan.finalPassed += last->lastPassed;
    }
  }

  LogSummary& summary_;
  const SummaryFilter& filter_;
  bool headerSeen_ = false, notLog_ = false;
  size_t fields_ = kNineFields;  // the fields of a row of the log being read
  uint64_t logNumber_ = 0;       // the log being read, from 1
  std::unordered_map<std::string, size_t> planIndexMap_;
  std::vector<PlanWork> plans_;
  std::unordered_set<std::string> runIds_;
  std::string key_;
  // The run being read: its key, where it began, its checks so far.
  bool open_ = false;
  std::string time_, unit_, plan_, runId_, station_;
  int64_t runLine_ = 0;
  uint64_t runNumber_ = 0;
  size_t planIndex_ = 0;
  std::vector<PendingCheck> pending_;
};

// A log's bytes read as they come, into a LogSummary.
class LogReading {
 public:
  LogReading(LogSummary& summary, const SummaryFilter& filter)
      : summariser_(summary, filter), records_(Deliver{&summariser_}) {}

  void NextLog() {
    records_ = CsvRecords<Deliver>(Deliver{&summariser_});
    summariser_.NextLog();
  }

  // False once the first row shows the text is no results log.
  bool Feed(const char* data, size_t size) {
    records_.Feed(data, size);
    return !summariser_.NotLog();
  }

  // After a log's last byte: false with the reason when the text is no log.
  bool EndLog(std::string& reason) {
    records_.Finish();
    if (summariser_.NotLog()) {
      reason = "not a results log: the first row is not a results log's header (\"" +
               std::string(kNineColumnHeader) + "\", with or without the columns that trace a run)";
      return false;
    }
    return true;
  }

  void Finish() { summariser_.Finish(); }

 private:
  struct Deliver {
    Summariser* summariser;
    void operator()(const std::string* fields, size_t count, bool sound, bool torn,
                    int64_t line) const {
      summariser->Record(fields, count, sound, torn, line);
    }
  };
  Summariser summariser_;
  CsvRecords<Deliver> records_;
};

// Reads one log's file into `reading`; false with the reason.
bool ReadLogFile(const std::string& path, LogReading& reading, std::string& reason) {
  OutsideOpen opened = OutsideOpen::Ok;
  const FileRead outcome = ReadFilePieces(
      path, [&](const char* bytes, size_t count) { return reading.Feed(bytes, count); }, reason, &opened);
  if (opened == OutsideOpen::Directory) reason = "a directory, not a file";
  if (opened == OutsideOpen::Fifo) reason = "a FIFO, not a regular file";
  if (outcome != FileRead::Ok) return false;
  return reading.EndLog(reason);
}

}  // namespace

bool CheckSummaryTime(std::string_view text, std::string& reason) {
  // The pattern's digits are 'd'; a text may stop after the date, the hour,
  // the minute or the second, and a fraction of a second may follow.
  constexpr std::string_view kPattern = "dddd-dd-ddTdd:dd:dd";
  std::string_view time = TimeWithoutZone(text);
  size_t fraction = time.size();
  if (time.size() > kPattern.size() && time[kPattern.size()] == '.') fraction = kPattern.size();
  bool ok = fraction == 10 || fraction == 13 || fraction == 16 || fraction == 19;
  for (size_t i = 0; ok && i < fraction; ++i) {
    const char c = time[i];
    ok = kPattern[i] == 'd' ? c >= '0' && c <= '9' : c == kPattern[i];
  }
  if (ok && fraction < time.size()) {
    ok = time.size() > fraction + 1;
    for (size_t i = fraction + 1; ok && i < time.size(); ++i) ok = time[i] >= '0' && time[i] <= '9';
  }
  if (!ok) {
    reason = "the time \"" + ShownText(text) +
             "\" is not a UTC time such as 2026-12-18, 2026-12-18T08:30 or 2026-12-18T08:30:00.123Z";
  }
  return ok;
}

bool SummariseResultsLogs(const std::vector<std::string>& paths, const SummaryFilter& filter,
                          LogSummary& summary, std::string& reason) {
  summary = LogSummary{};
  summary.paths = paths;
  if (!paths.empty()) summary.path = paths.front();
  LogReading reading(summary, filter);
  for (const std::string& path : paths) {
    reading.NextLog();
    if (!ReadLogFile(path, reading, reason)) {
      if (paths.size() > 1) reason = path + ": " + reason;
      return false;
    }
  }
  reading.Finish();
  return true;
}

bool SummariseResultsLog(const std::string& path, LogSummary& summary, std::string& reason) {
  return SummariseResultsLogs({path}, SummaryFilter{}, summary, reason);
}

bool SummariseResultsLogTexts(const std::vector<std::string_view>& texts,
                              const SummaryFilter& filter, LogSummary& summary,
                              std::string& reason) {
  summary = LogSummary{};
  summary.paths.resize(texts.size());
  LogReading reading(summary, filter);
  for (std::string_view text : texts) {
    reading.NextLog();
    reading.Feed(text.data(), text.size());
    if (!reading.EndLog(reason)) return false;
  }
  reading.Finish();
  return true;
}

bool SummariseResultsLogText(std::string_view text, LogSummary& summary, std::string& reason) {
  return SummariseResultsLogTexts({text}, SummaryFilter{}, summary, reason);
}

bool SummariseLogRecords(const std::string& source, const SummaryFilter& filter,
                         const std::function<bool(const LogRecordSink& row, std::string& reason)>& produce,
                         LogSummary& summary, std::string& reason) {
  summary = LogSummary{};
  summary.paths = {source};
  summary.path = source;
  Summariser summariser(summary, filter);
  summariser.NextLog();
  // The traced header first, as a log of that form begins.
  std::string header[kLogFieldCount];
  std::string_view columns = kPlanReportHeader;
  for (size_t i = 0; i < kLogFieldCount; ++i) {
    const size_t comma = columns.find(',');
    header[i] = columns.substr(0, comma);
    columns.remove_prefix(comma == std::string_view::npos ? columns.size() : comma + 1);
  }
  int64_t line = 1;
  summariser.Record(header, kLogFieldCount, true, false, line);
  const bool read = produce(
      [&](const std::string* fields) { summariser.Record(fields, kLogFieldCount, true, false, ++line); },
      reason);
  if (!read) return false;
  summariser.Finish();
  return true;
}

std::string YieldText(int64_t passed, int64_t units) {
  if (units <= 0) return "-";
  // Tenths of a percent in whole numbers, so a half rounds up exactly.
  const int64_t tenths = (passed * 2000 + units) / (2 * units);
  return DecimalText(tenths / 10) + "." + DecimalText(tenths % 10);
}

