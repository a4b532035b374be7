// A fresh, empty directory under the Windows temporary directory for one
// test, removed with everything in it at the end.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

class WindowsTempDirectory {
 public:
  WindowsTempDirectory() {
    static unsigned counter = 0;
    path_ = (std::filesystem::temp_directory_path() /
             ("kesvo-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++)))
                .string();
    std::filesystem::create_directories(path_);
  }
  ~WindowsTempDirectory() {
    // Read-only files cannot be deleted: clear the attribute first.
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, error)) {
      SetFileAttributesA(entry.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::filesystem::remove_all(path_, error);
  }
  WindowsTempDirectory(const WindowsTempDirectory&) = delete;
  WindowsTempDirectory& operator=(const WindowsTempDirectory&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "\\" + name; }

  // The names in the directory, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};
