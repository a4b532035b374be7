// The platform services of the running Windows program: blocking sleeps, the
// current directory in the ANSI code page, and modal message boxes titled
// with the application's name.
#pragma once

#include "core/Platform.h"

class Win32Platform final : public Platform {
 public:
  void Sleep(int milliseconds) override;
  std::string CurrentDirectory() override;
  void ShowMessage(const std::string& text) override;
};
