// A fresh, empty directory under the system's temporary directory for one
// test or benchmark, removed with everything in it when it ends. Every
// temporary path a test makes lies in one of these, so parallel test programs
// (and the same program started twice) never meet, and nothing is left behind.
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

class ScratchDirectory {
 public:
  explicit ScratchDirectory(const char* prefix = "scratch") {
    // A name no other directory has: creating a directory fails when the
    // name is taken, by this or another program, and the next is tried.
    static unsigned made = 0;
    std::error_code error;
    const std::filesystem::path under = std::filesystem::temp_directory_path(error);
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100 && path.empty() && !error; ++attempt) {
      const std::filesystem::path candidate =
          under / ("kesvo_" + std::string(prefix) + "_" + std::to_string(stamp) + "_" + std::to_string(++made));
      if (std::filesystem::create_directory(candidate, error)) path = candidate;
      error.clear();
    }
  }
  ~ScratchDirectory() {
    if (path.empty()) return;
    // A test may leave a directory it cannot enter or a file that is read
    // only (which Windows refuses to delete): give the owner every right
    // first, a directory before its entries are visited. Links are left as
    // they are, so nothing outside is changed.
    std::error_code ignored;
    AllowOwner(path);
    for (auto entry = std::filesystem::recursive_directory_iterator(path, ignored);
         entry != std::filesystem::recursive_directory_iterator(); entry.increment(ignored)) {
      if (!entry->is_symlink(ignored)) AllowOwner(entry->path());
    }
    std::filesystem::remove_all(path, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // The path of `name` in the directory, as text (nothing is made).
  std::string File(const std::string& name) const { return (path / name).string(); }

  // The names in the directory, sorted: what a write left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Empty only when no directory could be made.
  std::filesystem::path path;

 private:
  static void AllowOwner(const std::filesystem::path& entry) {
    std::error_code ignored;
    std::filesystem::permissions(entry, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
};
