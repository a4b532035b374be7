#include "plan/PlanStatistics.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/FileStore.h"
#include "core/Numbers.h"
#include "core/ShownText.h"
#include "core/TextRules.h"
#include "plan/LogRecords.h"
#include "plan/PlanResults.h"

namespace {

enum Field { kTime, kUnit, kPlan, kStep, kCheck, kMeasured, kLow, kHigh, kVerdict };

bool IsNumberField(const std::string& text, double& value) {
  if (text.empty()) return true;
  const RealTextResult read = ReadRealText(text);
  if (!read.ok || !std::isfinite(read.value)) return false;
  value = read.value;
  return true;
}

// Collects the runs of a log into a LogSummary.
class Summariser {
 public:
  explicit Summariser(LogSummary& summary) : summary_(summary) {}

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
      if (!sound || count != kLogFieldCount || row != kPlanReportHeader) notLog_ = true;
      return;
    }
    if (count == 1 && fields[0].empty()) return;  // a blank line
    ++summary_.rows;
    std::string problem;
    double measured = 0, low = 0, high = 0;
    if (!sound) {
      problem = "broken quoting or an overlong field";
    } else if (count != kLogFieldCount) {
      problem = std::to_string(count) + " fields, not " + std::to_string(kLogFieldCount);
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

    if (open_ && (fields[kTime] != time_ || fields[kUnit] != unit_ || fields[kPlan] != plan_)) {
      DropOpenRun();
    }
    if (!open_) {
      open_ = true;
      time_ = fields[kTime];
      unit_ = fields[kUnit];
      plan_ = fields[kPlan];
      runLine_ = line;
      planIndex_ = PlanIndex(plan_);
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
  struct UnitRuns {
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
    std::unordered_map<std::string, UnitRuns> units;
    int64_t unnamedUnits = 0, unnamedPassed = 0;
  };

  void Problem(int64_t line, const std::string& what) {
    if (summary_.problems.size() < kMaxSummaryProblems) {
      summary_.problems.push_back("line " + std::to_string(line) + ": " + what);
    }
  }

  size_t PlanIndex(const std::string& plan) {
    auto [it, added] = planIndex_Map_.try_emplace(plan, summary_.plans.size());
    if (added) {
      summary_.plans.emplace_back().plan = plan;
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

  void CountRun(const std::string& verdict) {
    PlanSummary& plan = summary_.plans[planIndex_];
    ++plan.runs;
    if (verdict == "ABORTED") ++plan.aborted;
    for (const PendingCheck& p : pending_) {
      CheckSummary& c = plan.checks[p.check];
      ++c.runs;
      if (p.failed) ++c.failures;
      if (!p.hasValue) continue;
      // Welford's running mean and sum of squares: one pass, no cancellation.
      const double n = static_cast<double>(++c.figures);
      if (c.figures == 1) {
        c.minimum = c.maximum = p.value;
      } else {
        c.minimum = std::min(c.minimum, p.value);
        c.maximum = std::max(c.maximum, p.value);
      }
      const double delta = p.value - c.mean;
      c.mean += delta / n;
      plans_[planIndex_].checks[p.check].m2 += delta * (p.value - c.mean);
    }
    const bool passed = verdict == "PASS";
    PlanWork& work = plans_[planIndex_];
    if (unit_.empty()) {
      ++work.unnamedUnits;
      if (passed) ++work.unnamedPassed;
    } else {
      auto [it, added] = work.units.try_emplace(unit_);
      UnitRuns& runs = it->second;
      if (added || time_ < runs.firstTime) {
        runs.firstTime = time_;
        runs.firstPassed = passed;
      }
      if (added || time_ >= runs.lastTime) {
        runs.lastTime = time_;
        runs.lastPassed = passed;
      }
    }
    open_ = false;
    pending_.clear();
  }

  static void FinishCheck(CheckSummary& c, double m2) {
    if (c.figures >= 2) {
      c.hasDeviation = true;
      c.deviation = std::sqrt(m2 / static_cast<double>(c.figures - 1));
    }
    if (c.hasDeviation && c.deviation > 0 && c.hasLow && c.hasHigh) {
      c.hasCpk = true;
      c.cpk = std::min(c.high - c.mean, c.mean - c.low) / (3 * c.deviation);
    }
  }

  static void CountUnits(PlanSummary& plan, const PlanWork& work) {
    plan.units = static_cast<int64_t>(work.units.size()) + work.unnamedUnits;
    plan.firstPassed = plan.finalPassed = work.unnamedPassed;
    for (const auto& [unit, runs] : work.units) {
      plan.firstPassed += runs.firstPassed;
      plan.finalPassed += runs.lastPassed;
    }
  }

  LogSummary& summary_;
  bool headerSeen_ = false, notLog_ = false;
  std::unordered_map<std::string, size_t> planIndex_Map_;
  std::vector<PlanWork> plans_;
  std::string key_;
  // The run being read: its key, where it began, its checks so far.
  bool open_ = false;
  std::string time_, unit_, plan_;
  int64_t runLine_ = 0;
  uint64_t runNumber_ = 0;
  size_t planIndex_ = 0;
  std::vector<PendingCheck> pending_;
};

// A log's bytes read as they come, into a LogSummary.
class LogReading {
 public:
  explicit LogReading(LogSummary& summary) : summariser_(summary), records_(Deliver{&summariser_}) {}

  // False once the first row shows the text is no results log.
  bool Feed(const char* data, size_t size) {
    records_.Feed(data, size);
    return !summariser_.NotLog();
  }

  // After the last byte: false with the reason when the text is no log.
  bool Finish(std::string& reason) {
    records_.Finish();
    if (summariser_.NotLog()) {
      reason = "not a results log: the first row is not \"" + std::string(kPlanReportHeader) + "\"";
      return false;
    }
    summariser_.Finish();
    return true;
  }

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

}  // namespace

bool SummariseResultsLog(const std::string& path, LogSummary& summary, std::string& reason) {
  summary = LogSummary{};
  summary.path = path;
  intptr_t file = kNoFileHandle;
  switch (OpenOutsideFile(path, OutsideAccess::Read, file, reason)) {
    case OutsideOpen::Ok:
      break;
    case OutsideOpen::Directory:
      reason = "a directory, not a file";
      return false;
    case OutsideOpen::Fifo:
      reason = "a FIFO, not a regular file";
      return false;
    default:
      return false;
  }
  LogReading reading(summary);
  std::vector<char> chunk(1 << 16);
  bool failed = false;
  for (;;) {
    const long long n = ReadOutsideFile(file, chunk.data(), chunk.size(), reason);
    if (n < 0) {
      failed = true;
      break;
    }
    if (n == 0 || !reading.Feed(chunk.data(), static_cast<size_t>(n))) break;
  }
  CloseOutsideFile(file);
  if (failed) return false;
  return reading.Finish(reason);
}

bool SummariseResultsLogText(std::string_view text, LogSummary& summary, std::string& reason) {
  summary = LogSummary{};
  LogReading reading(summary);
  reading.Feed(text.data(), text.size());
  return reading.Finish(reason);
}

std::string YieldText(int64_t passed, int64_t units) {
  if (units <= 0) return "-";
  // Tenths of a percent in whole numbers, so a half rounds up exactly.
  const int64_t tenths = (passed * 2000 + units) / (2 * units);
  return DecimalText(tenths / 10) + "." + DecimalText(tenths % 10);
}

