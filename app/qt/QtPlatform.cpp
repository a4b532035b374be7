#include "app/qt/QtPlatform.h"

#include <QApplication>
#include <QMessageBox>

void QtPlatform::Sleep(int milliseconds) { SystemSleep(milliseconds); }

std::string QtPlatform::CurrentDirectory() { return SystemCurrentDirectory(); }

void QtPlatform::ShowMessage(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(),
                  QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())),
                  QMessageBox::Ok, QApplication::activeWindow());
  // The text may come from the device library: show it exactly as given,
  // never as markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}
