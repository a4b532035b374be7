/*
 * Turns free text into a portable file name and writes a page under it without replacing an
 * existing file. Both name makers hand their parts to SafeReportName, which replaces characters
 * first, then mends the ending, then checks for device names. WriteNewReport takes a folder and
 * name and steps through numbered variants until CreateNewFile stops answering Exists.
 */
#include "report/ReportFiles.h"

#include <cctype>
#include <initializer_list>

#include "core/FileCreate.h"

namespace {

// Takes an unsigned char so that UTF-8 bytes from 0x80 up pass unchanged; as signed chars they
// would be negative and fall under the `c < 0x20` test.
bool UnsafeInName(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' ||
         c == '"' || c == '<' || c == '>' || c == '|';
}

// Whether the part of the name before its first dot is one of Windows's
// device names, which open the device whatever follows the dot.
bool DeviceName(std::string_view name) {
  std::string stem(name.substr(0, name.find('.')));
  while (!stem.empty() && (stem.back() == ' ')) stem.pop_back();
  for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" ||
      stem == "CONOUT$") {
    return true;
  }
  return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
         stem[3] >= '1' && stem[3] <= '9';
}

// The parts joined by '_' with every unsafe character replaced, and the
// ending and device-name rules applied, then ".html".
std::string SafeReportName(std::initializer_list<std::string_view> parts) {
  std::string stem;
  for (std::string_view part : parts) {
    if (!stem.empty()) stem += '_';
    for (char c : part) {
      // A time's colons become dashes, so it still reads as a time.
      stem += c == ':' ? '-' : UnsafeInName(static_cast<unsigned char>(c)) ? '_' : c;
    }
  }
  // Walks back from the end and stops at the first other character, so "A. " becomes "A__" while
  // dots and blanks further in stay.
  for (size_t i = stem.size(); i > 0 && (stem[i - 1] == '.' || stem[i - 1] == ' '); --i) stem[i - 1] = '_';
  if (DeviceName(stem)) stem.insert(0, "_");
  return stem + ".html";
}

bool IsSeparator(char c) {
#if defined(_WIN32)
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

}  // namespace

std::string ReportFileName(std::string_view unit, std::string_view time,
                           std::string_view verdict) {
  return SafeReportName({unit, time, verdict});
}

void LotReportPlace(std::string_view logPath, std::string& folder, std::string& name) {
  size_t nameStart = logPath.size();
  while (nameStart > 0 && !IsSeparator(logPath[nameStart - 1])) --nameStart;
  folder.assign(logPath.substr(0, nameStart));
  std::string_view logName = logPath.substr(nameStart);
  const size_t dot = logName.rfind('.');
  // A dot in first place belongs to the name and starts no extension: ".csv" stays whole and gives
  // ".csv_lot.html".
  if (dot != std::string_view::npos && dot > 0) logName = logName.substr(0, dot);
  name = SafeReportName({logName, "lot"});
}

bool WriteNewReport(const std::string& folder, const std::string& name, std::string_view contents,
                    std::string& path, std::string& reason) {
  const std::string prefix = folder.empty() || IsSeparator(folder.back()) ? folder : folder + "/";
  const size_t dot = name.rfind('.');
  const std::string stem = name.substr(0, dot), extension = dot == std::string::npos ? "" : name.substr(dot);
  // The attempt to create the file tells whether the name is taken, so there is no separate
  // existence test whose answer could go stale. Only Exists moves on to the next number.
  for (int n = 1; n <= 1000; ++n) {
    path = prefix + (n == 1 ? name : stem + "-" + std::to_string(n) + extension);
    switch (CreateNewFile(path, contents, reason)) {
      case FileCreate::Ok:
        return true;
      case FileCreate::Failed:
        return false;
      case FileCreate::Exists:
        break;
    }
  }
  reason = "no free name for " + prefix + name;
  return false;
}
