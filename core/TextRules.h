// How texts typed by the operator are read as numbers. Both scanners are our
// own: no locale, no strtod, and no overflow or out-of-bounds read whatever
// the length of the text.
#pragma once

#include <cstdint>
#include <string_view>

struct RealTextResult {
  // True when the text follows the real text rule exactly.
  bool ok = false;
  // The value: the number the text denotes when ok; otherwise the digits read
  // before the first offending character taken as one whole number, with the
  // "." ignored and neither sign nor exponent applied ("12.5x" gives 125).
  double value = 0;
};

// Real text rule: leading spaces; an optional "+" or "-"; decimal digits,
// optionally "." and more digits; optionally "E" or "e", an optional sign and
// at least one digit; nothing after. "." is the separator whatever the locale.
RealTextResult ReadRealText(std::string_view text);

// Integer text rule: leading spaces; an optional "+" or "-"; decimal digits,
// or hexadecimal digits after "$", "x", "X", "0x" or "0X". Reading stops at
// the first character that does not belong: the result is then the magnitude
// of the digits read so far, without the sign. Empty text, spaces only or a
// lone sign give 0. The result is the low 16 bits of the exact value, as a
// signed number, for numbers of any length.
int16_t ReadIntegerText(std::string_view text);
