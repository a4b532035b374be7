// ResultsLog with the Windows API. Paths are UTF-8 text, handed to the wide
// functions, as in the rest of the file layer. Each append locks the
// whole file (LockFileEx over every byte it may ever have), reads its first
// line and last byte, writes at its end and flushes (FlushFileBuffers).
#include <windows.h>

#include "core/FileStore.h"
#include "core/WidePath.h"
#include "device/SystemErrorWin32.h"
#include "plan/ResultsLog.h"

namespace {

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Call it directly after the step that failed: a later system call may replace the thread's last
// error.
std::string Reason(const char* step) { return std::string(step) + ": " + LastSystemErrorText(); }

// Holds an exclusive lock over the whole file until destroyed.
class WholeFileLock {
 public:
  explicit WholeFileLock(HANDLE file) : file_(file) {}
  // Without LOCKFILE_FAIL_IMMEDIATELY the call waits for the lock. The range starts at byte 0 and
  // may reach past the file's end, so it also covers bytes still to be appended. Windows enforces
  // the lock against other handles, even in this process, so reads and writes under it must go
  // through `file_`.
  bool Lock(std::string& reason) {
    OVERLAPPED at{};
    if (!LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &at)) {
      reason = Reason("cannot lock the log");
      return false;
    }
    locked_ = true;
    return true;
  }
  ~WholeFileLock() {
    if (!locked_) return;
    // Unlocking needs exactly the range that was locked: offset 0 and both length halves at
    // MAXDWORD.
    OVERLAPPED at{};
    UnlockFileEx(file_, 0, MAXDWORD, MAXDWORD, &at);
  }

 private:
  HANDLE file_;
  bool locked_ = false;
};

// Splits a 64-bit offset into the two halves the API takes. Byte 5368709120 (5 GiB, 0x140000000)
// gives Offset 0x40000000 and OffsetHigh 1.
OVERLAPPED At(LONGLONG offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// Sets the file's end directly, without moving the file pointer.
bool SetLength(HANDLE file, LONGLONG length) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = length;
  return SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end) != 0;
}

}  // namespace

ResultsLog::~ResultsLog() { Close(); }

// INVALID_HANDLE_VALUE is -1, the value `handle_` starts with, so a log never opened counts as
// closed.
bool ResultsLog::IsOpen() const { return AsHandle(handle_) != INVALID_HANDLE_VALUE; }

void ResultsLog::Close() {
  CloseOutsideFile(handle_);
  handle_ = kNoFileHandle;
}

bool ResultsLog::ReadHead(LogHead& head, long long& bytes, char& lastByte,
                          std::string& reason) const {
  HANDLE file = AsHandle(handle_);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) {
    reason = Reason("cannot examine the log");
    return false;
  }
  bytes = size.QuadPart;
  std::string first(kLogHeadBytes, '\0');
  size_t got = 0;
  // Each pass asks for what is still lacking at the offset reached, so short reads add up to the
  // whole head.
  while (got < first.size() && static_cast<long long>(got) < bytes) {
    DWORD read = 0;
    OVERLAPPED at = At(static_cast<LONGLONG>(got));
    if (!ReadFile(file, first.data() + got, static_cast<DWORD>(first.size() - got), &read, &at)) {
      // With an explicit offset, reading at the end of the file fails with this error rather than
      // returning zero bytes; both count as the end.
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      reason = Reason("cannot read the log");
      return false;
    }
    if (read == 0) break;
    got += read;
  }
  first.resize(got);
  head = ReadLogHead(first, bytes);
  lastByte = '\n';
  if (bytes > 0) {
    DWORD read = 0;
    OVERLAPPED at = At(bytes - 1);
    if (!ReadFile(file, &lastByte, 1, &read, &at) || read != 1) lastByte = '\n';
  }
  return true;
}

// The lock comes before the size is read because that size becomes the write offset: two runs
// measuring the same end would write over each other.
bool ResultsLog::Append(const LogRows& rows, std::string& reason) {
  if (!IsOpen()) {
    reason = "the log is not open";
    return false;
  }
  HANDLE file = AsHandle(handle_);
  WholeFileLock lock(file);
  if (!lock.Lock(reason)) return false;
  long long before = 0;
  char last = '\n';
  LogHead head = LogHead::Empty;
  if (!ReadHead(head, before, last, reason)) return false;
  if (head == LogHead::NotLog) {
    reason = kNotALogReason;
    return false;
  }
  const std::string text = LogAppendText(head, before, last, rows);
  lastRunOffset_ = -1;

  LONGLONG offset = before;
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    // WriteFile takes a 32-bit length, so a longer text goes out in pieces of at most 1 GiB: 2.5
    // GiB takes writes of 1, 1 and 0.5 GiB. The lock keeps the pieces together.
    const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD written = 0;
    OVERLAPPED at = At(offset);
    // Zero bytes written counts as a failure, or the loop would never end. The reason is taken
    // before the file is cut back, as that call can set an error of its own.
    if (!WriteFile(file, data, chunk, &written, &at) || written == 0) {
      reason = Reason("cannot write the log");
      // No row of this run stays half written.
      if (!SetLength(file, before)) reason += " (a part of the rows may remain)";
      return false;
    }
    data += written;
    offset += written;
    left -= written;
  }
  // By now the rows are in the file and stay there; a failure here concerns only their way to the
  // disk.
  if (flush_ ? !flush_(handle_) : !FlushFileBuffers(file)) {
    reason = Reason("cannot flush the log");
    return false;
  }
  if (head != LogHead::Nine) {
    // Skips whatever was written ahead of the traced rows. In a log that was empty, the run's
    // offset is thus the length of the header text.
    lastRunOffset_ = before + static_cast<long long>(text.size() - rows.traced.size());
  }
  return true;
}

