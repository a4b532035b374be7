// The platform services of the running Windows program: blocking sleeps, the
// current directory in the ANSI code page, and modal message boxes titled
// with the application's name.
#pragma once

#include <string>
#include <string_view>

#include "core/Platform.h"

// UTF-8 text (the window's texts, a plan's names) as the UTF-16 text of the
// system's W functions; a byte that starts no valid character shows as a
// replacement character.
std::wstring Utf16(std::string_view utf8);
// UTF-16 text of a W function as UTF-8.
std::string Utf8(std::wstring_view utf16);

class Win32Platform final : public Platform {
 public:
  void Sleep(int milliseconds) override;
  std::string CurrentDirectory() override;
  void ShowMessage(const std::string& text) override;
};
