// ResultsLog on POSIX systems: open(2) with O_APPEND, a record lock over the
// whole file (fcntl F_SETLKW) for each append, its first line and last byte
// read with pread, fdatasync.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/FileStore.h"
#include "plan/ResultsLog.h"

namespace {

// Takes the error number as an argument, so errno is read before the string work here can change
// it.
std::string Reason(const char* step, int error) {
  return std::string(step) + ": " + std::strerror(error);
}

// Holds an exclusive record lock over the whole file (to its end, however it
// grows) until destroyed.
class WholeFileLock {
 public:
  explicit WholeFileLock(int fd) : fd_(fd) {}
  // Waits as long as another process holds the lock; a signal that interrupts the wait only starts
  // it again. A record lock belongs to the process, not to the descriptor, so closing any other
  // descriptor of the same file in this process drops it early.
  bool Lock(std::string& reason) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    while (fcntl(fd_, F_SETLKW, &lock) != 0) {
      if (errno != EINTR) {
        reason = Reason("cannot lock the log", errno);
        return false;
      }
    }
    locked_ = true;
    return true;
  }
  ~WholeFileLock() {
    if (!locked_) return;
    // The start and length stay zero from the initializer, so the range released is the whole
    // range locked.
    struct flock lock {};
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    fcntl(fd_, F_SETLK, &lock);
  }

 private:
  int fd_;
  bool locked_ = false;
};

}  // namespace

ResultsLog::~ResultsLog() { Close(); }

bool ResultsLog::IsOpen() const { return handle_ >= 0; }

void ResultsLog::Close() {
  CloseOutsideFile(handle_);
  handle_ = kNoFileHandle;
}

