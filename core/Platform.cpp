#include "core/Platform.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

void SystemSleep(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::string SystemCurrentDirectory() {
  std::error_code error;
  auto path = std::filesystem::current_path(error);
  return error ? std::string() : path.string();
}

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
