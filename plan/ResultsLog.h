// The results log: the CSV file a plan's runs are appended to, one file per
// station or plan, which several runs (processes, benches on one PC) may
// append to at once. It is a log, not a document: a run adds its rows in one
// write at the end of the file under an exclusive lock held for that write,
// flushed to disk, and never reads the file back, so a run costs the same
// whatever the log's size and no run's rows are lost or torn by another's.
// Each platform has its own implementation (ResultsLogPosix.cpp,
// ResultsLogWin32.cpp); the rules below hold on both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct TestPlan;

// Longest serial number text a unit may have, in bytes.
constexpr size_t kMaxUnitBytes = 64;

// Checks a unit's serial number text: not empty, no control characters, at
// most kMaxUnitBytes bytes, not blank and neither beginning nor ending with
// a blank. False with the reason ("the unit's serial number is empty", ...).
bool CheckUnitText(std::string_view unit, std::string& reason);

// The log a plan's runs are appended to: the plan's `report: FILE`, taken
// relative to the folder of the plan file unless it is absolute; otherwise
// the default beside the plan, the plan file's name with its ".plan" (when
// it has one) replaced by ".results.csv": "line3/eol.plan" logs to
// "line3/eol.results.csv".
std::string PlanLogPath(const std::string& planPath, const TestPlan& plan);

// The folder of the plan's unit reports ("unit reports: FOLDER"), taken
// relative to the plan file's folder unless absolute; empty when the plan
// keeps none.
std::string PlanUnitReportFolder(const std::string& planPath, const TestPlan& plan);

// What an append writes at the end of a log of `logBytes` bytes whose last
// byte is `lastByte` (not read when the log is empty): the header row first
// into an empty log, a line break ending a torn last row, then the rows.
std::string LogAppendText(long long logBytes, char lastByte, std::string_view rows);

// An open, checked, append-only results log.
class ResultsLog {
 public:
  ResultsLog() = default;
  ~ResultsLog();
  ResultsLog(const ResultsLog&) = delete;
  ResultsLog& operator=(const ResultsLog&) = delete;

  // Opens the log for appending, creating it (with the mode an ordinary
  // create gives) when it is missing, before anything of a run is sent to
  // the module. A symbolic link is followed; a file the user may not write
  // (or read: its last byte is read on appending) is refused, never
  // replaced; anything but a regular file (a directory, a FIFO, a device) is
  // refused, and a FIFO never blocks the open. False with the reason; the log
  // is then closed.
  bool Open(const std::string& path, std::string& reason);

  // Appends a run's rows (each ending in "\n") at the end of the file, in one
  // write under an exclusive lock held for that write alone (a POSIX record
  // lock; LockFileEx on Windows), then flushes the file to disk. The header
  // row goes first when the file is empty, which is decided under the lock.
  // A last row left torn by a writer that was killed is ended with a line
  // break first, so this run's rows stay whole (only the file's last byte is
  // read). Should the write fail, the file is cut back to its length before
  // it, so no torn row is left. False with the reason.
  bool Append(std::string_view rows, std::string& reason);

  // Whether `path` names the open log's file (the same file, through any
  // name or link). False when it names no file.
  bool IsFile(const std::string& path) const;

  const std::string& Path() const { return path_; }

  // Replaces the flush to disk after an append (fdatasync, FlushFileBuffers)
  // with `flush`, which returns false with errno (or the thread's last error
  // on Windows) set, so tests can see a failed flush reported; nullptr puts
  // the system's back.
  void SetFlushForTest(bool (*flush)(intptr_t handle)) { flush_ = flush; }
  bool IsOpen() const;
  void Close();

 private:
  std::string path_;
  intptr_t handle_ = -1;  // a file descriptor, or a Windows HANDLE
  bool (*flush_)(intptr_t handle) = nullptr;
};
