// The main program on Windows: binds the device library, creates the main
// window and runs the message loop until the window has closed.
#include <windows.h>

#include "app/ProgramStart.h"
#include "app/win32/Win32MainWindow.h"
#include "app/win32/Win32Platform.h"

int main() {
  Win32Platform platform;
  return RunWindowProgram(platform, [] {
    Win32MainWindow window;
    window.QuitOnClose(true);
    window.Show();
    MSG message;
    BOOL got;
    while ((got = GetMessageA(&message, nullptr, 0, 0)) != 0) {
      if (got == -1) return 1;
      window.Deliver(message);
    }
    return static_cast<int>(message.wParam);
  });
}
