// The main program: binds the device library, creates the main window and
// runs the message loop until the window has closed.
#include <QApplication>

#include "app/ProgramStart.h"
#include "app/qt/QtMainWindow.h"
#include "app/qt/QtPlatform.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(kProgramName));
  QtPlatform platform;
  return RunWindowProgram(platform, [] {
    QtMainWindow window;
    window.show();
    return QApplication::exec();
  });
}
