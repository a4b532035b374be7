/*
 * Checks the number formatting and rounding of core/Numbers.h against fixed expectations. One
 * table of values drives two tests: one in the locale the test starts with, one after trying to
 * switch the C locale to a decimal comma, so both must give identical text. Two rounding rules are
 * pinned side by side: the text functions take halves away from zero, the rounding functions take
 * them to the even neighbour. The text of 2.5 without decimals is 3, while RoundHalfEven gives 2.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "core/Numbers.h"

namespace {

struct FixedCase {
  double value;
  // A minimum, filled with blanks on the left; 0 adds none, so 5.0 with four decimals is the bare
  // "5.0000".
  int width;
  int decimals;
  const char* text;
};

const FixedCase kFixedCases[] = {
    {0.0, 7, 2, "   0.00"},
    {-100.0, 7, 2, "-100.00"},
    {1000.2, 7, 2, "1000.20"},
    {12345.678, 7, 2, "12345.68"},
    {46.875, 7, 2, "  46.88"},      // exact binary half: away from zero
    {140.625, 7, 2, " 140.63"},
    {0.125, 7, 2, "   0.13"},
    {-0.125, 7, 2, "  -0.13"},
    {1.005, 7, 2, "   1.00"},       // binary value lies below the half
    {-0.001, 7, 2, "   0.00"},      // rounds to zero: no minus sign
    {-0.0, 7, 2, "   0.00"},
    {2.5, 5, 0, "    3"},
    {-2.5, 5, 0, "   -3"},
    {1000.0, 5, 0, " 1000"},
    {1002.5, 6, 0, "  1003"},
    {85.125, 6, 2, " 85.13"},
    {-3.25, 6, 2, " -3.25"},
    {99.995, 8, 2, "  100.00"},    // 99.995 lies above the half in binary
    {9.995, 8, 2, "    9.99"},     // and 9.995 below it
    {0.5, 8, 0, "       1"},
    {24000.0, 8, 0, "   24000"},
    {5.0, 0, 4, "5.0000"},
    {2000.0, 0, 4, "2000.0000"},
    {999.5, 3, 0, "1000"},          // never cut when longer
    {1e20, 0, 2, "100000000000000000000.00"},
};

TEST(FixedPointText, TableOfValues) {
  for (const auto& c : kFixedCases) {
    EXPECT_EQ(FormatFixedText(c.value, c.width, c.decimals), c.text)
        << c.value << " width " << c.width << " decimals " << c.decimals;
  }
}

TEST(FixedPointText, SameUnderDecimalCommaLocale) {
  // Any installed locale that writes decimal commas; skip when none exists.
  // The last two are the Windows C runtime's names.
  const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8",
                              "German_Germany.1252", "French_France.1252"};
  // Copied into a string because later setlocale calls may overwrite the text the returned pointer
  // refers to.
  std::string saved = std::setlocale(LC_ALL, nullptr);
  bool commaLocale = false;
  for (const char* name : candidates) {
    // Being accepted is not enough: a locale such as C.UTF-8 may exist and still write a point, so
    // the search goes on.
    if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',') {
      commaLocale = true;
      break;
    }
  }
  for (const auto& c : kFixedCases) {
    EXPECT_EQ(FormatFixedText(c.value, c.width, c.decimals), c.text) << c.value;
  }
  // Restored before the skip below, which leaves the test, so that later tests do not run under a
  // changed locale.
  std::setlocale(LC_ALL, saved.c_str());
  if (!commaLocale) GTEST_SKIP() << "no locale with a decimal comma installed";
}

TEST(FixedPointText, FormatFixedIsWidthSevenTwoDecimals) {
  EXPECT_EQ(FormatFixed(2.9296875), "   2.93");
  EXPECT_EQ(FormatFixed(9999.0234375), "9999.02");
  EXPECT_EQ(FormatFixed(10001.953125), "10001.95");
}

TEST(Rounding, HalvesGoToEven) {
  // The last value is the largest double below 0.5; adding 0.5 and taking the floor would give 1,
  // as the sum itself rounds up to 1.0.
  const std::pair<double, double> cases[] = {{2.5, 2},   {3.5, 4},       {-0.5, 0},
                                             {-1.5, -2}, {1000.5, 1000}, {1001.5, 1002},
                                             {0.49999999999999994, 0}};
  for (auto [x, r] : cases) EXPECT_EQ(RoundHalfEven(x), r) << x;
}

TEST(Rounding, ToInt32Saturates) {
  // 4294967296 is 2 to the 32nd, so keeping its low 32 bits would give 0 instead of the limit.
  EXPECT_EQ(RoundToInt32(4294967296.0), 2147483647);
  // Written as a subtraction because 2147483648 does not fit a 32-bit int literal.
  EXPECT_EQ(RoundToInt32(-1e300), -2147483647 - 1);
  EXPECT_EQ(RoundToInt32(2.5), 2);
}

}  // namespace
