#include "core/Numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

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

// Writes the fixed-point text without its padding (sign and digits) into
// `out`, which holds kBufferSize characters, and returns its length. Nothing
// here allocates: FormatFixedText and FormatFixedTo both pad around it.
size_t UnpaddedFixed(char* out, double value, int decimals) {
  if (!std::isfinite(value)) {
    std::string_view text = std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    std::memcpy(out, text.data(), text.size());
    return text.size();
  }
  decimals = std::clamp(decimals, 0, kExactDigits);
  bool negative = std::signbit(value);
  double magnitude = std::fabs(value);

  // Correctly rounded (halves to even) digits at the wanted precision, two
  // places in from the start so that a carry digit and a sign fit in front.
  char* digits = out + 2;
  size_t length = static_cast<size_t>(
      std::to_chars(digits, out + kBufferSize, magnitude, std::chars_format::fixed, decimals).ptr -
      digits);

  // to_chars differs from halves-away-from-zero only on an exact half, where it
  // may have rounded down to the even neighbour. A cheap look at a few more
  // digits rules out almost every value; only candidates get the exact
  // expansion.
  char expansion[kBufferSize];
  auto looksLikeHalf = [&](int precision, std::string_view& full, size_t& point, size_t& cut) {
    auto end = std::to_chars(expansion, expansion + sizeof expansion, magnitude,
                             std::chars_format::fixed, precision);
    full = std::string_view(expansion, end.ptr - expansion);
    point = full.find('.');
    cut = point + 1 + static_cast<size_t>(decimals);  // first dropped digit
    return cut < full.size() && full[cut] == '5' &&
           full.find_first_not_of('0', cut + 1) == std::string_view::npos;
  };
  std::string_view full;
  size_t point = 0, cut = 0;
  if (looksLikeHalf(decimals + 20, full, point, cut) &&
      looksLikeHalf(kExactDigits, full, point, cut)) {
    // Exactly halfway: truncate the exact value and round its magnitude up by
    // one unit in the last place, growing it on the left when every digit
    // carries.
    length = decimals == 0 ? point : cut;
    std::memcpy(digits, full.data(), length);
    bool carry = true;
    for (size_t i = length; carry && i-- > 0;) {
      if (digits[i] == '.') continue;
      if (digits[i] < '9') {
        ++digits[i];
        carry = false;
      } else {
        digits[i] = '0';
      }
    }
    if (carry) {
      *--digits = '1';
      ++length;
    }
  }

  bool zero = std::string_view(digits, length).find_first_not_of("0.") == std::string_view::npos;
  if (negative && !zero) {
    *--digits = '-';
    ++length;
  }
  std::memmove(out, digits, length);
  return length;
}

}  // namespace

std::string FormatFixedText(double value, int width, int decimals) {
  char buffer[kBufferSize];
  size_t length = UnpaddedFixed(buffer, value, decimals);
  std::string text;
  if (width > 0 && static_cast<size_t>(width) > length) text.assign(width - length, ' ');
  text.append(buffer, length);
  return text;
}

size_t FormatFixedTo(char* out, size_t capacity, double value, int width, int decimals) {
  char buffer[kBufferSize];
  size_t length = UnpaddedFixed(buffer, value, decimals);
  size_t padding = width > 0 && static_cast<size_t>(width) > length ? width - length : 0;
  size_t blanks = std::min(padding, capacity);
  std::memset(out, ' ', blanks);
  std::memcpy(out + blanks, buffer, std::min(length, capacity - blanks));
  return padding + length;
}

std::string FormatFixed(double value) { return FormatFixedText(value, 7, 2); }

std::string DecimalText(int64_t value) {
  char buffer[24];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}
