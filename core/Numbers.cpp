#include "core/Numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

double RoundHalfEven(double x) { return std::nearbyint(x); }

int32_t RoundToInt32(double x) {
  double r = std::nearbyint(x);
  if (!(r >= -2147483648.0)) return std::isnan(r) ? 0 : std::numeric_limits<int32_t>::min();
  if (r > 2147483647.0) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

namespace {

// Enough for the integer part of any double (309 digits), a point and every
// fractional digit of its exact binary value (at most 1074).
constexpr int kExactDigits = 1100;
constexpr int kBufferSize = 310 + 2 + kExactDigits + 8;

// Increments the magnitude of a decimal digit string (digits and at most one
// point) by one unit in its last place, growing it on the left when needed.
void IncrementMagnitude(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] == '.') continue;
    if (digits[i] < '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

}  // namespace

std::string FormatFixedText(double value, int width, int decimals) {
  if (decimals < 0) decimals = 0;
  if (!std::isfinite(value)) {
    std::string text = std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
    return text;
  }
  bool negative = std::signbit(value);
  double magnitude = std::fabs(value);

  // Correctly rounded (halves to even) digits at the wanted precision.
  char buffer[kBufferSize];
  auto rounded = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                               std::chars_format::fixed, decimals);
  std::string digits(buffer, rounded.ptr);

  // to_chars differs from halves-away-from-zero only on an exact half, where it
  // may have rounded down to the even neighbour. A cheap look at a few more
  // digits rules out almost every value; only candidates get the exact
  // expansion.
  auto looksLikeHalf = [&](int precision, std::string_view& full, size_t& point, size_t& cut) {
    auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                             std::chars_format::fixed, precision);
    full = std::string_view(buffer, end.ptr - buffer);
    point = full.find('.');
    cut = point + 1 + static_cast<size_t>(decimals);  // first dropped digit
    return cut < full.size() && full[cut] == '5' &&
           full.find_first_not_of('0', cut + 1) == std::string_view::npos;
  };
  std::string_view full;
  size_t point = 0, cut = 0;
  if (looksLikeHalf(decimals + 20, full, point, cut) &&
      looksLikeHalf(kExactDigits, full, point, cut)) {
    // Exactly halfway: truncate the exact value and round its magnitude up.
    digits.assign(full.substr(0, decimals == 0 ? point : cut));
    IncrementMagnitude(digits);
  }

  bool zero = digits.find_first_not_of("0.") == std::string::npos;
  std::string text;
  if (negative && !zero) text.push_back('-');
  text += digits;
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string FormatFixed(double value) { return FormatFixedText(value, 7, 2); }

std::string DecimalText(int64_t value) {
  char buffer[24];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}
