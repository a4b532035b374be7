/*
 * Appends to the caller's string, so one buffer can collect a whole row.
 */
#include "core/CsvText.h"

#include <charconv>

void AppendCsvNumber(std::string& out, double value) {
  // Minus zero compares equal to zero, so it is replaced too.
  if (value == 0) value = 0;  // no "-0"
  // Shortest round-trip text; to_chars ignores the locale.
  char text[32];
  auto end = std::to_chars(text, text + sizeof text, value).ptr;
  out.append(text, end);
}

std::string CsvNumberText(double value) {
  std::string text;
  AppendCsvNumber(text, value);
  return text;
}

void AppendCsvField(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(text);
    return;
  }
  out += '"';
  for (char c : text) {
    // For example, a"b goes out as "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}
