#include "core/Platform.h"

#include <cstdio>

#if defined(_WIN32)
#include <windows.h>

#include "core/WidePath.h"
#else
#include <chrono>
#include <filesystem>
#include <thread>
#endif

#if defined(_WIN32)

void SystemSleep(int milliseconds) {
  if (milliseconds > 0) ::Sleep(static_cast<DWORD>(milliseconds));
}

// The directory as UTF-8, like every path inside the program; empty when
// the system cannot say. The device library's narrow form of it is made
// apart (DeviceDirectoryText).
std::string SystemCurrentDirectory() {
  DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) return std::string();
  std::wstring path(needed, L'\0');
  DWORD length = GetCurrentDirectoryW(needed, path.data());
  if (length == 0 || length >= needed) return std::string();
  path.resize(length);
  return Utf8(path);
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
