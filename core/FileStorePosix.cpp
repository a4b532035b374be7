#include "core/FileStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <random>

namespace {

std::string SystemReason(const char* step, int error) {
  return std::string(step) + ": " + std::strerror(error);
}

// The directory part of a path with its trailing "/" ("" for a bare name),
// and the name after it.
std::string DirectoryOf(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows the symbolic links that the last component of `path` names, one by
// one, to the path of the file they finally name (which may not exist: it is
// created). A relative link is taken relative to the directory holding the
// link. Sets errno (ELOOP for a cycle) and returns false when a link cannot
// be read; a path that cannot be looked up is left for the next steps to
// report.
bool ResolveFinalTarget(std::string& path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    if (length < 0) return false;
    if (static_cast<size_t>(length) >= sizeof target) {
      errno = ENAMETOOLONG;
      return false;
    }
    std::string next(target, static_cast<size_t>(length));
    path = next.starts_with('/') ? next : DirectoryOf(path) + next;
  }
  errno = ELOOP;
  return false;
}

// Writes all bytes, resuming after interruptions and partial writes.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Creates a new, hidden, uniquely named file beside `target`, so that the
// rename stays on one file system. Created with `mode`, from which the
// system takes away the umask as for any new file.
int CreateTemporary(const std::string& target, mode_t mode, std::string& temporary) {
  static std::mt19937_64 generator{std::random_device{}()};
  const std::string stem = DirectoryOf(target) + "." + NameOf(target) + ".";
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::uint64_t bits = generator();
    std::string suffix;
    for (int i = 0; i < 8; ++i, bits /= 36) suffix += kDigits[bits % 36];
    temporary = stem + suffix;
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Gives the new file the owner, group and permission bits of the file it
// replaces. The owner and group are kept where the process may set them (the
// group alone when only that is allowed); a set-user-ID or set-group-ID bit
// is kept only with the owner or group it belongs to.
bool TakeOverAttributes(int fd, const struct stat& old) {
  mode_t mode = old.st_mode & 07777;
  struct stat now {};
  if (::fstat(fd, &now) != 0) return false;
  if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && now.st_gid != old.st_gid) {
      (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    if (::fstat(fd, &now) != 0) return false;
    if (now.st_uid != old.st_uid) mode &= ~S_ISUID;
    if (now.st_gid != old.st_gid) mode &= ~S_ISGID;
  }
  return ::fchmod(fd, mode) == 0;
}

// Flushes the directory that holds `path`, so that a rename in it is on disk.
bool FlushDirectory(const std::string& path) {
  const std::string directory = DirectoryOf(path);
  const int fd = ::open(directory.empty() ? "." : directory.c_str(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool flushed = ::fsync(fd) == 0 || errno == EINVAL;  // EINVAL: nothing to flush here
  const int error = errno;
  ::close(fd);
  errno = error;
  return flushed;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view contents,
                         std::string& reason) {
  std::string target = path;
  if (!ResolveFinalTarget(target)) {
    reason = SystemReason("follow link", errno);
    return false;
  }
  if (NameOf(target).empty()) {
    reason = "no file name";
    return false;
  }
  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  if (!replacing && errno != ENOENT) {
    reason = SystemReason("look up", errno);
    return false;
  }
  if (replacing && !S_ISREG(old.st_mode)) {
    reason = "replace: not a regular file";
    return false;
  }
  // Private while it is written when it replaces a file; else what the umask
  // gives a new file.
  std::string temporary;
  const int fd = CreateTemporary(target, replacing ? 0600 : 0666, temporary);
  if (fd < 0) {
    reason = SystemReason("create", errno);
    return false;
  }
  const char* failed = nullptr;
  if (replacing && !TakeOverAttributes(fd, old)) {
    failed = "set mode";
  } else if (!WriteAll(fd, contents)) {
    failed = "write";
  } else if (::fsync(fd) != 0) {
    failed = "flush";
  }
  if (failed) {
    reason = SystemReason(failed, errno);
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  }
  if (::close(fd) != 0) {
    reason = SystemReason("close", errno);
    ::unlink(temporary.c_str());
    return false;
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    reason = SystemReason("replace", errno);
    ::unlink(temporary.c_str());
    return false;
  }
  if (!FlushDirectory(target)) {
    reason = SystemReason("flush directory", errno);
    return false;
  }
  return true;
}

OutsideOpen OpenOutsideFile(const std::string& path, OutsideAccess access, intptr_t& handle,
                            std::string& reason) {
  handle = kNoFileHandle;
  // O_NONBLOCK: opening a FIFO must not wait for a peer; it is refused below
  // before any read or write.
  const int mode = access == OutsideAccess::Read ? O_RDONLY : O_RDWR | O_APPEND | O_CREAT;
  int fd;
  do {
    fd = ::open(path.c_str(), mode | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ENXIO) {  // a FIFO without a reader, opened for writing
      reason = "not a regular file";
      return OutsideOpen::Fifo;
    }
    reason = SystemReason("cannot open", errno);
    return errno == ENOENT && access == OutsideAccess::Read ? OutsideOpen::Missing
                                                            : OutsideOpen::Failed;
  }
  struct stat info {};
  const char* failed = nullptr;
  if (::fstat(fd, &info) != 0) {
    failed = "cannot examine";
  } else if (!S_ISREG(info.st_mode)) {
    reason = "not a regular file";
    ::close(fd);
    return S_ISDIR(info.st_mode)    ? OutsideOpen::Directory
           : S_ISFIFO(info.st_mode) ? OutsideOpen::Fifo
                                    : OutsideOpen::NotRegular;
  } else {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) failed = "cannot set up";
  }
  if (failed) {
    reason = SystemReason(failed, errno);
    ::close(fd);
    return OutsideOpen::Failed;
  }
  handle = fd;
  return OutsideOpen::Ok;
}

long long ReadOutsideFile(intptr_t handle, char* data, size_t size, std::string& reason) {
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(handle), data, size);
    if (n >= 0) return n;
    if (errno != EINTR) {
      reason = SystemReason("cannot read", errno);
      return -1;
    }
  }
}

void CloseOutsideFile(intptr_t handle) {
  if (handle != kNoFileHandle) ::close(static_cast<int>(handle));
}
