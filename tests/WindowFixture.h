// The Qt window of the operator fixture, for the tests of what only the Qt
// front end has: `window` is the shown QtMainWindow the driver works on.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "app/qt/QtMainWindow.h"
#include "core/MeasurementState.h"
#include "tests/OperatorDriver.h"
#include "tests/QtOperatorDriver.h"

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
