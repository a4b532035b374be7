#include "plan/ResultsLog.h"

#include <algorithm>

#include "core/Sha256.h"
#include "plan/PlanResults.h"
#include "plan/TestPlan.h"

bool CheckUnitText(std::string_view unit, std::string& reason) {
  if (unit.empty()) {
    reason = "the unit's serial number is empty";
    return false;
  }
  if (unit.size() > kMaxUnitBytes) {
    reason = "the unit's serial number is longer than " + std::to_string(kMaxUnitBytes) + " bytes";
    return false;
  }
  for (char c : unit) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      reason = "the unit's serial number holds a control character";
      return false;
    }
  }
  return true;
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

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
}  // namespace

// The byte order mark, the longer header and a CR LF.
const size_t kLogHeadBytes = kByteOrderMark.size() + std::string_view(kPlanReportHeader).size() + 2;

const char* const kNotALogReason =
    "not a results log: its first line is not a results log's header (nothing was written to it)";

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

bool CheckStationText(std::string_view station, std::string& reason) {
  if (station.empty()) {
    reason = "the station's name is empty";
    return false;
  }
  if (station.size() > kMaxStationBytes) {
    reason = "the station's name is longer than " + std::to_string(kMaxStationBytes) + " bytes";
    return false;
  }
  for (char c : station) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      reason = "the station's name holds a control character";
      return false;
    }
  }
  return true;
}

std::string OldFormLogNote(const std::string& path) {
  return "the results log " + path +
         " has the nine columns of the old form: the run is logged without its station, "
         "software, module, hashes and run id";
}

FileRead FileFingerprint(const std::string& path, std::string& fingerprint, std::string& reason) {
  intptr_t file = kNoFileHandle;
  switch (OpenOutsideFile(path, OutsideAccess::Read, file, reason)) {
    case OutsideOpen::Ok:
      break;
    case OutsideOpen::Missing:
      return FileRead::Missing;
    default:
      return FileRead::Failed;
  }
  Sha256 digest;
  std::string chunk(1 << 16, '\0');
  for (;;) {
    const long long n = ReadOutsideFile(file, chunk.data(), chunk.size(), reason);
    if (n < 0) {
      CloseOutsideFile(file);
      return FileRead::Failed;
    }
    if (n == 0) break;
    digest.Update(chunk.data(), static_cast<size_t>(n));
  }
  CloseOutsideFile(file);
  static constexpr char kHex[] = "0123456789abcdef";
  fingerprint.clear();
  for (uint8_t byte : digest.Finish()) {
    if (fingerprint.size() >= 16) break;
    fingerprint += kHex[byte >> 4];
    fingerprint += kHex[byte & 15];
  }
  return FileRead::Ok;
}
