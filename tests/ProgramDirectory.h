// The directory of the running test program, where the build puts the
// simulated module, the sample calibration file and the programs the tests
// start.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <string>

#if defined(_WIN32)
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

inline std::string ProgramDirectory() {
#if defined(_WIN32)
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return ".";
#else
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
#endif
  std::string text(path, static_cast<size_t>(length));
  return text.substr(0, text.rfind(kPathSeparator));
}

// A file of that name in the test program's directory.
inline std::string BesideProgram(const std::string& name) {
  return ProgramDirectory() + kPathSeparator + name;
}
