#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/FileStore.h"

FileRead ReadWholeFile(const std::string& path, size_t maxBytes, std::string& contents,
                       std::string& reason) {
  contents.clear();
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    const int error = errno;
    if (error == ENOENT) return FileRead::Missing;
    reason = std::string("cannot open: ") + (error ? std::strerror(error) : "unknown error");
    return FileRead::Failed;
  }
  // One byte more than allowed tells a file that is too large from one that
  // is exactly at the limit.
  char chunk[65536];
  FileRead outcome = FileRead::Ok;
  for (;;) {
    const size_t room = maxBytes - contents.size() + 1;
    const size_t n = std::fread(chunk, 1, room < sizeof chunk ? room : sizeof chunk, file);
    contents.append(chunk, n);
    if (contents.size() > maxBytes) {
      reason = "larger than " + std::to_string(maxBytes) + " bytes";
      outcome = FileRead::TooLarge;
      break;
    }
    if (n == 0) {
      if (std::ferror(file)) {
        reason = std::string("cannot read: ") + std::strerror(errno ? errno : EIO);
        outcome = FileRead::Failed;
      }
      break;
    }
  }
  std::fclose(file);
  return outcome;
}
