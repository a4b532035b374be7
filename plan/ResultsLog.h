// The results log: the CSV file a plan's runs are appended to, one file per
// station or plan, which several runs (processes, benches on one PC) may
// append to at once. It is a log, not a document: a run adds its rows in one
// write at the end of the file under an exclusive lock held for that write,
// flushed to disk, and never reads the file back beyond its first line and
// its last byte, so a run costs the same whatever the log's size and no
// run's rows are lost or torn by another's. The first line, a header, decides
// the log's form (the traced columns, or the nine of the old form, which a
// log keeps) and tells a log from any other file, which is refused.
// Each platform has its own implementation (ResultsLogPosix.cpp,
// ResultsLogWin32.cpp); the rules below hold on both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/FileStore.h"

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

// What a log's first line says, read from at most kLogHeadBytes bytes at its
// start: Empty (no bytes), TornHeader (the whole file is a proper prefix of
// kPlanReportHeader, or all of it, without a line break: a header cut off by
// a writer that was killed, which an append completes), Nine or Traced (the
// first line is kNineColumnHeader or kPlanReportHeader, with LF or CR LF),
// NotLog (anything else: a calibration file, a plan, a torn header followed
// by more, binary bytes). A UTF-8 byte order mark before the header is
// accepted, as a spreadsheet may write one.
enum class LogHead { Empty, TornHeader, Nine, Traced, NotLog };
extern const size_t kLogHeadBytes;
LogHead ReadLogHead(std::string_view firstBytes, long long logBytes);

// Why a log with the head NotLog is refused.
extern const char* const kNotALogReason;

// A run's rows in both forms; the log's header decides which is written.
struct LogRows {
  std::string traced;  // with the six columns that trace the run
  std::string nine;    // the nine columns of the old form
};

// What an append writes at the end of a log of `logBytes` bytes whose head
// is `head` and whose last byte is `lastByte` (not read when the log is
// empty): into an empty log the header and the traced rows; into a torn
// header the rest of the header and the traced rows; after a nine-column
// header the nine-column rows; otherwise the traced rows. A line break first
// ends a torn last row. Not for a head of NotLog.
std::string LogAppendText(LogHead head, long long logBytes, char lastByte, const LogRows& rows);

// Checks a station's name given on the command line as a unit's serial
// number is checked (1 to kMaxStationBytes bytes, no control characters).
bool CheckStationText(std::string_view station, std::string& reason);

// What a run appending to a log of the old form says once: on standard
// error with the log's path, in the window's result panel (under the log's
// path) with `path` empty, as "the log has ...".
std::string OldFormLogNote(const std::string& path);

// The fingerprint of a file (a calibration file): the first 16 hex digits of
// the SHA-256 of its bytes, read as they come, opened by the outside files'
// rule. Missing when there is no such file; Failed with the reason.
FileRead FileFingerprint(const std::string& path, std::string& fingerprint, std::string& reason);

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
  // refused, and a FIFO never blocks the open. The first line is read (at
  // most kLogHeadBytes, whatever the log's size): a file that is not empty
  // and whose first line is not a results log's header is refused
  // (kNotALogReason) and left untouched. False with the reason; the log is
  // then closed.
  bool Open(const std::string& path, std::string& reason);

  // The form the log had when opened: true for the nine columns of the old
  // form (its runs are appended with nine columns too), false for the traced
  // form or a log still without a header.
  bool NineColumns() const { return head_ == LogHead::Nine; }

  // Appends a run's rows (each ending in "\n") at the end of the file, in one
  // write under an exclusive lock held for that write alone (a POSIX record
  // lock; LockFileEx on Windows), then flushes the file to disk. The log's
  // first line is read again under the lock and decides the form written
  // (LogAppendText): the header row goes first when the file is empty, a
  // torn header is completed, and a file that is no longer a log is refused.
  // A last row left torn by a writer that was killed is ended with a line
  // break first, so this run's rows stay whole (only the file's last byte is
  // read). Should the write fail, the file is cut back to its length before
  // it, so no torn row is left. False with the reason.
  bool Append(const LogRows& rows, std::string& reason);

  // Where the last appended run's first row begins in the log (a byte
  // offset), so that the run can be read again without reading the rest of
  // the log; -1 before an append, or when the run went into a log of the old
  // form, whose rows hold no run id.
  long long LastRunOffset() const { return lastRunOffset_; }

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
  // Reads the log's head (its first kLogHeadBytes at most) and size; false
  // with the reason when they cannot be read.
  bool ReadHead(LogHead& head, long long& bytes, char& lastByte, std::string& reason) const;

  std::string path_;
  LogHead head_ = LogHead::Empty;
  intptr_t handle_ = -1;  // a file descriptor, or a Windows HANDLE
  bool (*flush_)(intptr_t handle) = nullptr;
  long long lastRunOffset_ = -1;
};

// A small file beside a log that lists the runs a results database missed
// (plan/ResultsDatabase.h), one line each. Appended, read and rewritten
// under an exclusive lock of the same kind as the log's (a POSIX record
// lock; LockFileEx on Windows), flushed to disk after every change.
//
// Appends `line` (ending in "\n") to the file at `path`, created when missing.
bool AppendPendingLine(const std::string& path, std::string_view line, std::string& reason);
// Under the file's lock: reads it, hands its text to `keep`, and rewrites the
// file with what `keep` returns (an empty text empties it). A missing file
// is left missing and `keep` is not called. False with the reason.
bool RewritePendingFile(const std::string& path,
                        const std::function<std::string(const std::string& text)>& keep,
                        std::string& reason);
// Each platform's part of RewritePendingFile: the same on a file open for
// appending at `handle`, under its lock.
bool RewriteLockedPendingFile(intptr_t handle,
                              const std::function<std::string(const std::string& text)>& keep,
                              std::string& reason);

// Reads the log at `path` from byte `offset` on, in chunks handed to `feed`
// until it returns false or the file ends: a run is read again at its place,
// whatever the log's size. False with the reason.
bool ReadLogFrom(const std::string& path, long long offset,
                 const std::function<bool(const char* data, size_t size)>& feed,
                 std::string& reason);
