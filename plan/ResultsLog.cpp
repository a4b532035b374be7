#include "plan/ResultsLog.h"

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
  // "SN-1 " and "SN-1" would be two units of one label.
  if (unit.find_first_not_of(' ') == std::string_view::npos) {
    reason = "the unit's serial number is blank";
    return false;
  }
  if (unit.front() == ' ' || unit.back() == ' ') {
    reason = "the unit's serial number begins or ends with a blank";
    return false;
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

std::string PlanUnitReportFolder(const std::string& planPath, const TestPlan& plan) {
  if (plan.unitReports.empty() || IsAbsolute(plan.unitReports)) return plan.unitReports;
  size_t folderEnd = planPath.size();
  while (folderEnd > 0 && !IsSeparator(planPath[folderEnd - 1])) --folderEnd;
  return planPath.substr(0, folderEnd) + plan.unitReports;
}

std::string LogAppendText(long long logBytes, char lastByte, std::string_view rows) {
  std::string text;
  text.reserve(rows.size() + 80);
  if (logBytes == 0) {
    text = kPlanReportHeader;
    text += '\n';
  } else if (lastByte != '\n') {
    text += '\n';
  }
  text.append(rows);
  return text;
}
