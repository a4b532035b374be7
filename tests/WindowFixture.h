// A shown main window on a FakeDevice and a RecordingPlatform, from a fresh
// measurement state, for tests that drive the real controls (offscreen).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "app/qt/QtMainWindow.h"
#include "core/MeasurementState.h"
#include "tests/FakeDevice.h"
#include "tests/RecordingPlatform.h"

// A fresh measurement state and a new main window, shown (so its start-up
// sequence has run on whatever device table and platform are in force).
inline std::unique_ptr<QtMainWindow> ShowFreshWindow() {
  ResetMeasurementState();
  auto window = std::make_unique<QtMainWindow>();
  window->show();
  QApplication::processEvents();
  return window;
}

class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override { window = ShowFreshWindow(); }

  void TearDown() override {
    // Close without the close sequence's traffic mattering to the test.
    window.reset();
    ResetMeasurementState();
  }

  // Device calls since the last Clear, and clears them.
  std::vector<std::string> TakeCalls() {
    auto calls = device.calls;
    device.Clear();
    return calls;
  }

  FakeDevice device;
  RecordingPlatform platform;
  std::unique_ptr<QtMainWindow> window;
};
