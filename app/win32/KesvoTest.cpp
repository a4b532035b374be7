// The main program on Windows: binds the device library, creates the main
// window and runs the message loop until the window has closed.
#include <windows.h>

#include "app/ProgramStart.h"
#include "app/win32/Win32MainWindow.h"
#include "app/win32/Win32Platform.h"

int main() {
  Win32Platform platform;
  SetPlatform(&platform);

  // Without the library, or with one of its seven operations missing, the
  // program cannot work: say so and stop before anything calls through an
  // unbound entry.
  if (!BindDeviceLibraryForProgram("KesvoTest")) {
    SetPlatform(nullptr);
    return 1;
  }

  int status = 0;
  {
    Win32MainWindow window;
    window.QuitOnClose(true);
    window.Show();
    MSG message;
    BOOL got;
    while ((got = GetMessageA(&message, nullptr, 0, 0)) != 0) {
      if (got == -1) {
        status = 1;
        break;
      }
      window.Deliver(message);
    }
    if (got != -1) status = static_cast<int>(message.wParam);
  }
  SetPlatform(nullptr);
  return status;
}