bool ResultsLog::IsFile(const std::string& path) const {
  if (!IsOpen()) return false;
  // Access 0 asks only for the file's attributes, and sharing everything lets this open succeed
  // beside the log's own handle. FILE_FLAG_BACKUP_SEMANTICS lets the path be a directory, which
  // then simply compares as different.
  HANDLE named =
      CreateFileW(Utf16(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a{}, b{};
  // The file index is unique only within its volume, so the volume's serial number is compared as
  // well.
  const bool same = GetFileInformationByHandle(AsHandle(handle_), &a) &&
                    GetFileInformationByHandle(named, &b) &&
                    a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                    a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  CloseHandle(named);
  return same;
}

namespace {

// Writes all of `text` at byte `offset`, then flushes the file.
bool WriteAllAt(HANDLE file, LONGLONG offset, std::string_view text, std::string& reason) {
  while (!text.empty()) {
    const DWORD chunk = text.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(text.size());
    DWORD written = 0;
    OVERLAPPED at = At(offset);
    if (!WriteFile(file, text.data(), chunk, &written, &at) || written == 0) {
      reason = Reason("cannot write");
      return false;
    }
    text.remove_prefix(written);
    offset += written;
  }
  if (!FlushFileBuffers(file)) {
    reason = Reason("cannot flush");
    return false;
  }
  return true;
}

// Reads the whole file from its start.
bool ReadAll(HANDLE file, std::string& text, std::string& reason) {
  char chunk[4096];
  for (;;) {
    DWORD read = 0;
    // The text gathered so far is also the next offset: after one full chunk, reading goes on at
    // 4096.
    OVERLAPPED at = At(static_cast<LONGLONG>(text.size()));
    if (!ReadFile(file, chunk, sizeof chunk, &read, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) return true;
      reason = Reason("cannot read");
      return false;
    }
    if (read == 0) return true;
    text.append(chunk, read);
  }
}

}  // namespace

bool AppendPendingLine(const std::string& path, std::string_view line, std::string& reason) {
  intptr_t handle = kNoFileHandle;
  if (OpenOutsideFile(path, OutsideAccess::Append, handle, reason) != OutsideOpen::Ok) return false;
  HANDLE file = AsHandle(handle);
  bool ok = false;
  {
    WholeFileLock lock(file);
    LARGE_INTEGER size{};
    if (lock.Lock(reason)) {
      // Measured under the lock, so the line lands after whatever another process appended while
      // this one waited.
      if (!GetFileSizeEx(file, &size)) {
        reason = Reason("cannot examine");
      } else {
        ok = WriteAllAt(file, size.QuadPart, line, reason);
      }
    }
  }
  CloseOutsideFile(handle);
  return ok;
}

// `keep` runs with the lock held, so other writers wait for it, and it cannot read the file
// through a handle of its own. The lock ends on return; the handle remains open for the caller.
bool RewriteLockedPendingFile(intptr_t handle,
                              const std::function<std::string(const std::string& text)>& keep,
                              std::string& reason) {
  HANDLE file = AsHandle(handle);
  WholeFileLock lock(file);
  std::string text;
  if (!lock.Lock(reason) || !ReadAll(file, text, reason)) return false;
  const std::string kept = keep(text);
  if (kept == text) return true;
  // Emptied first, since a shorter text written over the old one would leave the old tail behind
  // it.
  if (!SetLength(file, 0)) {
    reason = Reason("cannot empty");
    return false;
  }
  return WriteAllAt(file, 0, kept, reason);
}

// Reads without a lock of its own. `feed` gets up to 32768 bytes at a time, cut without regard to
// rows, and the data is valid only during the call because the buffer is reused.
bool ReadLogFrom(const std::string& path, long long offset,
                 const std::function<bool(const char* data, size_t size)>& feed,
                 std::string& reason) {
  intptr_t handle = kNoFileHandle;
  if (OpenOutsideFile(path, OutsideAccess::Read, handle, reason) != OutsideOpen::Ok) return false;
  HANDLE file = AsHandle(handle);
  std::string chunk(1 << 15, '\0');
  bool ok = true;
  for (LONGLONG at = offset;;) {
    DWORD read = 0;
    OVERLAPPED where = At(at);
    if (!ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &read, &where)) {
      // Reaching the end is the normal way out and keeps the result true, even when `offset` is
      // already there.
      if (GetLastError() != ERROR_HANDLE_EOF) {
        reason = Reason("cannot read the log");
        ok = false;
      }
      break;
    }
    if (read == 0 || !feed(chunk.data(), read)) break;
    at += read;
  }
  CloseOutsideFile(handle);
  return ok;
}
