// The C locale of a language that writes decimal commas ("0,5"), for tests
// that show our number texts do not depend on the locale. scripts/setup makes
// the locale; a machine without it fails these tests with that hint instead
// of passing them untested.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

class CommaLocale {
 public:
#ifdef _WIN32
  static constexpr const char* kName = "German_Germany.1252";  // the C runtime's name
#else
  static constexpr const char* kName = "de_DE.UTF-8";
#endif

  // Switches LC_ALL to the locale; restores the previous one when it ends.
  CommaLocale() : saved_(std::setlocale(LC_ALL, nullptr)) {
    if (std::setlocale(LC_ALL, kName)) {
      char probe[8];
      std::snprintf(probe, sizeof probe, "%.1f", 0.5);
      active_ = std::string(probe) == "0,5";
    }
  }
  ~CommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  // Use as ASSERT_TRUE(locale.Active()) << CommaLocale::Missing();
  bool Active() const { return active_; }
  static std::string Missing() {
    return std::string("the locale ") + kName +
           " (decimal comma) is missing: run scripts/setup, which makes it";
  }

 private:
  std::string saved_;
  bool active_ = false;
};
