#include "core/Platform.h"

#include <cstdio>

#if defined(_WIN32)
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

#include <string>
#else
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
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

bool SystemOpenDocument(const std::string& path, std::string& reason) {
  // The path is text in the ANSI code page, as the "A" file functions take it.
  const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  std::wstring wide(length > 0 ? static_cast<size_t>(length) : 1, L'\0');
  if (length <= 0 || MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), length) <= 0) {
    reason = "the path cannot be converted";
    return false;
  }
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result <= 32) {
    reason = "the system found no program to open it (" + std::to_string(result) + ")";
    return false;
  }
  return true;
}

#else

bool SystemOpenDocument(const std::string& path, std::string& reason) {
  // xdg-open runs in a grandchild of its own session, so it never becomes a
  // zombie of this process nor dies with its terminal; the child reports
  // only whether the grandchild could be started.
  const char* argv[] = {"xdg-open", path.c_str(), nullptr};
  const pid_t child = fork();
  if (child < 0) {
    reason = std::string("cannot start xdg-open: ") + std::strerror(errno);
    return false;
  }
  if (child == 0) {
    setsid();
    const pid_t grandchild = fork();
    if (grandchild == 0) {
      execvp(argv[0], const_cast<char* const*>(argv));
      _exit(127);
    }
    _exit(grandchild < 0 ? 1 : 0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    reason = "cannot start xdg-open";
    return false;
  }
  return true;
}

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

bool Platform::OpenDocument(const std::string& path, std::string& reason) {
  return SystemOpenDocument(path, reason);
}

Platform& CurrentPlatform() { return installed ? *installed : systemPlatform; }

void SetPlatform(Platform* platform) { installed = platform; }
