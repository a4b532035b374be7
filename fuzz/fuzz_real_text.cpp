// Fuzzes the real text rule and checks it against independent references:
// a regular expression for the grammar (short texts) and the C library's
// strtod in the "C" locale for the value.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <string_view>

#include "core/TextRules.h"

namespace {

void Fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s: \"%.*s\"\n", what, static_cast<int>(text.size()), text.data());
  std::abort();
}

bool SameDouble(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

double CLibraryValue(const std::string& digits) {
  return digits.empty() ? 0.0 : std::strtod(digits.c_str(), nullptr);
}

// The whole-number reading of a broken text: after the spaces and the sign,
// the longest run of digits with at most one point, the point left out.
double WholeNumberOfDigits(std::string_view text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0.0;
  if (text[i] == '+' || text[i] == '-') ++i;
  std::string digits;
  bool point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  return CLibraryValue(digits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  RealTextResult r = ReadRealText(text);

  if (size <= 256) {
    static const std::regex grammar(
        "^ *[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$",
        std::regex::ECMAScript | std::regex::optimize);
    std::string copy(text);
    bool matches = copy.find('\0') == std::string::npos && std::regex_match(copy, grammar);
    if (matches != r.ok) Fail("ok flag disagrees with the grammar", text);
  }

  if (r.ok) {
    // No '\0' in an accepted text, so strtod sees all of it.
    std::string copy(text);
    char* end = nullptr;
    double expected = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) Fail("strtod stops early in an accepted text", text);
    if (!SameDouble(r.value, expected)) Fail("value differs from strtod", text);
    // Leading spaces change nothing.
    RealTextResult spaced = ReadRealText(" " + copy);
    if (!spaced.ok || !SameDouble(spaced.value, r.value)) Fail("leading space", text);
  } else {
    if (!SameDouble(r.value, WholeNumberOfDigits(text))) Fail("error value", text);
  }
  return 0;
}
