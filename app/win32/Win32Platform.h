// The platform services of the running Windows program: blocking sleeps, the
// current directory as UTF-8, and modal message boxes titled
// with the application's name.
#pragma once

#include <string>

#include "core/Platform.h"
#include "core/WidePath.h"  // Utf16 and Utf8: the window's texts to and from the W functions

class Win32Platform final : public Platform {
 public:
  void Sleep(int milliseconds) override;
  std::string CurrentDirectory() override;
  void ShowMessage(const std::string& text) override;
};
