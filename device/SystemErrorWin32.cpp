/*
 * Builds one line from a Windows error code and the system's message, which FormatMessageA
 * allocates and LocalFree must release.
 */
#include "device/SystemErrorWin32.h"

#include <windows.h>

std::string SystemErrorText(unsigned long code) {
  char* text = nullptr;
  // Without the ignore flag, a message with inserts such as %1 would need arguments, and none are
  // passed.
  DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                    FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  std::string reason = "error " + std::to_string(code);
  if (text) {
    std::string message(text, length);
    LocalFree(text);
    while (!message.empty() &&
           (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
      message.pop_back();
    }
    if (!message.empty()) reason += ": " + message;
  }
  return reason;
}

std::string LastSystemErrorText() { return SystemErrorText(GetLastError()); }
