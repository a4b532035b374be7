// Writing a whole file so that it either keeps its old contents or gets all
// of the new ones, and keeps what the user set on it. Each platform has its
// own implementation (FileStorePosix.cpp, FileStoreWin32.cpp). On Windows a
// replaced file keeps its attributes; the POSIX details follow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// Outside files (a test plan, a results log) are opened by one rule: a
// symbolic link is followed; only a regular file is used, and anything else
// (a directory, a FIFO, a device) is refused with the reason "not a regular
// file" before any byte is read or written. A FIFO never blocks the open
// (on POSIX it is opened non-blocking and refused; on Windows only a disk
// file is taken). Read opens an existing file for reading; Append opens it
// for reading and appending, created with the mode an ordinary create gives
// when it is missing. The handle is a file descriptor on POSIX and a HANDLE
// on Windows, kNoFileHandle when there is none. Missing: there is no such
// file (Read only); Directory, Fifo (a FIFO or pipe) and NotRegular (a
// device, ...) with the reason "not a regular file", which a caller may word
// more closely; Failed with the system's reason.
// Paths are UTF-8 text like the saving side's (the wide functions on Windows).
enum class OutsideAccess { Read, Append };
enum class OutsideOpen { Ok, Missing, Directory, Fifo, NotRegular, Failed };
constexpr intptr_t kNoFileHandle = -1;
OutsideOpen OpenOutsideFile(const std::string& path, OutsideAccess access, intptr_t& handle,
                            std::string& reason);
// Reads up to `size` bytes from the handle's position: the count, 0 at the
// end of the file, -1 with `reason` on a failure.
long long ReadOutsideFile(intptr_t handle, char* data, size_t size, std::string& reason);
void CloseOutsideFile(intptr_t handle);

// What reading a whole file gave.
enum class FileRead { Ok, Missing, TooLarge, Failed };

// Reads the file at `path`, opened by the outside files' rule, from its start
// in pieces of at most 64 KiB, each handed to `take` in order, until the end
// of the file or until `take` returns false (Ok either way). Missing: there is
// no such file; Failed with `reason` when it cannot be opened or read, and
// `opened` (when given) says how the opening went, for a caller that words
// a refusal more closely.
FileRead ReadFilePieces(const std::string& path, const std::function<bool(const char*, size_t)>& take,
                        std::string& reason, OutsideOpen* opened = nullptr);

// Reads the whole file at `path`, opened by the outside files' rule, into
// `contents` as bytes, when it holds at most `maxBytes` of them. Missing:
// there is no such file. TooLarge and Failed come with `reason` ("not a
// regular file", ...); `contents` is then unspecified.
FileRead ReadWholeFile(const std::string& path, size_t maxBytes, std::string& contents,
                       std::string& reason);
