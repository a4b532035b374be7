// The platform services of the running program: blocking sleeps, the current
// directory, and modal message boxes titled with the application's name.
#pragma once

#include "core/Platform.h"

class QtPlatform final : public Platform {
 public:
  void Sleep(int milliseconds) override;
  std::string CurrentDirectory() override;
  void ShowMessage(const std::string& text) override;
};
