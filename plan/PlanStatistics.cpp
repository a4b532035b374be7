#include "plan/PlanStatistics.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/Numbers.h"
#include "core/TextRules.h"
#include "plan/PlanResults.h"
#include "views/CsvExport.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

const char* const kSummaryCsvHeader =
    "plan,step,check,low,high,units,runs,aborted,first_pass_yield,final_yield,figures,failures,"
    "mean,sd,min,max,cpk";

namespace {

constexpr size_t kFieldCount = 9;
enum Field { kTime, kUnit, kPlan, kStep, kCheck, kMeasured, kLow, kHigh, kVerdict };
// A field longer than this is no field of a results log; reading it stops
// there, so one endless line cannot fill the memory.
constexpr size_t kMaxFieldBytes = 64 * 1024;

// Opens `path` for reading when it is a regular file. A FIFO or a device is
// refused without blocking: on POSIX it is opened non-blocking and checked
// before any read; on Windows only a disk file is read.
std::FILE* OpenRegularFile(const std::string& path, std::string& reason) {
#ifdef _WIN32
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    reason = std::string("cannot open: ") + (errno ? std::strerror(errno) : "unknown error");
    return nullptr;
  }
  if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))) != FILE_TYPE_DISK) {
    std::fclose(file);
    reason = "not a regular file";
    return nullptr;
  }
  return file;
#else
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = std::string("cannot open: ") + std::strerror(errno);
    return nullptr;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    reason = S_ISDIR(info.st_mode)    ? "a directory, not a file"
             : S_ISFIFO(info.st_mode) ? "a FIFO, not a regular file"
                                      : "not a regular file";
    close(fd);
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = fdopen(fd, "rb");
  if (!file) {
    reason = std::string("cannot open: ") + std::strerror(errno);
    close(fd);
  }
  return file;
#endif
}

// Splits the bytes of a CSV file into records as they arrive, keeping only
// the record being read. Each record goes to `onRecord(fields, count, sound,
// torn, line)`: the first kFieldCount fields, the number of fields, whether
// the quoting was sound and no field too long, whether the data ended inside
// it, and the line it starts on. A CR before a record's LF is dropped.
template <typename OnRecord>
class CsvRecords {
 public:
  explicit CsvRecords(OnRecord onRecord) : onRecord_(std::move(onRecord)) {}

  void Feed(const char* data, size_t size) {
    const char* p = data;
    const char* const end = data + size;
    while (p < end) {
      started_ = true;
      switch (state_) {
        case State::FieldStart:
          if (*p == '"') {
            ++p;
            quoted_ = true;
            state_ = State::Quoted;
            break;
          }
          state_ = State::Unquoted;
          [[fallthrough]];
        case State::Unquoted: {
          // The field's ordinary bytes at once, then what ends them.
          const char* stop = p;
          while (stop < end && *stop != ',' && *stop != '\n' && *stop != '"') ++stop;
          Append(p, static_cast<size_t>(stop - p));
          p = stop;
          if (p == end) break;
          const char c = *p++;
          if (c == ',') {
            EndField();
          } else if (c == '\n') {
            EndRecord();
          } else {
            sound_ = false;  // a quote inside an unquoted field
            Append(&c, 1);
          }
          break;
        }
        case State::Quoted: {
          const char* stop = p;
          for (; stop < end && *stop != '"'; ++stop) line_ += *stop == '\n';
          Append(p, static_cast<size_t>(stop - p));
          p = stop;
          if (p < end) {
            ++p;
            state_ = State::AfterQuote;
          }
          break;
        }
        case State::AfterQuote: {
          const char c = *p++;
          if (c == '"') {
            Append(&c, 1);
            state_ = State::Quoted;
          } else if (c == ',') {
            EndField();
          } else if (c == '\n') {
            EndRecord();
          } else if (c == '\r') {
            state_ = State::AfterQuoteReturn;
          } else {
            sound_ = false;  // text after a closing quote
          }
          break;
        }
        case State::AfterQuoteReturn:
          if (*p == '\n') {
            ++p;
            EndRecord();
          } else {
            sound_ = false;
            state_ = State::AfterQuote;
          }
          break;
      }
    }
  }

  // Hands on a record the data ended inside, if any.
  void Finish() {
    if (started_) Deliver(true);
  }

 private:
  enum class State { FieldStart, Unquoted, Quoted, AfterQuote, AfterQuoteReturn };

