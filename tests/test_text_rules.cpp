#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "core/TextRules.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct RealCase {
  std::string text;
  bool ok;
  double value;
};

// Expected values are the compiler's own (correctly rounded) literals.
const RealCase kRealCases[] = {
    // accepted forms
    {"250", true, 250.0},
    {" 250", true, 250.0},
    {"   -12.5", true, -12.5},
    {"+7", true, 7.0},
    {"1e3", true, 1000.0},
    {"1E+2", true, 100.0},
    {"25e-1", true, 2.5},
    {"1.5e-3", true, 1.5e-3},
    {"00012.500e-0001", true, 1.25},
    {".5", true, 0.5},
    {"5.", true, 5.0},
    {"5.e3", true, 5000.0},
    {"0.1", true, 0.1},
    {"249.5", true, 249.5},
    {"250.4", true, 250.4},
    {"1000.5", true, 1000.5},
    {"1001.5", true, 1001.5},
    {"4294967295", true, 4294967295.0},
    {"4294967296", true, 4294967296.0},
    // correct rounding needs every digit: a tie, and just above it
    {"9007199254740993", true, 9007199254740992.0},
    {"9007199254740993.000000000000000000001", true, 9007199254740994.0},
    {"1.7976931348623157e308", true, 1.7976931348623157e308},
    {"4.9406564584124654e-324", true, std::numeric_limits<double>::denorm_min()},
    // out of the double range: infinity or zero, never an error
    {"1e999", true, kInf},
    {"-1e999", true, -kInf},
    {"1.7976931348623159e308", true, kInf},
    {"1e-999", true, 0.0},
    {"2.4703282292062327e-324", true, 0.0},
    {"0e99999999999999999999", true, 0.0},
    {"1e99999999999999999999", true, kInf},
    {"1e-99999999999999999999", true, 0.0},
    {"0." + std::string(400, '0') + "1e420", true, 1e19},
    {"1" + std::string(400, '0') + "e-400", true, 1.0},
    {"0." + std::string(400, '0') + "1e99999999", true, kInf},
    {"1" + std::string(400, '0') + "e-99999999", true, 0.0},

    // errors: the digits before the offending character as one whole number,
    // the point ignored, no sign, no exponent
    {"12.5x", false, 125.0},
    {"-12.5x", false, 125.0},
    {"250 ", false, 250.0},
    {"1000 ", false, 1000.0},
    {"250,0", false, 250.0},
    {"1 000", false, 1.0},
    {"12.5.3", false, 125.0},
    {"1e", false, 1.0},
    {"1e+", false, 1.0},
    {"2.5e3x", false, 25.0},
    {"", false, 0.0},
    {"   ", false, 0.0},
    {"+", false, 0.0},
    {"-", false, 0.0},
    {".", false, 0.0},
    {"e3", false, 0.0},
    {"+-5", false, 0.0},
    {"\t250", false, 0.0},  // only spaces are skipped
    {"0x10", false, 0.0},
    {"inf", false, 0.0},
    {"nan", false, 0.0},
    {std::string("25\0", 3), false, 25.0},
    {"123456789012345678901234567890x", false, 123456789012345678901234567890.0},
    {std::string(400, '0') + "12x", false, 12.0},
    {std::string(10000, '9') + "x", false, kInf},
    {"0." + std::string(10000, '0') + "7,", false, 7.0},
};

TEST(RealTextRule, TableOfTexts) {
  for (const auto& c : kRealCases) {
    RealTextResult r = ReadRealText(c.text);
    std::string shown = c.text.size() > 40 ? c.text.substr(0, 40) + "..." : c.text;
    EXPECT_EQ(r.ok, c.ok) << '"' << shown << '"';
    // Compare bit patterns so that -0/+0 and infinities are told apart.
    EXPECT_EQ(r.value, c.value) << '"' << shown << '"';
    EXPECT_EQ(std::signbit(r.value), std::signbit(c.value)) << '"' << shown << '"';
  }
}

TEST(RealTextRule, NegativeZeroKeepsItsSign) {
  RealTextResult r = ReadRealText("-0");
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(std::signbit(r.value));
}

TEST(RealTextRule, PointIsTheSeparatorUnderADecimalCommaLocale) {
  // The last two are the Windows C runtime's names.
  const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8",
                              "German_Germany.1252", "French_France.1252"};
  std::string saved = std::setlocale(LC_ALL, nullptr);
  bool commaLocale = false;
  for (const char* name : candidates) {
    if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',') {
      commaLocale = true;
      break;
    }
  }
  if (!commaLocale) {
    std::setlocale(LC_ALL, saved.c_str());
    GTEST_SKIP() << "no decimal-comma locale installed";
  }
  RealTextResult point = ReadRealText("12.5");
  RealTextResult comma = ReadRealText("12,5");
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_TRUE(point.ok);
  EXPECT_EQ(point.value, 12.5);
  EXPECT_FALSE(comma.ok);
  EXPECT_EQ(comma.value, 12.0);
}

struct IntegerCase {
  std::string text;
  int16_t value;
};

// Expected values of long numbers were worked out with arbitrary-precision
// integers (the number modulo 65536, then as a signed 16-bit value).
const IntegerCase kIntegerCases[] = {
    {"0", 0},
    {"85", 85},
    {"+85", 85},
    {"-20", -20},
    {"150", 150},
    {"   42", 42},
    {"00012", 12},
    {"32767", 32767},
    {"32768", -32768},
    {"-32768", -32768},
    {"65535", -1},
    {"70000", 4464},
    {"-70000", -4464},
    {"4294967296", 0},
    {"4294967297", 1},
    {"99999999999999999999", -1},
    {"-99999999999999999999", 1},
    {std::string(3000, '0') + "7", 7},
    // hexadecimal, either case, every prefix
    {"$1F", 31},
    {"$1f", 31},
    {"0x1f", 31},
    {"0X1F", 31},
    {"x1f", 31},
    {"X1F", 31},
    {"-$10", -16},
    {"+0x10", 16},
    {"$FFFF", -1},
    {"$10000", 0},
    {"$123456789ABCDEF", -12817},
    // a character that does not belong: the magnitude read so far, no sign
    {"12a", 12},
    {"-7a", 7},
    {"abc", 0},
    {"42 ", 42},
    {"-42 ", 42},
    {"- 5", 0},
    {"0x1g", 1},
    {"0x0x1", 0},
    {"$-1", 0},
    {"12.7", 12},
    {"\t5", 0},
    {"-70000z", 4464},
    {std::string("9\0" "9", 3), 9},
    // nothing to read
    {"", 0},
    {"    ", 0},
    {"+", 0},
    {"-", 0},
    {"$", 0},
    {"0x", 0},
    {"-$", 0},
};

TEST(IntegerTextRule, TableOfTexts) {
  for (const auto& c : kIntegerCases) {
    std::string shown = c.text.size() > 40 ? c.text.substr(0, 40) + "..." : c.text;
    EXPECT_EQ(ReadIntegerText(c.text), c.value) << '"' << shown << '"';
  }
}

TEST(IntegerTextRule, VeryLongNumberKeepsItsLow16Bits) {
  // "123" repeated 1000 times is 62387 modulo 65536.
  std::string digits;
  for (int i = 0; i < 1000; ++i) digits += "123";
  EXPECT_EQ(ReadIntegerText(digits), static_cast<int16_t>(62387 - 65536));
  EXPECT_EQ(ReadIntegerText("-" + digits), static_cast<int16_t>(65536 - 62387));
  EXPECT_EQ(ReadIntegerText(digits + "?"), static_cast<int16_t>(62387 - 65536));
}

}  // namespace
