// Creating a file that must not exist yet: a report is never written over
// another, so the caller picks another name when this one is taken.
#pragma once

#include <string>
#include <string_view>

enum class FileCreate { Ok, Exists, Failed };

// Creates `path` (exclusively: Exists when the name is taken by anything,
// a dangling link included) and writes `contents` into it. On a failure
// after the create the partial file is removed. Failed comes with `reason`.
FileCreate CreateNewFile(const std::string& path, std::string_view contents, std::string& reason);
