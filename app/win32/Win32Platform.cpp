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
