// A fresh directory under the test's temporary directory, removed with
// everything in it (made writable first) when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

class ScratchDirectory {
 public:
  explicit ScratchDirectory(const char* prefix = "scratch") {
    // A name no other directory has: creating a directory fails when the
    // name is taken, by this or another test program, and the next is tried.
    static unsigned made = 0;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
      const std::filesystem::path candidate =
          std::filesystem::path(::testing::TempDir()) /
          (std::string(prefix) + "_" + std::to_string(stamp) + "_" + std::to_string(++made));
      std::error_code error;
      if (std::filesystem::create_directory(candidate, error)) path = candidate;
    }
  }
  ~ScratchDirectory() {
    if (path.empty()) return;
    std::error_code ignored;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  std::filesystem::path path;
};
