#include "app/win32/Win32Platform.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

const char* const kApplicationName = "KesvoTest";

void Win32Platform::Sleep(int milliseconds) { SystemSleep(milliseconds); }

std::string Win32Platform::CurrentDirectory() { return SystemCurrentDirectory(); }

void Win32Platform::ShowMessage(const std::string& text) {
  // For unattended runs the message goes to standard error instead of a box
  // that nobody closes.
  if (const char* unattended = std::getenv("KESVO_UNATTENDED"); unattended && *unattended == '1') {
    std::fprintf(stderr, "message: %s\n", text.c_str());
    std::fflush(stderr);
    return;
  }
  // A message box shows its text as it is; the active window is its owner,
  // so the box is modal to it, and its loop keeps timers and paints going.
  MessageBoxA(GetActiveWindow(), text.c_str(), kApplicationName, MB_OK | MB_TASKMODAL);
}
