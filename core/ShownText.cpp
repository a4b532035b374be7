/*
 * Reads UTF-8 text one character at a time and builds column counts, wrapping, padding and
 * escaping on top of that. NextUtf8Char is the base: the loops here advance by the length it
 * returns, which is at least 1 even for a bad byte, so they end on any input. Widths come from
 * CharColumns and escapes from Invisible; the two range tables are separate, and a change to one
 * does not reach the other. Nothing is kept between calls.
 */
#include "core/ShownText.h"

namespace {

// Code points that show as nothing (or as a blank that is not one): format
// characters, zero-width and odd-width spaces, the byte order mark.
bool Invisible(uint32_t c) {
  return c == 0x00A0 || c == 0x00AD || c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 ||
         c == 0x17B4 || c == 0x17B5 || c == 0x180E || (c >= 0x2000 && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) || c == 0x3000 ||
         c == 0x3164 || c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFFB) ||
         (c >= 0xE0000 && c <= 0xE0FFF);
}

}  // namespace

bool ShowsAsNothing(uint32_t code) { return Invisible(code); }

namespace {

// An undecodable byte arrives here as U+FFFD, which is in neither table, and so counts as one
// column.
size_t CharColumns(uint32_t code) {
  if ((code >= 0x0300 && code <= 0x036F) || code == 0x200B) return 0;  // combining marks, zero width space
  const bool wide = (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
                    (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
                    (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
                    (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x20000 && code <= 0x3FFFD);
  return wide ? 2 : 1;
}

// Fills from the right, four bits a turn, so short values get leading zeros (9 with 2 digits gives
// "09") and bits beyond `digits` digits are dropped.
std::string HexDigits(uint32_t value, int digits) {
  std::string out(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) {
    out[static_cast<size_t>(i)] = "0123456789ABCDEF"[value & 15];
  }
  return out;
}

std::string Blanks(size_t count) { return std::string(count, ' '); }

}  // namespace

// `at` must be below text.size(), because the lead byte is read without a check.
Utf8Char NextUtf8Char(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {1, lead, true};
  size_t length = 0;
  uint32_t code = 0, least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07u, least = 0x10000;
  } else {
    return {};
  }
  // Tested before the continuation bytes are read. A sequence cut off by the end of the text comes
  // out as single invalid bytes.
  if (at + length > text.size()) return {};
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0u) != 0x80u) return {};
    code = code << 6 | (byte(at + i) & 0x3Fu);
  }
  // `least` refuses overlong forms the lead byte does not give away: E0 80 AF decodes to 0x2F,
  // below 0x800.
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
  return {length, code, true};
}

size_t TextColumns(std::string_view text) {
  size_t columns = 0;
  for (size_t at = 0; at < text.size();) {
    const Utf8Char c = NextUtf8Char(text, at);
    columns += CharColumns(c.code);
    at += c.length;
  }
  return columns;
}

std::vector<std::string> WrapLine(std::string_view line, size_t columns, size_t indent) {
  // This also answers for an empty line, which gives one empty string; the loop below would give
  // none.
  if (columns == 0 || TextColumns(line) <= columns) return {std::string(line)};
  // An indent as wide as the line would leave no room for text, so it is dropped and `room` stays
  // at least 1.
  if (indent >= columns) indent = 0;
  std::vector<std::string> lines;
  std::string prefix;  // blanks of a continuation
  size_t room = columns;
  while (!line.empty()) {
    // The longest head that fits, and the last blank inside it.
    size_t end = 0, used = 0, blank = std::string_view::npos;
    while (end < line.size()) {
      const Utf8Char c = NextUtf8Char(line, end);
      const size_t width = CharColumns(c.code);
      if (used + width > room) break;
      if (line[end] == ' ') blank = end;
      used += width;
      end += c.length;
    }
    if (end == 0) end = NextUtf8Char(line, 0).length;  // a character wider than the room
    size_t next = end;
    if (end < line.size()) {
      // Break at the blank when there is text before it, else inside the word.
      const size_t text = line.find_first_not_of(' ');
      // A blank just past the room is a break too, so a word that fills the line exactly stays
      // whole: "abc def" in 3 columns gives "abc" and "def".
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
    // The prefix is not part of `line`, so its columns are taken off the room instead.
    room = columns - indent;
  }
  return lines;
}

std::string PadRight(std::string text, size_t columns) {
  const size_t used = TextColumns(text);
  if (used < columns) text += Blanks(columns - used);
  return text;
}

std::string PadLeft(std::string text, size_t columns) {
  const size_t used = TextColumns(text);
  return used < columns ? Blanks(columns - used) + text : text;
}

std::string ShownText(std::string_view text, TabShown tab) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const Utf8Char c = NextUtf8Char(text, at);
    // Must come first: `code` is U+FFFD for a bad byte, so the byte itself is taken from the text.
    if (!c.valid) {
      out += "\\x" + HexDigits(static_cast<unsigned char>(text[at]), 2);
    } else if (c.code == '\t' && tab == TabShown::AsT) {
      out += "\\t";
    } else if (c.code < 0x20 || c.code == 0x7F) {
      out += "\\x" + HexDigits(c.code, 2);
    } else if (Invisible(c.code)) {
      // Five digits are enough, as the highest code Invisible accepts is U+E0FFF.
      out += "\\u{" + HexDigits(c.code, c.code > 0xFFFF ? 5 : 4) + "}";
    } else {
      out.append(text.substr(at, c.length));
    }
    at += c.length;
  }
  return out;
}
