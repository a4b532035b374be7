#include "plan/PlanPanel.h"

#include <algorithm>
#include <cstdint>

#include "core/Numbers.h"

namespace {

// One character of UTF-8 text at `at`: its length in bytes and its code
// point; a byte that starts no valid sequence is a character of its own
// (code point 0xFFFD).
struct Utf8Char {
  size_t length;
  uint32_t code;
};

Utf8Char NextChar(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {1, lead};
  size_t length = 0;
  uint32_t code = 0, least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07u, least = 0x10000;
  } else {
    return {1, 0xFFFD};
  }
  if (at + length > text.size()) return {1, 0xFFFD};
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0u) != 0x80u) return {1, 0xFFFD};
    code = code << 6 | (byte(at + i) & 0x3Fu);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {1, 0xFFFD};
  return {length, code};
}

size_t CharColumns(uint32_t code) {
  if ((code >= 0x0300 && code <= 0x036F) || code == 0x200B) return 0;  // combining marks, zero width space
  const bool wide = (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
                    (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
                    (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
                    (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x20000 && code <= 0x3FFFD);
  return wide ? 2 : 1;
}

std::string Blanks(size_t count) { return std::string(count, ' '); }

// The text followed by blanks up to `columns` columns.
std::string PadRight(std::string text, size_t columns) {
  const size_t used = TextColumns(text);
  if (used < columns) text += Blanks(columns - used);
  return text;
}

std::string PadLeft(const std::string& text, size_t columns) {
  const size_t used = TextColumns(text);
  return used < columns ? Blanks(columns - used) + text : text;
}

std::string MeasuredText(const PlanCheck& c) {
  return c.measured ? FormatFixedText(c.value, 0, 2) : std::string("none");
}

// Check lines start with the step's name indented by this, the check's
// name by twice this; a wrapped line continues two further in.
constexpr size_t kIndent = 2;

// The widest entry of each column over all the run's checks, so that the
// two sections line up with each other.
struct Columns {
  size_t check = 0, measured = 0;
};

Columns ColumnsOf(const std::vector<PlanCheck>& checks) {
  Columns widths;
  for (const PlanCheck& c : checks) {
    widths.check = std::max(widths.check, TextColumns(c.check));
    widths.measured = std::max(widths.measured, TextColumns(MeasuredText(c)));
  }
  return widths;
}

void AddWrapped(std::vector<std::string>& lines, std::string_view line, size_t columns, size_t indent) {
  for (std::string& part : WrapLine(line, columns, indent)) lines.push_back(std::move(part));
}

// The checks that passed (or failed), each under its step's name; the
// checks of one step listed in a row share a heading.
void AddSection(std::vector<std::string>& lines, const char* heading, const PlanOutcome& outcome,
                bool passed, const Columns& widths, size_t columns) {
  const PlanCheck* previous = nullptr;  // the last check listed
  for (const PlanCheck& c : outcome.checks) {
    if (c.pass != passed) continue;
    if (!previous) lines.push_back(heading);
    if (!previous || previous->stepIndex != c.stepIndex) {
      AddWrapped(lines, Blanks(kIndent) + c.step, columns, 2 * kIndent);
    }
    previous = &c;
    // The verdict before the limits, so that it keeps its column and only
    // the limits wrap on a narrow list.
    std::string line = Blanks(2 * kIndent) + PadRight(c.check, widths.check) + "  " +
                       PadLeft(MeasuredText(c), widths.measured) + "  " + (c.pass ? "PASS" : "FAIL") +
                       "  " + c.limits;
    if (!c.measured && !c.reason.empty()) line += "  (" + c.reason + ")";
    AddWrapped(lines, line, columns, 3 * kIndent);
  }
}

}  // namespace

size_t TextColumns(std::string_view text) {
  size_t columns = 0;
  for (size_t at = 0; at < text.size();) {
    const Utf8Char c = NextChar(text, at);
    columns += CharColumns(c.code);
    at += c.length;
  }
  return columns;
}

std::vector<std::string> WrapLine(std::string_view line, size_t columns, size_t indent) {
  if (columns == 0 || TextColumns(line) <= columns) return {std::string(line)};
  if (indent >= columns) indent = 0;
  std::vector<std::string> lines;
  std::string prefix;  // blanks of a continuation
  size_t room = columns;
  while (!line.empty()) {
    // The longest head that fits, and the last blank inside it.
    size_t end = 0, used = 0, blank = std::string_view::npos;
    while (end < line.size()) {
      const Utf8Char c = NextChar(line, end);
      const size_t width = CharColumns(c.code);
      if (used + width > room) break;
      if (line[end] == ' ') blank = end;
      used += width;
      end += c.length;
    }
    if (end == 0) end = NextChar(line, 0).length;  // a character wider than the room
    size_t next = end;
    if (end < line.size()) {
      // Break at the blank when there is text before it, else inside the word.
      const size_t text = line.find_first_not_of(' ');
      if (line[end] == ' ') {
        blank = end;
      }
      // On the first line, a blank inside the continuation's indent is no
      // break: what follows it would be no narrower on the next line.
      const bool first = lines.empty();
      if (blank != std::string_view::npos && text != std::string_view::npos && blank > text &&
          (!first || blank > indent)) {
        end = blank;
        next = blank;
      }
    }
    std::string_view head = line.substr(0, end);
    while (!head.empty() && head.back() == ' ') head.remove_suffix(1);
    lines.push_back(prefix + std::string(head));
    line.remove_prefix(next);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    prefix = Blanks(indent);
    room = columns - indent;
  }
  return lines;
}

std::vector<std::string> PlanPanelLines(const PlanOutcome& outcome, std::string_view logPath,
                                        std::string_view logNote, size_t columns) {
  std::vector<std::string> lines;
  AddWrapped(lines, std::string(VerdictText(outcome.verdict)) + "  " + outcome.plan, columns, 2 * kIndent);
  AddWrapped(lines, "Unit: " + outcome.unit, columns, 6);
  AddWrapped(lines, "Log:  " + std::string(logPath), columns, 6);
  if (!logNote.empty()) AddWrapped(lines, "      " + std::string(logNote), columns, 6);
  if (outcome.verdict == PlanVerdict::Aborted) {
    lines.push_back("Stopped: " + DecimalText(outcome.stepsRun) + " of " + DecimalText(outcome.stepCount) +
                    " steps run");
  }
  const Columns widths = ColumnsOf(outcome.checks);
  AddSection(lines, "Failed checks:", outcome, false, widths, columns);
  if (!outcome.notRun.empty()) {
    lines.push_back("Not run:");
    for (const std::string& line : PlanNotRunLines(outcome)) AddWrapped(lines, Blanks(kIndent) + line, columns, 3 * kIndent);
  }
  AddSection(lines, "Passed checks:", outcome, true, widths, columns);
  return lines;
}
