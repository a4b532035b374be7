#include "views/CsvExport.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "core/Platform.h"
#include "views/ResultTables.h"

const char* const kFftCsvHeader = "frequency_hz,level_db_spl";
const char* const kSweepCsvHeader = "frequency_hz,level_db_spl,difference_db";

void AppendCsvNumber(std::string& out, double value) {
  if (value == 0) value = 0;  // no "-0"
  // Shortest round-trip text; to_chars ignores the locale.
  char text[32];
  auto end = std::to_chars(text, text + sizeof text, value).ptr;
  out.append(text, end);
}

std::string FftTableCsv(const MeasurementState& state) {
  std::string csv = kFftCsvHeader;
  csv += '\n';
  csv.reserve(kFftTableLines * 32);
  for (int i = 0; i < kFftTableLines; ++i) {
    AppendCsvNumber(csv, i * state.BinWidth);
    csv += ',';
    AppendCsvNumber(csv, state.SpectrumIm[i]);
    csv += '\n';
  }
  return csv;
}

std::string SweepTableCsv(const MeasurementState& state) {
  std::string csv = kSweepCsvHeader;
  csv += '\n';
  // The same entries as the listed table.
  int count = SweepTableEntryCount(state);
  for (int j = 0; j < count; ++j) {
    const SweepEntry& entry = state.SweepResults[j];
    AppendCsvNumber(csv, entry.Frequency);
    csv += ',';
    AppendCsvNumber(csv, entry.Level);
    csv += ',';
    AppendCsvNumber(csv, state.SweepReferenceLevel - entry.Level);
    csv += '\n';
  }
  return csv;
}

#ifndef _WIN32  // Windows: core/FileStoreWin32.cpp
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

#endif

bool SaveTableCsv(const std::string& path, std::string_view csv) {
  std::string reason;
  if (WriteFileAtomically(path, csv, reason)) return true;
  CurrentPlatform().ShowMessage("Error Writing File...\n" + path + "\n" + reason);
  return false;
}
