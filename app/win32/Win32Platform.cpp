#include "app/win32/Win32Platform.h"

#include <windows.h>

#include "app/ProgramStart.h"

void Win32Platform::Sleep(int milliseconds) { SystemSleep(milliseconds); }

std::string Win32Platform::CurrentDirectory() { return SystemCurrentDirectory(); }

void Win32Platform::ShowMessage(const std::string& text) {
  // A message box shows its text as it is; the active window is its owner,
  // so the box is modal to it, and its loop keeps timers and paints going.
  MessageBoxW(GetActiveWindow(), Utf16(text).c_str(), Utf16(kProgramName).c_str(), MB_OK | MB_TASKMODAL);
}

std::wstring Utf16(std::string_view utf8) {
  if (utf8.empty()) return std::wstring();
  const int size = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring text(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, text.data(), length);
  return text;
}

std::string Utf8(std::wstring_view utf16) {
  if (utf16.empty()) return std::string();
  const int size = static_cast<int>(utf16.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}
