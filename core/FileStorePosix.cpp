// WriteFileAtomically on POSIX systems: a unique temporary file beside the
// target, written, flushed and renamed over it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/FileStore.h"

namespace {

std::string SystemReason(const char* step) {
  return std::string(step) + ": " + std::strerror(errno);
}

// Writes all bytes, resuming after interruptions and partial writes.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Mode of a newly created file: what an ordinary create gives (0666 less the
// process's umask), not the 0600 of a temporary file.
mode_t NewFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view contents,
                         std::string& reason) {
  const std::string::size_type slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) {
    reason = "no file name";
    return false;
  }
  // A hidden, unique name beside the target, so that the rename stays on one
  // file system and replaces the target in one step.
  std::string temporary = directory + "." + name + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    reason = SystemReason("create");
    return false;
  }
  const char* failed = nullptr;
  if (::fchmod(fd, NewFileMode()) != 0) {
    failed = "set mode";
  } else if (!WriteAll(fd, contents)) {
    failed = "write";
  } else if (::fsync(fd) != 0) {
    failed = "flush";
  }
  if (failed) {
    reason = SystemReason(failed);
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  }
  if (::close(fd) != 0) {
    reason = SystemReason("close");
    ::unlink(temporary.c_str());
    return false;
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    reason = SystemReason("replace");
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}
