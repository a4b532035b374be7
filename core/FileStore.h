// Writing a whole file so that it either keeps its old contents or gets all
// of the new ones, and keeps what the user set on it. Each platform has its
// own implementation (FileStorePosix.cpp, FileStoreWin32.cpp). On Windows a
// replaced file keeps its attributes; the POSIX details follow.
#pragma once

#include <string>
#include <string_view>

// Writes `contents` to `path` through a temporary file in the same directory
// that is flushed to disk, closed and then renamed over the file in one step;
// the directory is flushed after the rename, so the new name survives a power
// cut.
//  - A new file gets the mode an ordinary create gives (from the umask).
//  - An existing file keeps its permission bits and, where the process may
//    set them, its owner and group.
//  - A path that is a symbolic link (or a chain of them) is written through
//    to the file it finally names, which is created if it is missing; the
//    links stay as they are.
//  - Only a regular file is replaced: a directory, a device or a pipe is
//    refused.
// On any failure before the rename the temporary file is removed, the file
// is left as it was, `reason` says which step failed and why, and the result
// is false. Should flushing the directory fail after the rename, the new
// contents are in place but the result is false, since they may not survive
// a power cut.
bool WriteFileAtomically(const std::string& path, std::string_view contents,
                         std::string& reason);

// What reading a whole file gave.
enum class FileRead { Ok, Missing, TooLarge, Failed };

// Reads the whole file at `path` into `contents` as bytes, when it holds at
// most `maxBytes` of them. Missing: there is no such file. TooLarge and
// Failed come with `reason`; `contents` is then unspecified. The same code on
// every platform (the C library's file functions, paths as narrow text like
// the saving side's).
FileRead ReadWholeFile(const std::string& path, size_t maxBytes, std::string& contents,
                       std::string& reason);
