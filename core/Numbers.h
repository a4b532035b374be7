// Rounding and fixed-point text shared by the captions, readouts and tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Rounds to the nearest whole number, a value exactly halfway going to the
// even neighbour (2.5 gives 2, 3.5 gives 4, -0.5 gives 0).
double RoundHalfEven(double x);

// RoundHalfEven converted to a 32-bit integer; values outside the 32-bit range
// (and NaN) saturate instead of being undefined.
int32_t RoundToInt32(double x);

// The value as fixed-point text: rounded to `decimals` decimals with halves
// away from zero (judged on the exact binary value), "." as the decimal
// separator whatever the locale, no thousands separator, a minus sign only
// when the rounded value is not zero, padded on the left with blanks up to
// `width` characters and never cut. With 0 decimals there is no point.
std::string FormatFixedText(double value, int width, int decimals);

// The same text as FormatFixedText written into `out` without allocating:
// at most `capacity` characters are written (no terminating zero) and the
// full length of the text is returned, so a result above `capacity` means
// the text was cut. `decimals` above 1100 are taken as 1100, which already
// shows every digit of any double exactly. 1500 characters hold any text of
// width up to 1500.
size_t FormatFixedTo(char* out, size_t capacity, double value, int width, int decimals);

// Fixed-point text of width 7 with 2 decimals: the spectrum readouts and the
// FFT table.
std::string FormatFixed(double value);

// Decimal text of a whole number, no padding.
std::string DecimalText(int64_t value);
