// A shown Windows main window on a FakeDevice and a RecordingPlatform, from a
// fresh measurement state, for tests that drive the real controls with
// window messages.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "app/win32/Win32MainWindow.h"
#include "core/MeasurementState.h"
#include "tests/FakeDevice.h"
#include "tests/RecordingPlatform.h"

// Delivers the posted and pending messages of this thread (paints, timers).
inline void PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// A fresh measurement state and a new main window, shown (so its start-up
// sequence has run on whatever device table and platform are in force).
inline std::unique_ptr<Win32MainWindow> ShowFreshWin32Window() {
  ResetMeasurementState();
  auto window = std::make_unique<Win32MainWindow>();
  window->Show();
  PumpMessages();
  return window;
}

class Win32WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override { window = ShowFreshWin32Window(); }

  void TearDown() override {
    window.reset();
    ResetMeasurementState();
  }

  // Device calls since the last Clear, and clears them.
  std::vector<std::string> TakeCalls() {
    auto calls = device.calls;
    device.Clear();
    return calls;
  }

  HWND Hwnd(Control control) const { return window->Hwnd(control); }

  FakeDevice device;
  RecordingPlatform platform;
  std::unique_ptr<Win32MainWindow> window;
};
