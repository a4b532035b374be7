// The Qt window of the operator fixture, for the tests of what only the Qt
// front end has: `window` is the shown QtMainWindow the driver works on.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <memory>

#include "app/qt/QtMainWindow.h"
#include "core/MeasurementState.h"
#include "tests/OperatorDriver.h"
#include "tests/QtOperatorDriver.h"

// The Qt window's controls by Control, as the widget classes the front end
// makes them from the layout's kinds (null for a control of another kind).
template <typename T>
T* QtControl(const QtMainWindow& window, Control control) {
  return qobject_cast<T*>(window.Widget(control));
}
inline QLineEdit* QtEdit(const QtMainWindow& w, Control c) { return QtControl<QLineEdit>(w, c); }
inline QPushButton* QtButton(const QtMainWindow& w, Control c) { return QtControl<QPushButton>(w, c); }
inline QCheckBox* QtBox(const QtMainWindow& w, Control c) { return QtControl<QCheckBox>(w, c); }
inline QRadioButton* QtRadio(const QtMainWindow& w, Control c) { return QtControl<QRadioButton>(w, c); }
inline QScrollBar* QtBar(const QtMainWindow& w, Control c) { return QtControl<QScrollBar>(w, c); }
inline QToolButton* QtPicture(const QtMainWindow& w, Control c) { return QtControl<QToolButton>(w, c); }
inline QFrame* QtPanel(const QtMainWindow& w, Control c) { return QtControl<QFrame>(w, c); }
inline QListWidget* QtList(const QtMainWindow& w, Control c) { return QtControl<QListWidget>(w, c); }
// A submenu of the menu bar.
inline QMenu* QtMenu(const QtMainWindow& w, Control c) { return w.Action(c)->menu(); }

// A fresh measurement state and a new main window, shown (so its start-up
// sequence has run on whatever device table and platform are in force).
inline std::unique_ptr<QtMainWindow> ShowFreshWindow() {
  ResetMeasurementState();
  auto window = std::make_unique<QtMainWindow>();
  window->show();
  QApplication::processEvents();
  return window;
}

class WindowFixture : public OperatorFixture {
 protected:
  void SetUp() override {
    OperatorFixture::SetUp();
    window = &QtWindowOf(*driver);
  }

  QtMainWindow* window = nullptr;
};
