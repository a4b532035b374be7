#include "plan/ResultsLog.h"

#include <algorithm>

#include "core/FileStore.h"
#include "core/Sha256.h"
#include "plan/PlanResults.h"
#include "plan/TestPlan.h"

namespace {

// A name written into every row of a run (a unit's serial number, a
// station): not empty, at most `maxBytes` bytes, no control characters.
bool CheckRowName(std::string_view name, const char* what, size_t maxBytes, std::string& reason) {
  if (name.empty()) {
    reason = std::string(what) + " is empty";
    return false;
  }
  if (name.size() > maxBytes) {
    reason = std::string(what) + " is longer than " + std::to_string(maxBytes) + " bytes";
    return false;
  }
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      reason = std::string(what) + " holds a control character";
      return false;
    }
  }
  // "SN-1 " and "SN-1" would be two units (or stations) of one label.
  if (name.find_first_not_of(' ') == std::string_view::npos) {
    reason = std::string(what) + " is blank";
    return false;
  }
  if (name.front() == ' ' || name.back() == ' ') {
    reason = std::string(what) + " begins or ends with a blank";
    return false;
  }
  return true;
}

}  // namespace

bool CheckUnitText(std::string_view unit, std::string& reason) {
  return CheckRowName(unit, "the unit's serial number", kMaxUnitBytes, reason);
}

bool CheckStationText(std::string_view station, std::string& reason) {
  return CheckRowName(station, "the station's name", kMaxStationBytes, reason);
}

namespace {

bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

bool IsAbsolute(const std::string& path) {
  if (!path.empty() && IsSeparator(path[0])) return true;
#ifdef _WIN32
  // "C:\..." or "C:/..."; "C:name" is relative to a drive's current folder
  // and is taken as written.
  if (path.size() >= 2 && path[1] == ':') return true;
#endif
  return false;
}

}  // namespace

std::string PlanLogPath(const std::string& planPath, const TestPlan& plan) {
  size_t folderEnd = planPath.size();
  while (folderEnd > 0 && !IsSeparator(planPath[folderEnd - 1])) --folderEnd;
  if (!plan.report.empty()) {
    if (IsAbsolute(plan.report)) return plan.report;
    return planPath.substr(0, folderEnd) + plan.report;
  }
  std::string base = planPath;
  constexpr std::string_view kPlanSuffix = ".plan";
  if (base.size() - folderEnd > kPlanSuffix.size() &&
      std::string_view(base).substr(base.size() - kPlanSuffix.size()) == kPlanSuffix) {
    base.resize(base.size() - kPlanSuffix.size());
  }
  return base + ".results.csv";
}

std::string PlanUnitReportFolder(const std::string& planPath, const TestPlan& plan) {
  if (plan.unitReports.empty() || IsAbsolute(plan.unitReports)) return plan.unitReports;
  size_t folderEnd = planPath.size();
  while (folderEnd > 0 && !IsSeparator(planPath[folderEnd - 1])) --folderEnd;
  return planPath.substr(0, folderEnd) + plan.unitReports;
}

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
}  // namespace

// The byte order mark, the longer header and a CR LF.
const size_t kLogHeadBytes = kByteOrderMark.size() + std::string_view(kPlanReportHeader).size() + 2;

const char* const kNotALogReason =
    "not a results log: its first line is not a results log's header (nothing was written to it)";

bool ResultsLog::Open(const std::string& path, std::string& reason) {
  Close();
  path_ = path;
  // Read and write: the first line and the last byte are read (a file the
  // user may not write fails here and is left as it is). ReadHead is each
  // platform's own.
  if (OpenOutsideFile(path, OutsideAccess::Append, handle_, reason) != OutsideOpen::Ok) return false;
  long long bytes = 0;
  char last = '\n';
  if (!ReadHead(head_, bytes, last, reason)) {
    Close();
    return false;
  }
  if (head_ == LogHead::NotLog) {
    reason = kNotALogReason;
    Close();
    return false;
  }
  return true;
}

bool RewritePendingFile(const std::string& path,
                        const std::function<std::string(const std::string& text)>& keep,
                        std::string& reason) {
  intptr_t handle = kNoFileHandle;
  // Opened to read first: a missing file stays missing.
  switch (OpenOutsideFile(path, OutsideAccess::Read, handle, reason)) {
    case OutsideOpen::Ok:
      CloseOutsideFile(handle);
      break;
    case OutsideOpen::Missing:
      return true;
    default:
      return false;
  }
  if (OpenOutsideFile(path, OutsideAccess::Append, handle, reason) != OutsideOpen::Ok) return false;
  const bool ok = RewriteLockedPendingFile(handle, keep, reason);
  CloseOutsideFile(handle);
  return ok;
}

LogHead ReadLogHead(std::string_view first, long long logBytes) {
  if (logBytes <= 0) return LogHead::Empty;
  const std::string_view header = kPlanReportHeader;
  // A header cut off by a writer that was killed (ours write no byte order
  // mark): the whole file is a prefix of the header.
  if (static_cast<long long>(first.size()) == logBytes && first.size() <= header.size() &&
      header.substr(0, first.size()) == first) {
    return LogHead::TornHeader;
  }
  if (first.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    first.remove_prefix(kByteOrderMark.size());
  }
  const size_t end = first.find('\n');
  if (end == std::string_view::npos) return LogHead::NotLog;
  std::string_view line = first.substr(0, end);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line == kPlanReportHeader) return LogHead::Traced;
  if (line == kNineColumnHeader) return LogHead::Nine;
  return LogHead::NotLog;
}

std::string LogAppendText(LogHead head, long long logBytes, char lastByte, const LogRows& rows) {
  const std::string& chosen = head == LogHead::Nine ? rows.nine : rows.traced;
  std::string text;
  text.reserve(chosen.size() + kLogHeadBytes);
  if (head == LogHead::Empty || head == LogHead::TornHeader) {
    // The header, or the part of it a torn header lacks.
    const std::string_view header = kPlanReportHeader;
    const size_t have = head == LogHead::Empty ? 0 : static_cast<size_t>(logBytes);
    text.append(header.substr(std::min(have, header.size())));
    text += '\n';
  } else if (lastByte != '\n') {
    text += '\n';
  }
  text.append(chosen);
  return text;
}

std::string OldFormLogNote(const std::string& path) {
  return (path.empty() ? std::string("the log") : "the results log " + path) +
         " has the nine columns of the old form: the run is logged without its station, "
         "software, module, hashes and run id";
}

FileRead FileFingerprint(const std::string& path, std::string& fingerprint, std::string& reason) {
  Sha256 digest;
  const FileRead outcome = ReadFilePieces(
      path,
      [&](const char* bytes, size_t count) {
        digest.Update(bytes, count);
        return true;
      },
      reason);
  if (outcome == FileRead::Ok) fingerprint = DigestPrefix(digest.Finish());
  return outcome;
}
