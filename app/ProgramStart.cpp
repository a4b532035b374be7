/*
 * Brings up the device library before any window exists and routes messages through a wrapper
 * around the front end's platform. RunWindowProgram puts that wrapper in force first, so even a
 * failed binding reports through it.
 */
#include "app/ProgramStart.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "device/DeviceLibrary.h"

namespace {

// The front end's platform, except for the messages of an unattended run.
class ProgramPlatform final : public Platform {
 public:
  explicit ProgramPlatform(Platform& frontEnd) : frontEnd_(frontEnd) {}
  void Sleep(int milliseconds) override { frontEnd_.Sleep(milliseconds); }
  std::string CurrentDirectory() override { return frontEnd_.CurrentDirectory(); }
  void ShowMessage(const std::string& text) override {
    // Looked up for each message, and only the first character counts: "1" or "10" diverts the
    // text, while "0" or an unset variable opens the box.
    if (const char* unattended = std::getenv("KESVO_UNATTENDED"); unattended && *unattended == '1') {
      std::fprintf(stderr, "message: %s\n", text.c_str());
      std::fflush(stderr);
      return;
    }
    frontEnd_.ShowMessage(text);
  }

 private:
  Platform& frontEnd_;
};

}  // namespace

bool BindDeviceLibraryForProgram(const char* program) {
  std::string reason;
  if (BindDeviceLibrary(reason)) return true;
  std::fprintf(stderr, "%s: cannot use the device library %s: %s\n", program,
               DeviceLibraryFileName(), reason.c_str());
  std::fflush(stderr);
  CurrentPlatform().ShowMessage("Error Loading VTQInterface DLL Library");
  return false;
}

int RunWindowProgram(Platform& platform, const std::function<int()>& window) {
  ProgramPlatform program(platform);
  SetPlatform(&program);
  const int status = BindDeviceLibraryForProgram(kProgramName) ? window() : 1;
  // The wrapper is a local of this function, so the global pointer to it must be cleared before it
  // goes.
  SetPlatform(nullptr);
  return status;
}
