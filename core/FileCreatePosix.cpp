/*
 * Creates the file and writes until no bytes are left; every failure after the create closes and
 * unlinks it.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/FileCreate.h"

FileCreate CreateNewFile(const std::string& path, std::string_view contents, std::string& reason) {
  // O_EXCL makes the existence check and the create one step, so no other process can slip in
  // between.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return FileCreate::Exists;
    reason = "cannot create " + path + ": " + std::strerror(errno);
    return FileCreate::Failed;
  }
  const char* data = contents.data();
  size_t left = contents.size();
  while (left > 0) {
    const ssize_t written = write(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // The reason is built first because close and unlink may change errno.
      reason = "cannot write " + path + ": " + std::strerror(errno);
      close(fd);
      unlink(path.c_str());
      return FileCreate::Failed;
    }
    // A write may take fewer bytes than asked, so the loop continues after them.
    data += written;
    left -= static_cast<size_t>(written);
  }
  if (close(fd) != 0) {
    reason = "cannot write " + path + ": " + std::strerror(errno);
    unlink(path.c_str());
    return FileCreate::Failed;
  }
  return FileCreate::Ok;
}