// Uses pread throughout, so the descriptor's file position plays no part. Append calls this under
// its lock, where the size returned stays true until the rows are written.
bool ResultsLog::ReadHead(LogHead& head, long long& bytes, char& lastByte,
                          std::string& reason) const {
  const int fd = static_cast<int>(handle_);
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    reason = Reason("cannot examine the log", errno);
    return false;
  }
  bytes = st.st_size;
  std::string first(kLogHeadBytes, '\0');
  size_t got = 0;
  // A read may return fewer bytes than asked, so it is repeated until the buffer is full or the
  // size from fstat is reached: a 40-byte file ends the loop at 40.
  while (got < first.size() && static_cast<long long>(got) < bytes) {
    const ssize_t n = pread(fd, first.data() + got, first.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      reason = Reason("cannot read the log", errno);
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  // Drops the zero padding, which would otherwise be judged as part of the first line.
  first.resize(got);
  head = ReadLogHead(first, bytes);
  // An empty log has no last byte; the line break stands for "no torn row to end".
  lastByte = '\n';
  if (bytes > 0 && pread(fd, &lastByte, 1, static_cast<off_t>(bytes - 1)) != 1) lastByte = '\n';
  return true;
}

// The order matters: lock, read the head, build the text, write, flush. A head read before the
// lock could be outdated by another run's append, giving a second header or rows of the wrong
// form.
bool ResultsLog::Append(const LogRows& rows, std::string& reason) {
  if (handle_ < 0) {
    reason = "the log is not open";
    return false;
  }
  const int fd = static_cast<int>(handle_);
  WholeFileLock lock(fd);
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
  // Cleared before the first byte goes out, so a failed write or flush leaves no offset of an
  // earlier run behind.
  lastRunOffset_ = -1;

  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t written = write(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    // A write of zero bytes sets no errno, hence EIO. The reason is built before the file is cut
    // back, since that call may change errno. The cut also removes a header or line break written
    // ahead of the rows.
    if (written <= 0) {
      reason = Reason("cannot write the log", written < 0 ? errno : EIO);
      // No row of this run stays half written.
      if (ftruncate(fd, static_cast<off_t>(before)) != 0) {
        reason += " (a part of the rows may remain)";
      }
      return false;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  // A failed flush does not cut the file back: the rows are in it, but may not have reached the
  // disk.
  if (flush_ ? !flush_(handle_) : fdatasync(fd) != 0) {
    reason = Reason("cannot flush the log", errno);
    return false;
  }
  if (head != LogHead::Nine) {
    // The traced rows are the last part of the text, so what precedes them is the difference in
    // size. With 1000 bytes before, a line break and 200 bytes of rows, the text is 201 bytes and
    // the run begins at 1001.
    lastRunOffset_ = before + static_cast<long long>(text.size() - rows.traced.size());
  }
  return true;
}

bool ResultsLog::IsFile(const std::string& path) const {
  if (handle_ < 0) return false;
  struct stat open {
  }, named{};
  // stat follows links and opens no descriptor, so it cannot disturb a record lock. Device and
  // inode together identify the file; an inode number alone may repeat on another device.
  if (fstat(static_cast<int>(handle_), &open) != 0 || stat(path.c_str(), &named) != 0) return false;
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

namespace {

// Writes all of `text` at the file's end (it is opened to append).
bool WriteAll(int fd, std::string_view text, std::string& reason) {
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      reason = Reason("cannot write", written < 0 ? errno : EIO);
      return false;
    }
    text.remove_prefix(static_cast<size_t>(written));
  }
  // Reached for an empty text too, so a file that was just emptied is flushed as well.
  if (fdatasync(fd) != 0) {
    reason = Reason("cannot flush", errno);
    return false;
  }
  return true;
}

}  // namespace

bool AppendPendingLine(const std::string& path, std::string_view line, std::string& reason) {
  intptr_t handle = kNoFileHandle;
  if (OpenOutsideFile(path, OutsideAccess::Append, handle, reason) != OutsideOpen::Ok) return false;
  bool ok = false;
  {
    // The inner block releases the lock while the descriptor is still open.
    WholeFileLock lock(static_cast<int>(handle));
    ok = lock.Lock(reason) && WriteAll(static_cast<int>(handle), line, reason);
  }
  CloseOutsideFile(handle);
  return ok;
}

// The lock is held from the first read until the rewrite is flushed, so a line appended by another
// process cannot fall between them. `keep` runs under it and must not open and close the same
// file. The handle stays the caller's to close.
bool RewriteLockedPendingFile(intptr_t handle,
                              const std::function<std::string(const std::string& text)>& keep,
                              std::string& reason) {
  const int fd = static_cast<int>(handle);
  bool ok = false;
  WholeFileLock lock(fd);
  if (lock.Lock(reason)) {
    std::string text;
    char chunk[4096];
    off_t at = 0;
    for (;;) {
      const ssize_t n = pread(fd, chunk, sizeof chunk, at);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        reason = Reason("cannot read", errno);
        break;
      }
      if (n == 0) {
        ok = true;
        break;
      }
      text.append(chunk, static_cast<size_t>(n));
      at += n;
    }
    if (ok) {
      const std::string kept = keep(text);
      // An unchanged text costs no write and no flush.
      if (kept != text) {
        if (ftruncate(fd, 0) != 0) {
          reason = Reason("cannot empty", errno);
          ok = false;
        } else {
          ok = WriteAll(fd, kept, reason);
        }
      }
    }
  }
  return ok;
}

// Takes no lock. Chunks are cut at 32768 bytes wherever that falls, so `feed` must join rows split
// between two calls. An offset at the file's end succeeds without calling `feed`.
bool ReadLogFrom(const std::string& path, long long offset,
                 const std::function<bool(const char* data, size_t size)>& feed,
                 std::string& reason) {
  intptr_t handle = kNoFileHandle;
  if (OpenOutsideFile(path, OutsideAccess::Read, handle, reason) != OutsideOpen::Ok) return false;
  char chunk[1 << 15];
  off_t at = static_cast<off_t>(offset);
  bool ok = true;
  for (;;) {
    const ssize_t n = pread(static_cast<int>(handle), chunk, sizeof chunk, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      reason = Reason("cannot read the log", errno);
      ok = false;
      break;
    }
    // A false from `feed` means it has enough, not that reading failed, so the result stays true.
    if (n == 0 || !feed(chunk, static_cast<size_t>(n))) break;
    at += n;
  }
  CloseOutsideFile(handle);
  return ok;
}
