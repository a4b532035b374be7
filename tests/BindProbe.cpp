// Binds the device library as the program does, by plain name from wherever
// this program lies, and reports the outcome on stdout: "bound" and status
// 0, or the reason and status 1.
#include <cstdio>
#include <string>

#include "device/DeviceLibrary.h"

int main() {
  std::string reason;
  if (!BindDeviceLibrary(reason)) {
    std::printf("%s\n", reason.c_str());
    return 1;
  }
  std::printf("bound\n");
  return 0;
}
