// The window on the simulated module: the module found beside the test
// program bound into the device table, a RecordingPlatform whose current
// directory holds the module's calibration file, and the window opened
// through whatever operator driver the test program links. The calibration
// file is the suite's settings with a call log (tests/SimulatedModuleDirectory.h)
// or, without settings, the one beside the test program.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "core/MeasurementState.h"
#include "core/Platform.h"
#include "tests/OperatorDriver.h"
#include "tests/SimulatedModuleBinding.h"
#include "tests/SimulatedModuleDirectory.h"
#include "testing/RecordingPlatform.h"

class ModuleWindowTest : public ::testing::Test {
 protected:
  // How the window starts in SetUp: opened and shown, opened and not yet
  // shown, or left to the test to open.
  enum class Start { Shown, Unshown, ByTheTest };
  // How it goes in TearDown: the operator closes it with its close box
  // first, or it is simply destroyed.
  enum class End { CloseBox, Destroyed };

  // `settings`: the calibration file's lines (nullopt: the file beside the
  // test program, no call log).
  explicit ModuleWindowTest(std::optional<std::string> settings = std::nullopt, Start start = Start::Shown,
                            End end = End::CloseBox, const char* directoryPrefix = "module")
      : start_(start), end_(end) {
    if (settings) directory.emplace(*settings, directoryPrefix);
  }

  void SetUp() override {
    ASSERT_TRUE(!directory || directory->Ready());
    ASSERT_TRUE(module.Bound()) << module.Reason();
    platform.currentDirectory = directory ? directory->path.string() : SystemCurrentDirectory();
    if (start_ != Start::ByTheTest) driver = OpenWindow(start_ == Start::Shown);
  }
  void TearDown() override {
    if (driver && end_ == End::CloseBox) driver->CloseBox();
    driver.reset();
    ResetMeasurementState();
  }

  std::optional<SimulatedModuleDirectory> directory;
  RecordingPlatform platform;
  SimulatedModuleBinding module;
  std::unique_ptr<OperatorDriver> driver;

 private:
  Start start_;
  End end_;
};
