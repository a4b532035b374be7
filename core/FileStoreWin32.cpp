// WriteFileAtomically with the Windows API. Paths are UTF-8, handed to the
// system's wide ("W") functions as UTF-16, so any file name works whatever the
// ANSI code page.
//
// The contents go to a new temporary file beside the target (same directory,
// so same volume), which is flushed and then takes the target's name:
// ReplaceFileW when the target exists, which keeps the existing file's
// attributes and security descriptor, MoveFileExW with write-through for a
// new file.

#include <windows.h>

#include <cstdint>

#include "core/FileStore.h"
#include "core/WidePath.h"
#include "device/SystemErrorWin32.h"

namespace {

// "<path>.~<process>-<n>.tmp": unique among the saves of this process, and
// created with CREATE_NEW so another process's file is never taken over.
std::string TemporaryName(const std::string& path) {
  static unsigned counter = 0;
  return path + ".~" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++) +
         ".tmp";
}

// Writes and flushes the whole text; false with the reason on any failure.
bool WriteAndFlush(HANDLE file, std::string_view contents, const std::string& name,
                   std::string& reason) {
  const char* data = contents.data();
  size_t left = contents.size();
  while (left > 0) {
    DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) {
      reason = "cannot write " + name + ": " + LastSystemErrorText();
      return false;
    }
    data += written;
    left -= written;
  }
  if (!FlushFileBuffers(file)) {
    reason = "cannot flush " + name + ": " + LastSystemErrorText();
    return false;
  }
  return true;
}

// The attributes an existing file keeps when it is replaced.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Whether the file can be deleted or renamed now: not when another program
// holds it open without sharing deletion. Checked
// before anything is written, so a save that cannot succeed leaves nothing
// behind; Wine's ReplaceFile, refused in this case, would leave a file of its
// own.
bool CanReplace(const std::string& path, std::string& reason) {
  HANDLE file = CreateFileW(Utf16(path).c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    reason = "cannot replace " + path + ": " + LastSystemErrorText();
    return false;
  }
  CloseHandle(file);
  return true;
}

// Puts the flushed temporary file in the target's place.
bool ReplaceTarget(const std::string& path, const std::string& temporary, std::string& reason) {
  DWORD attributes = GetFileAttributesW(Utf16(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (MoveFileExW(Utf16(temporary).c_str(), Utf16(path).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    reason = "cannot move the new file to " + path + ": " + LastSystemErrorText();
    return false;
  }
  if (ReplaceFileW(Utf16(path).c_str(), Utf16(temporary).c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                   nullptr, nullptr)) {
    // Windows has already given the new file these attributes; Wine's
    // ReplaceFile does not, so they are set again.
    SetFileAttributesW(Utf16(path).c_str(), attributes & kKeptAttributes);
    return true;
  }
  DWORD error = GetLastError();
  if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
    // The old file has been removed but the new one kept its temporary name:
    // the new contents are all there is, so they take the name.
    if (MoveFileExW(Utf16(temporary).c_str(), Utf16(path).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
  }
  reason = "cannot replace " + path + ": " + SystemErrorText(error);
  return false;
}

// The path in full. Replacing needs the file's directory, which a bare file
// name does not show (Wine's ReplaceFile refuses one: "Directory name
// invalid"); the current directory is the same for the whole save.
std::string FullPath(const std::string& path) {
  const std::wstring wide = Utf16(path);
  DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return path;
  full.resize(length);
  return Utf8(full);
}

}  // namespace

bool WriteFileAtomically(const std::string& requestedPath, std::string_view contents,
                         std::string& reason) {
  const std::string path = FullPath(requestedPath);
  DWORD attributes = GetFileAttributesW(Utf16(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    reason = "cannot replace " + path + ": it is a directory";
    return false;
  }
  if (attributes != INVALID_FILE_ATTRIBUTES && !CanReplace(path, reason)) return false;

  std::string temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (unsigned attempt = 0; file == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
    temporary = TemporaryName(path);
    file = CreateFileW(Utf16(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) {
    reason = "cannot create a temporary file beside " + path + ": " + LastSystemErrorText();
    return false;
  }

  bool ok = WriteAndFlush(file, contents, temporary, reason);
  if (!CloseHandle(file) && ok) {
    reason = "cannot close " + temporary + ": " + LastSystemErrorText();
    ok = false;
  }
  if (ok) ok = ReplaceTarget(path, temporary, reason);
  if (!ok) DeleteFileW(Utf16(temporary).c_str());
  return ok;
}

OutsideOpen OpenOutsideFile(const std::string& path, OutsideAccess access, intptr_t& handle,
                            std::string& reason) {
  handle = kNoFileHandle;
  // Shared with every other writer and reader (a spreadsheet may hold a log
  // open). FILE_FLAG_BACKUP_SEMANTICS opens a directory too, so that it is
  // refused as not a regular file below like anything else.
  const bool read = access == OutsideAccess::Read;
  HANDLE file = CreateFileW(Utf16(path).c_str(), read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            read ? OPEN_EXISTING : OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    reason = "cannot open: " + SystemErrorText(error);
    return read && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
               ? OutsideOpen::Missing
               : OutsideOpen::Failed;
  }
  const DWORD type = GetFileType(file);
  BY_HANDLE_FILE_INFORMATION information{};
  if (type != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    reason = "not a regular file";
    CloseHandle(file);
    if (type == FILE_TYPE_PIPE) return OutsideOpen::Fifo;
    return type == FILE_TYPE_DISK && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
               ? OutsideOpen::Directory
               : OutsideOpen::NotRegular;
  }
  handle = reinterpret_cast<intptr_t>(file);
  return OutsideOpen::Ok;
}

long long ReadOutsideFile(intptr_t handle, char* data, size_t size, std::string& reason) {
  const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  DWORD read = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(handle), data, chunk, &read, nullptr)) {
    reason = "cannot read: " + LastSystemErrorText();
    return -1;
  }
  return read;
}

void CloseOutsideFile(intptr_t handle) {
  if (handle != kNoFileHandle) CloseHandle(reinterpret_cast<HANDLE>(handle));
}
