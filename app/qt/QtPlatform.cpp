#include "app/qt/QtPlatform.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>

void QtPlatform::Sleep(int milliseconds) { SystemSleep(milliseconds); }

std::string QtPlatform::CurrentDirectory() { return SystemCurrentDirectory(); }

void QtPlatform::ShowMessage(const std::string& text) {
  // For unattended runs (the end-to-end tests of the program binary) the
  // message goes to standard error instead of a box that nobody closes.
  if (const char* unattended = std::getenv("KESVO_UNATTENDED"); unattended && *unattended == '1') {
    std::fprintf(stderr, "message: %s\n", text.c_str());
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(),
                  QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())),
                  QMessageBox::Ok, QApplication::activeWindow());
  // The text may come from the device library: show it exactly as given,
  // never as markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}