  void Append(const char* bytes, size_t count) {
    if (count_ >= kFieldCount || count == 0) return;
    std::string& field = fields_[count_];
    const size_t room = kMaxFieldBytes - field.size();
    if (count > room) {
      sound_ = false;
      count = room;
    }
    field.append(bytes, count);
  }

  void EndField() {
    ++count_;
    if (count_ < kFieldCount) fields_[count_].clear();
    quoted_ = false;
    state_ = State::FieldStart;
  }

  void EndRecord() {
    if (!quoted_ && count_ < kFieldCount && !fields_[count_].empty() &&
        fields_[count_].back() == '\r') {
      fields_[count_].pop_back();
    }
    Deliver(false);
    ++line_;
    recordLine_ = line_;
  }

  void Deliver(bool torn) {
    onRecord_(fields_, count_ + 1, sound_ && !(torn && state_ == State::Quoted), torn,
              recordLine_);
    count_ = 0;
    fields_[0].clear();
    sound_ = true;
    started_ = quoted_ = false;
    state_ = State::FieldStart;
  }

  OnRecord onRecord_;
  std::string fields_[kFieldCount];
  size_t count_ = 0;
  bool sound_ = true, started_ = false, quoted_ = false;
  State state_ = State::FieldStart;
  int64_t line_ = 1, recordLine_ = 1;
};

bool IsNumberField(const std::string& text, double& value) {
  if (text.empty()) return true;
  const RealTextResult read = ReadRealText(text);
  if (!read.ok || !std::isfinite(read.value)) return false;
  value = read.value;
  return true;
}

