// The main program: binds the device library, creates the main window and
// runs the message loop until the window has closed.
#include <QApplication>

#include "app/ProgramStart.h"
#include "app/qt/QtMainWindow.h"
#include "app/qt/QtPlatform.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("KesvoTest"));
  QtPlatform platform;
  SetPlatform(&platform);

  // Without the library, or with one of its seven operations missing, the
  // program cannot work: say so and stop before anything calls through an
  // unbound entry.
  if (!BindDeviceLibraryForProgram("KesvoTest")) return 1;

  QtMainWindow window;
  window.show();
  int status = application.exec();
  SetPlatform(nullptr);
  return status;
}
