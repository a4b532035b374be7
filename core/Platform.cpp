#include "core/Platform.h"

#include <cstdio>

#if defined(_WIN32)
#include <windows.h>
#else
#include <chrono>
#include <filesystem>
#include <thread>
#endif

#if defined(_WIN32)

void SystemSleep(int milliseconds) {
  if (milliseconds > 0) ::Sleep(static_cast<DWORD>(milliseconds));
}

// The directory in the ANSI code page, as the device library expects its
// path; empty when the system cannot say.
std::string SystemCurrentDirectory() {
  DWORD needed = GetCurrentDirectoryA(0, nullptr);
  if (needed == 0) return std::string();
  std::string path(needed, '\0');
  DWORD length = GetCurrentDirectoryA(needed, path.data());
  if (length == 0 || length >= needed) return std::string();
  path.resize(length);
  return path;
}

#else

void SystemSleep(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::string SystemCurrentDirectory() {
  std::error_code error;
  auto path = std::filesystem::current_path(error);
  return error ? std::string() : path.string();
}

#endif

namespace {

class SystemPlatform final : public Platform {
 public:
  void Sleep(int milliseconds) override { SystemSleep(milliseconds); }
  std::string CurrentDirectory() override { return SystemCurrentDirectory(); }
  void ShowMessage(const std::string& text) override {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
};

SystemPlatform systemPlatform;
Platform* installed = nullptr;

}  // namespace

Platform& CurrentPlatform() { return installed ? *installed : systemPlatform; }

void SetPlatform(Platform* platform) { installed = platform; }
