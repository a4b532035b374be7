// Fuzzes the integer text rule and checks it against an independent reading:
// a regular expression for whether the whole text is a number, and the exact
// value in 128-bit arithmetic (texts of up to 30 digits) reduced to 16 bits.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>

#include "core/TextRules.h"

namespace {

void Fail(const char* what, std::string_view text, int got, int expected) {
  std::fprintf(stderr, "%s: \"%.*s\" gave %d, expected %d\n", what,
               static_cast<int>(text.size()), text.data(), got, expected);
  std::abort();
}

int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v < base ? v : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const int got = ReadIntegerText(text);

  if (size > 64) return 0;
  std::string copy(text);
  static const std::regex whole("^ *[+-]?((\\$|0[xX]|[xX])[0-9a-fA-F]*|[0-9]*)$",
                                std::regex::ECMAScript | std::regex::optimize);
  const bool complete = copy.find('\0') == std::string::npos && std::regex_match(copy, whole);

  // The magnitude of the digits, exactly.
  size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) i = size;
  bool negative = false;
  if (i < size && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (text.substr(i, 1) == "$" || text.substr(i, 1) == "x" || text.substr(i, 1) == "X") {
    base = 16;
    i += 1;
  } else if (text.substr(i, 2) == "0x" || text.substr(i, 2) == "0X") {
    base = 16;
    i += 2;
  }
  unsigned __int128 magnitude = 0;
  int digits = 0;
  for (; i < size && DigitValue(text[i], base) >= 0; ++i, ++digits) {
    magnitude = magnitude * base + DigitValue(text[i], base);
  }
  if (digits > 30) return 0;  // beyond the exact range of this reference
  if ((i == size) != complete) Fail("end of number disagrees with the grammar", text, got, 0);

  // Signed exact value, then its low 16 bits as a signed number.
  const int low = static_cast<int>(magnitude % 65536);
  int expected = (negative && complete) ? (65536 - low) % 65536 : low;
  if (expected >= 32768) expected -= 65536;
  if (got != expected) Fail("value", text, got, expected);
  return 0;
}
