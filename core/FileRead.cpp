/*
 * Reads a file piece by piece through a callback, and builds the size-limited whole-file read on
 * top of that loop.
 */
#include "core/FileStore.h"

FileRead ReadFilePieces(const std::string& path, const std::function<bool(const char*, size_t)>& take,
                        std::string& reason, OutsideOpen* opened) {
  intptr_t file = kNoFileHandle;
  const OutsideOpen open = OpenOutsideFile(path, OutsideAccess::Read, file, reason);
  // Set before the early returns, because Failed alone hides the kind of refusal.
  if (opened != nullptr) *opened = open;
  if (open == OutsideOpen::Missing) return FileRead::Missing;
  if (open != OutsideOpen::Ok) return FileRead::Failed;
  std::string piece(1 << 16, '\0');
  FileRead outcome = FileRead::Ok;
  for (;;) {
    const long long n = ReadOutsideFile(file, piece.data(), piece.size(), reason);
    if (n < 0) {
      outcome = FileRead::Failed;
      break;
    }
    if (n == 0 || !take(piece.data(), static_cast<size_t>(n))) break;
  }
  CloseOutsideFile(file);
  return outcome;
}

FileRead ReadWholeFile(const std::string& path, size_t maxBytes, std::string& contents,
                       std::string& reason) {
  contents.clear();
  bool tooLarge = false;
  const FileRead outcome = ReadFilePieces(
      path,
      [&](const char* bytes, size_t count) {
        contents.append(bytes, count);
        // Tested after appending, so contents can overshoot by up to one piece: with maxBytes
        // 100000, a second full piece gives 131072 and stops the reading.
        tooLarge = contents.size() > maxBytes;
        return !tooLarge;
      },
      reason);
  // Stopping early also yields Ok, so only the flag reveals an oversized file.
  if (outcome == FileRead::Ok && tooLarge) {
    reason = "larger than " + std::to_string(maxBytes) + " bytes";
    return FileRead::TooLarge;
  }
  return outcome;
}
