// A shown main window on a FakeDevice and a RecordingPlatform, from a fresh
// measurement state, for tests that drive the real controls (offscreen).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "app/KesvoTest1.h"
#include "core/MeasurementState.h"
#include "tests/FakeDevice.h"
#include "tests/RecordingPlatform.h"

class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMeasurementState();
    window = std::make_unique<TAudioANC>();
    window->show();
    QApplication::processEvents();
  }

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
  std::unique_ptr<TAudioANC> window;
};
