#include "core/TextRules.h"

#include <charconv>
#include <cstddef>
#include <limits>
#include <system_error>

// Both scanners walk the text once with an index that never passes its end.
// The real rule hands the validated number (or, for a text that breaks the
// rule, its digits) to std::from_chars, which reads a fixed "."-separated
// grammar regardless of locale and rounds correctly for any number of digits.

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t SkipSpaces(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

// An optional "+" or "-" at position i: steps over it and tells whether it
// was a minus.
bool ReadSign(std::string_view text, size_t& i) {
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) return text[i++] == '-';
  return false;
}

size_t SkipDigits(std::string_view text, size_t i) {
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i;
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Adds without passing `limit`; the magnitudes below only need their sign.
int64_t SaturatingAdd(int64_t a, int64_t b) {
  constexpr int64_t limit = int64_t{1} << 60;
  int64_t sum = a + b;  // |a|, |b| <= 2^60: cannot overflow
  if (sum > limit) return limit;
  if (sum < -limit) return -limit;
  return sum;
}

// Counts wider than 2^60 are cut to it (only possible where size_t has 64 bits).
int64_t SaturatingCount(size_t n) {
  constexpr uint64_t limit = uint64_t{1} << 60;
  const uint64_t count = n;
  return static_cast<int64_t>(count > limit ? limit : count);
}

// The magnitude of a validated number: integer digits [intBegin, intEnd),
// fraction digits [fracBegin, fracEnd), exponent text [expBegin, expEnd)
// (sign and digits, possibly empty), the whole of it in [begin, end).
struct NumberParts {
  size_t begin, end;
  size_t intBegin, intEnd;
  size_t fracBegin, fracEnd;
  size_t expBegin, expEnd;
};

// The decimal exponent of the first non-zero digit, saturated; only its sign
// is used, to tell an overflow from an underflow.
int64_t LeadingDecimalExponent(std::string_view text, const NumberParts& p) {
  int64_t exponent = 0;
  size_t e = p.expBegin;
  const bool negative = ReadSign(text.substr(0, p.expEnd), e);
  for (; e < p.expEnd; ++e) {
    if (exponent < (int64_t{1} << 56)) exponent = exponent * 10 + (text[e] - '0');
  }
  if (negative) exponent = -exponent;

  size_t first = p.intBegin;
  while (first < p.intEnd && text[first] == '0') ++first;
  if (first < p.intEnd) {
    return SaturatingAdd(exponent, SaturatingCount(p.intEnd - first - 1));
  }
  first = p.fracBegin;
  while (first < p.fracEnd && text[first] == '0') ++first;
  // first < fracEnd here: an all-zero number never reaches this function.
  return SaturatingAdd(exponent, -SaturatingCount(first - p.fracBegin + 1));
}

double MagnitudeOf(std::string_view text, const NumberParts& p) {
  const char* begin = text.data() + p.begin;
  const char* end = text.data() + p.end;
  double value = 0;
  auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) {
    return LeadingDecimalExponent(text, p) >= 0 ? kInfinity : 0.0;
  }
  return value;
}

// The digits of [intBegin, intEnd) and [fracBegin, fracEnd) as one whole
// number, rounded to the nearest double; infinity beyond the double range.
double DigitsAsWholeNumber(std::string_view text, size_t intBegin, size_t intEnd,
                           size_t fracBegin, size_t fracEnd) {
  // More than 309 significant digits exceed the largest double (about
  // 1.8e308), so every finite result fits this buffer.
  constexpr size_t kMaxDigits = 309;
  char digits[kMaxDigits + 1];
  size_t count = 0;
  auto append = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      if (count == 0 && text[i] == '0') continue;
      if (count > kMaxDigits) return;
      digits[count++] = text[i];
    }
  };
  append(intBegin, intEnd);
  append(fracBegin, fracEnd);
  if (count == 0) return 0.0;
  if (count > kMaxDigits) return kInfinity;
  double value = 0;
  auto [ptr, ec] = std::from_chars(digits, digits + count, value);
  (void)ptr;
  return ec == std::errc::result_out_of_range ? kInfinity : value;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

RealTextResult ReadRealText(std::string_view text) {
  const size_t n = text.size();
  size_t i = SkipSpaces(text);
  const bool negative = ReadSign(text, i);
  NumberParts p{};
  p.begin = i;
  p.intBegin = i;
  p.intEnd = i = SkipDigits(text, i);
  p.fracBegin = p.fracEnd = i;
  if (i < n && text[i] == '.') {
    p.fracBegin = i + 1;
    p.fracEnd = i = SkipDigits(text, i + 1);
  }
  const bool haveDigits = p.intEnd > p.intBegin || p.fracEnd > p.fracBegin;
  bool ok = haveDigits;
  p.expBegin = p.expEnd = i;
  if (ok && i < n && (text[i] == 'e' || text[i] == 'E')) {
    size_t e = i + 1;
    if (e < n && (text[e] == '+' || text[e] == '-')) ++e;
    size_t expDigitsEnd = SkipDigits(text, e);
    if (expDigitsEnd > e) {
      p.expBegin = i + 1;
      p.expEnd = i = expDigitsEnd;
    } else {
      ok = false;
    }
  }
  if (i != n) ok = false;

  RealTextResult result;
  result.ok = ok;
  if (ok) {
    p.end = i;
    double magnitude = MagnitudeOf(text, p);
    result.value = negative ? -magnitude : magnitude;
  } else {
    result.value = DigitsAsWholeNumber(text, p.intBegin, p.intEnd, p.fracBegin, p.fracEnd);
  }
  return result;
}

int16_t ReadIntegerText(std::string_view text) {
  const size_t n = text.size();
  size_t i = SkipSpaces(text);
  const bool negative = ReadSign(text, i);
  bool hex = false;
  if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    i += 1;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }

  // Only the low 16 bits of the number are kept, so the arithmetic is done
  // modulo 2^16 and no length of text can overflow it.
  uint32_t low = 0;
  for (; i < n; ++i) {
    int digit = hex ? HexDigitValue(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
    if (digit < 0) break;
    low = ((hex ? low * 16 : low * 10) + static_cast<uint32_t>(digit)) & 0xFFFFu;
  }
  // A character that does not belong ends the number: its magnitude counts,
  // without the sign.
  if (negative && i == n) low = (0x10000u - low) & 0xFFFFu;
  return static_cast<int16_t>(static_cast<uint16_t>(low));
}
