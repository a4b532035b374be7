#include "core/FileStore.h"

FileRead ReadWholeFile(const std::string& path, size_t maxBytes, std::string& contents,
                       std::string& reason) {
  contents.clear();
  intptr_t file = kNoFileHandle;
  switch (OpenOutsideFile(path, OutsideAccess::Read, file, reason)) {
    case OutsideOpen::Ok:
      break;
    case OutsideOpen::Missing:
      return FileRead::Missing;
    default:
      return FileRead::Failed;
  }
  // One byte more than allowed tells a file that is too large from one that
  // is exactly at the limit.
  char chunk[65536];
  FileRead outcome = FileRead::Ok;
  for (;;) {
    const size_t room = maxBytes - contents.size() + 1;
    const long long n = ReadOutsideFile(file, chunk, room < sizeof chunk ? room : sizeof chunk, reason);
    if (n < 0) {
      outcome = FileRead::Failed;
      break;
    }
    contents.append(chunk, static_cast<size_t>(n));
    if (contents.size() > maxBytes) {
      reason = "larger than " + std::to_string(maxBytes) + " bytes";
      outcome = FileRead::TooLarge;
      break;
    }
    if (n == 0) break;
  }
  CloseOutsideFile(file);
  return outcome;
}
