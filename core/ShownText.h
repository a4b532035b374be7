// Text as people see it in a fixed-pitch list or a console: UTF-8 read one
// character at a time, the columns a text takes (wide characters two, marks
// none), lines wrapped and padded by columns, and outside text (plans, logs)
// made visible in messages, with nothing hidden or able to move the cursor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One character of UTF-8 text: its length in bytes and its code point. A
// byte that starts no valid sequence (overlong forms, surrogates and values
// above U+10FFFF included) is a character of its own: length 1, code point
// U+FFFD, `valid` false.
struct Utf8Char {
  size_t length = 1;
  uint32_t code = 0xFFFD;
  bool valid = false;
};
Utf8Char NextUtf8Char(std::string_view text, size_t at);

// Whether a code point shows as nothing, or as a blank that is not one:
// format characters (the bidirectional controls among them), zero-width and
// odd-width spaces, the byte order mark.
bool ShowsAsNothing(uint32_t code);

// The columns a UTF-8 text takes in a fixed-pitch font: one per character,
// two for the wide characters of East Asian scripts, none for combining
// marks; a byte that starts no valid character takes one (it shows as a
// replacement character).
size_t TextColumns(std::string_view text);

// The line as lines of at most `columns` columns: broken at the last blank
// that fits (on the first line, one past the first `indent` columns), or
// between two characters (never inside one) when a word is longer than a
// line; each continuation starts with `indent` blanks. A `columns` of 0
// means no limit.
std::vector<std::string> WrapLine(std::string_view line, size_t columns, size_t indent);

// The text followed (PadRight) or preceded (PadLeft) by blanks up to
// `columns` columns; a text as wide or wider is left as it is.
std::string PadRight(std::string text, size_t columns);
std::string PadLeft(std::string text, size_t columns);

// Outside text as a message shows it: a byte that starts no UTF-8 character
// and a control character as "\xNN", an invisible character (format
// characters, zero-width and odd-width spaces, the byte order mark) as
// "\u{FEFF}", everything else as it is. A tab shows as "\t" with
// TabShown::AsT, as "\x09" with TabShown::AsHex.
enum class TabShown { AsT, AsHex };
std::string ShownText(std::string_view text, TabShown tab = TabShown::AsHex);
