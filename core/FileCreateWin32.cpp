/*
 * Creates a file that must not exist yet and fills it with the given bytes, telling an existing
 * one apart from other failures.
 */
#include <windows.h>

#include "core/FileCreate.h"
#include "device/SystemErrorWin32.h"

FileCreate CreateNewFile(const std::string& path, std::string_view contents, std::string& reason) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return FileCreate::Exists;
    reason = "cannot create " + path + ": " + LastSystemErrorText();
    return FileCreate::Failed;
  }
  const char* data = contents.data();
  size_t left = contents.size();
  while (left > 0) {
    // WriteFile counts in a DWORD, so longer contents go out in pieces: 2.5 GiB is requested as 1,
    // 1 and 0.5 GiB.
    const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) {
      reason = "cannot write " + path + ": " + LastSystemErrorText();
      // The handle was opened without sharing, so the partial file can be deleted only after
      // closing it.
      CloseHandle(file);
      DeleteFileA(path.c_str());
      return FileCreate::Failed;
    }
    data += written;
    left -= written;
  }
  CloseHandle(file);
  return FileCreate::Ok;
}
