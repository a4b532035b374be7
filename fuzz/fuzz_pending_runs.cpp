// Fuzz target for what the results database reads back from files: any
// text, read as a log, gives only whole runs (each run's rows of one run id,
// 32 lower-case hex digits, its verdict row last and only last); and each
// line of the text that is taken as a pending file's line writes back as
// exactly that line.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plan/ResultsDatabase.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const LoggedRun& run : LoggedRunsOfText(text)) {
    Require(!run.rows.empty());
    Require(run.Id().size() == 32);
    for (size_t i = 0; i < run.rows.size(); ++i) {
      const LogRecord& row = run.rows[i];
      Require(row[kLogFieldCount - 1] == run.Id());
      const bool verdict = row[3].empty() && row[4] == "verdict";
      Require(verdict == (i + 1 == run.rows.size()));
    }
  }
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    std::string id;
    long long offset = -1;
    if (ReadPendingLine(line, id, offset)) {
      Require(offset >= 0);
      Require(PendingLine(id, offset) == std::string(line) + "\n");
    }
    start = end + 1;
  }
  return 0;
}