// Names read from the log as they are shown: control characters as \xNN.
std::string Shown(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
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
      for (size_t i = 1; i < std::min(count, kFieldCount); ++i) row += ',' + fields[i];
      if (!sound || count != kFieldCount || row != kPlanReportHeader) notLog_ = true;
      return;
    }
    if (count == 1 && fields[0].empty()) return;  // a blank line
    ++summary_.rows;
    std::string problem;
    double measured = 0, low = 0, high = 0;
    if (!sound) {
      problem = "broken quoting or an overlong field";
    } else if (count != kFieldCount) {
      problem = std::to_string(count) + " fields, not " + std::to_string(kFieldCount);
    } else if (!IsNumberField(fields[kMeasured], measured)) {
      problem = "measured \"" + Shown(fields[kMeasured]) + "\" is not a number";
    } else if (!IsNumberField(fields[kLow], low) || !IsNumberField(fields[kHigh], high)) {
      problem = "a limit is not a number";
    }
    const bool isVerdict = problem.empty() && fields[kStep].empty() && fields[kCheck] == "verdict";
    const std::string& verdict = fields[kVerdict];
    if (problem.empty() && verdict != "PASS" && verdict != "FAIL" &&
        !(isVerdict && verdict == "ABORTED")) {
      problem = "verdict \"" + Shown(verdict) + "\" is not " +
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
    Problem(runLine_, "the run of unit \"" + Shown(unit_) + "\" at " + Shown(time_) +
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
  std::FILE* file = OpenRegularFile(path, reason);
  if (!file) return false;
  LogReading reading(summary);
  std::vector<char> chunk(1 << 16);
  bool failed = false;
  for (;;) {
    const size_t n = std::fread(chunk.data(), 1, chunk.size(), file);
    if (!reading.Feed(chunk.data(), n)) break;
    if (n < chunk.size()) {
      failed = std::ferror(file) != 0;
      break;
    }
  }
  const int error = errno;
  std::fclose(file);
  if (failed) {
    reason = std::string("cannot read: ") + std::strerror(error ? error : EIO);
    return false;
  }
  return reading.Finish(reason);
}

bool SummariseResultsLogText(std::string_view text, LogSummary& summary, std::string& reason) {
  summary = LogSummary{};
  LogReading reading(summary);
  reading.Feed(text.data(), text.size());
  return reading.Finish(reason);
}

namespace {

// Characters of UTF-8 text: every byte but a continuation byte starts one.
size_t Characters(std::string_view text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// `text` after `indent` blanks, as lines of at most kSummaryTextWidth
// characters: broken at the last blank that fits, or inside a word (between
// characters) when none does; the following lines are indented two more.
void AppendWrapped(std::vector<std::string>& lines, size_t indent, std::string_view text) {
  size_t margin = indent;
  while (true) {
    const size_t room = kSummaryTextWidth > margin + 8 ? kSummaryTextWidth - margin : 8;
    if (Characters(text) <= room) {
      lines.push_back(std::string(margin, ' ') + std::string(text));
      return;
    }
    // The byte offset just past `room` characters.
    size_t cut = 0;
    for (size_t seen = 0; cut < text.size(); ++cut) {
      if ((static_cast<unsigned char>(text[cut]) & 0xC0) != 0x80 && seen++ == room) break;
    }
    size_t next = cut;
    const size_t blank = text.substr(0, cut + 1).rfind(' ');
    if (blank != std::string_view::npos && blank > 0) {
      cut = blank;
      next = blank + 1;
    }
    lines.push_back(std::string(margin, ' ') + std::string(text.substr(0, cut)));
    text.remove_prefix(next);
    margin = indent + 2;
  }
}

std::string Padded(std::string_view text, size_t width) {
  std::string out(text);
  if (out.size() < width) out.resize(width, ' ');
  return out;
}

std::string RightAligned(std::string text, size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// "  label          value" with the values' right ends in one column.
std::string CountLine(std::string_view label, const std::string& value) {
  return "  " + Padded(label, 18) + RightAligned(value, 8);
}

// Two figures side by side: "      mean       999.020   sd           0.000".
std::string FigureLine(std::string_view label1, const std::string& value1,
                       std::string_view label2, const std::string& value2) {
  std::string line = "      " + Padded(label1, 9) + RightAligned(value1, 9);
  if (!label2.empty()) line += "   " + Padded(label2, 9) + RightAligned(value2, 9);
  return line;
}

std::string Figure(bool has, double value, int decimals) {
  return has ? FormatFixedText(value, 0, decimals) : std::string("-");
}

// The limits as a person reads them: "990 to 1010", "at most 60", ...
std::string LimitsText(const CheckSummary& c) {
  if (c.hasLow && c.hasHigh) return CsvNumberText(c.low) + " to " + CsvNumberText(c.high);
  if (c.hasHigh) return "at most " + CsvNumberText(c.high);
  if (c.hasLow) return "at least " + CsvNumberText(c.low);
  return "no limits";
}

}  // namespace

std::string YieldText(int64_t passed, int64_t units) {
  if (units <= 0) return "-";
  // Tenths of a percent in whole numbers, so a half rounds up exactly.
  const int64_t tenths = (passed * 2000 + units) / (2 * units);
  return DecimalText(tenths / 10) + "." + DecimalText(tenths % 10);
}

std::vector<std::string> SummaryTextLines(const LogSummary& summary) {
  std::vector<std::string> lines;
  int64_t runs = 0;
  for (const PlanSummary& plan : summary.plans) runs += plan.runs;
  AppendWrapped(lines, 0, "Results log: " + Shown(summary.path));
  lines.push_back(CountLine("rows", DecimalText(summary.rows)));
  lines.push_back(CountLine("runs", DecimalText(runs)));
  lines.push_back(CountLine("plans", DecimalText(static_cast<int64_t>(summary.plans.size()))));
  if (summary.rowsNotCounted > 0 || !summary.problems.empty()) {
    lines.push_back("Not counted");
    lines.push_back(CountLine("rows", DecimalText(summary.rowsNotCounted)));
    lines.push_back(CountLine("malformed rows", DecimalText(summary.malformedRows)));
    lines.push_back(CountLine("torn last row", summary.tornLastRow ? "yes" : "no"));
    lines.push_back(CountLine("runs, no verdict", DecimalText(summary.runsWithoutVerdict)));
    for (const std::string& problem : summary.problems) AppendWrapped(lines, 2, problem);
  }
  for (const PlanSummary& plan : summary.plans) {
    lines.emplace_back();
    AppendWrapped(lines, 0, "Plan: " + Shown(plan.plan));
    lines.push_back(CountLine("units", DecimalText(plan.units)));
    lines.push_back(CountLine("runs", DecimalText(plan.runs)));
    lines.push_back(CountLine("aborted runs", DecimalText(plan.aborted)));
    const std::string of = " of " + DecimalText(plan.units) + ")";
    lines.push_back(CountLine("first-pass yield", YieldText(plan.firstPassed, plan.units)) +
                    " %  (" + DecimalText(plan.firstPassed) + of);
    lines.push_back(CountLine("final yield", YieldText(plan.finalPassed, plan.units)) + " %  (" +
                    DecimalText(plan.finalPassed) + of);
    const std::string* step = nullptr;
    for (const CheckSummary& c : plan.checks) {
      if (!step || *step != c.step) {
        step = &c.step;
        AppendWrapped(lines, 2, Shown(c.step));
      }
      AppendWrapped(lines, 4, Shown(c.check) + ": " + LimitsText(c));
      const bool has = c.figures > 0;
      lines.push_back(FigureLine("runs", DecimalText(c.runs), "failures", DecimalText(c.failures)));
      lines.push_back(FigureLine("mean", Figure(has, c.mean, 3), "sd",
                                 Figure(c.hasDeviation, c.deviation, 3)));
      lines.push_back(FigureLine("min", Figure(has, c.minimum, 2), "max",
                                 Figure(has, c.maximum, 2)));
      lines.push_back(FigureLine("measured", DecimalText(c.figures), "Cpk",
                                 Figure(c.hasCpk, c.cpk, 2)));
    }
  }
  return lines;
}

std::string SummaryCsv(const LogSummary& summary) {
  std::string out = kSummaryCsvHeader;
  out += '\n';
  auto number = [&out](bool has, double value) {
    if (has) AppendCsvNumber(out, value);
    out += ',';
  };
  for (const PlanSummary& plan : summary.plans) {
    AppendCsvField(out, plan.plan);
    out += ",,,,,";
    for (int64_t count : {plan.units, plan.runs, plan.aborted}) out += DecimalText(count) + ',';
    if (plan.units > 0) {
      out += YieldText(plan.firstPassed, plan.units) + ',' +
             YieldText(plan.finalPassed, plan.units) + ',';
    } else {
      out += ",,";
    }
    out += ",,,,,,\n";
    for (const CheckSummary& c : plan.checks) {
      for (const std::string* field : {&plan.plan, &c.step, &c.check}) {
        AppendCsvField(out, *field);
        out += ',';
      }
      number(c.hasLow, c.low);
      number(c.hasHigh, c.high);
      out += ',' + DecimalText(c.runs) + ",,,," + DecimalText(c.figures) + ',' +
             DecimalText(c.failures) + ',';
      const bool has = c.figures > 0;
      number(has, c.mean);
      number(c.hasDeviation, c.deviation);
      number(has, c.minimum);
      number(has, c.maximum);
      if (c.hasCpk) AppendCsvNumber(out, c.cpk);
      out += '\n';
    }
  }
  return out;
}

int RunSummaryCommand(int argc, char** argv) {
  constexpr int kRead = 0, kUnusable = 2;
  const char* const usage = "usage: KesvoPlan --summary LOG [--csv]\n";
  std::string log;
  bool hasLog = false, csv = false;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const char* problem = nullptr;
    if (arg == "--help") {
      std::fputs(usage, stdout);
      return kRead;
    } else if (arg == "--csv") {
      if (csv) problem = "--csv is given twice";
      csv = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "KesvoPlan: unknown option \"%s\"\n%s", Shown(arg).c_str(), usage);
      return kUnusable;
    } else {
      if (hasLog) problem = "more than one log";
      hasLog = true;
      log = arg;
    }
    if (problem) {
      std::fprintf(stderr, "KesvoPlan: %s\n%s", problem, usage);
      return kUnusable;
    }
  }
  if (!hasLog || log.empty()) {
    std::fprintf(stderr, "KesvoPlan: no log given\n%s", usage);
    return kUnusable;
  }
  LogSummary summary;
  std::string reason;
  if (!SummariseResultsLog(log, summary, reason)) {
    std::fprintf(stderr, "KesvoPlan: cannot read the log %s: %s\n", Shown(log).c_str(),
                 reason.c_str());
    return kUnusable;
  }
  if (csv) {
    const std::string text = SummaryCsv(summary);
    std::fwrite(text.data(), 1, text.size(), stdout);
    // What was not counted, where a person sees it.
    if (summary.rowsNotCounted > 0) {
      std::fprintf(stderr, "KesvoPlan: %s: %s rows not counted\n", Shown(log).c_str(),
                   DecimalText(summary.rowsNotCounted).c_str());
    }
    for (const std::string& problem : summary.problems) {
      std::fprintf(stderr, "KesvoPlan: %s: %s\n", Shown(log).c_str(), problem.c_str());
    }
  } else {
    for (const std::string& line : SummaryTextLines(summary)) std::printf("%s\n", line.c_str());
  }
  std::fflush(stdout);
  return kRead;
}
