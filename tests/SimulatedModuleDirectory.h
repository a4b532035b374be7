// A fresh directory holding a calibration file for the simulated module, the
// given settings followed by a call log into calls.log there. Made the
// current directory of a test's platform (or of a program a test starts), it
// is what the module's KV_Initialize reads, and CallLog() is where every call
// the module answered is written.
#pragma once

#include <string>

#include "testing/FileText.h"
#include "testing/ScratchDirectory.h"

class SimulatedModuleDirectory : public ScratchDirectory {
 public:
  explicit SimulatedModuleDirectory(const std::string& settings, const char* prefix = "module")
      : ScratchDirectory(prefix) {
    // A later line wins, so the log line also replaces a "log" in the settings.
    ready_ = !path.empty() &&
             WriteFile(path / "Sample020_CalibrationModule.OUT", settings + "\nlog = " + CallLog() + "\n");
  }

  // False when the directory or its calibration file could not be made.
  bool Ready() const { return ready_; }
  std::string CallLog() const { return File("calls.log"); }

 private:
  bool ready_ = false;
};
