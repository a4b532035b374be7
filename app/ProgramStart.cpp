#include "app/ProgramStart.h"

#include <cstdio>
#include <string>

#include "core/Platform.h"
#include "device/DeviceLibrary.h"

bool BindDeviceLibraryForProgram(const char* program) {
  std::string reason;
  if (BindDeviceLibrary(reason)) return true;
  std::fprintf(stderr, "%s: cannot use the device library %s: %s\n", program,
               DeviceLibraryFileName(), reason.c_str());
  std::fflush(stderr);
  CurrentPlatform().ShowMessage("Error Loading VTQInterface DLL Library");
  return false;
}
