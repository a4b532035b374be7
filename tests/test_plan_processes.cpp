// KesvoPlan and the results log as processes (POSIX): a writer killed at
// random moments while it appends leaves only whole rows; Ctrl+C (SIGINT),
// SIGTERM, SIGHUP (the terminal closed) and SIGQUIT each stop KesvoPlan after the current recording with the outputs silenced, the
// device closed and the run logged as ABORTED (exit status 3), as the
// simulated module's call log shows; a log that cannot be written stops the
// run before anything reaches the module.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/resource.h>
#include <cstdlib>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "plan/PlanResults.h"
#include "testing/FileText.h"
#include "testing/ScratchDirectory.h"
#include "tests/SimulatedModuleDirectory.h"

namespace {

namespace fs = std::filesystem;

// Starts a program in `folder` with its standard output into a pipe (read
// end in `out`, or discarded when null) and its standard error into
// err.txt there; `inChild` runs in the child before the program starts
// (limits and signal dispositions it sets are kept).
pid_t Start(const std::vector<std::string>& args, const fs::path& folder, int* out,
            const std::function<void()>& inChild = {}) {
  int pipeEnds[2] = {-1, -1};
  if (out && pipe(pipeEnds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(120);
    const int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) dup2(err, 2);
    if (out) {
      dup2(pipeEnds[1], 1);
      close(pipeEnds[0]);
    } else {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
    }
    if (inChild) inChild();
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(121);
  }
  if (out) {
    close(pipeEnds[1]);
    *out = pipeEnds[0];
  }
  return child;
}

int ExitStatus(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

// Every line of the log a whole row: fifteen fields, the ninth a verdict,
// the last a 32-digit run id (a header torn by a kill is completed by the
// next writer).
void ExpectWholeRows(const std::string& log) {
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), '\n');
  const std::vector<std::string> lines = Lines(log);
  EXPECT_EQ(lines[0], kPlanReportHeader);
  const std::regex row(
      "[0-9TZ:.-]{24},[^,]+,[^,]+,[^,]*,[^,]+,[0-9.-]*,[0-9.-]*,[0-9.-]*,"
      "(PASS|FAIL|ABORTED),[^,]+,Kestrova Test Module 2\\.00 [0-9a-f.]+,[^,]+,[0-9a-f]{16},"
      "([0-9a-f]{16}|none),[0-9a-f]{32}");
  for (size_t i = 1; i < lines.size(); ++i) {
    ASSERT_TRUE(std::regex_match(lines[i], row))
        << "line " << i + 1 << ": " << lines[i].substr(0, 80);
  }
}

// A writer killed (SIGKILL) at random moments while it appends: the log
// always ends with whole rows, and the next writer's rows stay whole.
TEST(ResultsLogProcess, AWriterKilledWhileAppendingLeavesWholeRows) {
  ScratchDirectory folder("log-kill");
  ASSERT_FALSE(folder.path.empty());
  const fs::path log = folder.path / "log.csv";
  std::mt19937 random(20261217);
  for (int round = 0; round < 25; ++round) {
    const uintmax_t before = fs::exists(log) ? fs::file_size(log) : 0;
    const pid_t writer =
        Start({KESVO_PLAN_LOG_WRITER, log.string(), "100000", "k" + std::to_string(round)},
              folder.path, nullptr);
    ASSERT_GT(writer, 0);
    // A random moment: once the log has grown by a random number of bytes.
    const uintmax_t grown = before + 1 + random() % 200000;
    std::error_code error;
    while (!fs::exists(log, error) || fs::file_size(log, error) < grown) {
      if (waitpid(writer, nullptr, WNOHANG) == writer) FAIL() << "the writer ended early";
    }
    kill(writer, SIGKILL);
    EXPECT_EQ(ExitStatus(writer), 1000 + SIGKILL);
    SCOPED_TRACE("round " + std::to_string(round));
    ExpectWholeRows(ReadFile(log));
  }
}

// Whether /proc/locks shows `process` waiting for a lock ("->" lines are
// the blocked requests).
bool WaitsForALock(pid_t process) {
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string number, arrow, type, advisory, mode;
    pid_t pid = 0;
    if (fields >> number >> arrow >> type >> advisory >> mode >> pid && arrow == "->" &&
        pid == process) {
      return true;
    }
  }
  return false;
}

// A writer started while another process holds the log's lock waits for it
// and writes nothing until it is released; then its run is appended whole.
TEST(ResultsLogProcess, AWriterWaitsForTheLockBeforeWriting) {
  ScratchDirectory folder("log-lock");
  const fs::path log = folder.path / "log.csv";
  const int fd = open(log.c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(fd, F_SETLK, &lock), 0);
  const pid_t writer = Start({KESVO_PLAN_LOG_WRITER, log.string(), "1", "w"}, folder.path, nullptr);
  ASSERT_GT(writer, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool waits = false, ended = false;
  while (!(waits = WaitsForALock(writer)) && std::chrono::steady_clock::now() < deadline) {
    if ((ended = waitpid(writer, nullptr, WNOHANG) == writer)) break;
  }
  EXPECT_TRUE(waits) << "the writer never waited for the lock";
  EXPECT_EQ(fs::file_size(log), 0u) << "written while the lock was held";
  lock.l_type = F_UNLCK;
  ASSERT_EQ(fcntl(fd, F_SETLK, &lock), 0);
  close(fd);
  if (!ended) {
    EXPECT_EQ(ExitStatus(writer), 0);
  }
  ExpectWholeRows(ReadFile(log));
  EXPECT_EQ(Lines(ReadFile(log)).size(), 4u) << "the header and one run of three rows";
}

// An append cut short by the file size limit (SIGXFSZ ignored, so the write
// fails with EFBIG) is rolled back: the log keeps its whole runs only.
TEST(ResultsLogProcess, AFailedAppendIsRolledBack) {
  ScratchDirectory folder("log-limit");
  const fs::path log = folder.path / "log.csv";
  const pid_t first = Start({KESVO_PLAN_LOG_WRITER, log.string(), "1", "a"}, folder.path, nullptr);
  ASSERT_EQ(ExitStatus(first), 0);
  const std::string before = ReadFile(log);
  // Room for about a fifth of the next run's rows (three rows of some 1550
  // bytes each).
  const rlim_t limit = before.size() + 1000;
  const pid_t limited = Start({KESVO_PLAN_LOG_WRITER, log.string(), "1", "b"}, folder.path, nullptr,
                              [limit] {
                                signal(SIGXFSZ, SIG_IGN);
                                struct rlimit size {limit, limit};
                                setrlimit(RLIMIT_FSIZE, &size);
                              });
  EXPECT_EQ(ExitStatus(limited), 1) << "the append must fail";
  EXPECT_NE(ReadFile(folder.path / "err.txt").find("cannot write the log"), std::string::npos)
      << ReadFile(folder.path / "err.txt");
  EXPECT_EQ(ReadFile(log), before);
}

// The sample plan's folder as a line runs it: the sample calibration file
// with the module's call log written to calls.log.
struct PlanFolder : SimulatedModuleDirectory {
  PlanFolder() : SimulatedModuleDirectory(ReadFile(KESVO_CALIBRATION_FILE), "kesvoplan") {
    copied = Ready() && fs::copy_file(KESVO_SAMPLE_PLAN, path / "eol.plan");
  }
  bool copied = false;
};

// The bytes of the last output push in the module's call log.
std::string LastOutputPush(const std::string& calls) {
  const std::vector<std::string> lines = Lines(calls);
  std::string push = "none";
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].rfind("KV_DSPFuncTx function=101", 0) == 0) push = lines[i - 1];
  }
  return push;
}

struct StopSignal {
  const char* name;
  int signal;
};

class KesvoPlanStopped : public testing::TestWithParam<StopSignal> {};

TEST_P(KesvoPlanStopped, TheRunStopsAfterTheCurrentRecordingSilencedAndLogged) {
  PlanFolder folder;
  ASSERT_TRUE(folder.copied);
  int out = -1;
  const pid_t plan = Start({KESVO_PLAN_PROGRAM, "eol.plan", "--unit", "SN 7"}, folder.path, &out);
  ASSERT_GT(plan, 0);
  // The first step's lines come as it ends; the sweep follows.
  std::string printed;
  char buffer[256];
  while (printed.find("thd") == std::string::npos) {
    const ssize_t n = read(out, buffer, sizeof buffer);
    ASSERT_GT(n, 0) << printed;
    printed.append(buffer, static_cast<size_t>(n));
  }
  kill(plan, GetParam().signal);
  for (ssize_t n; (n = read(out, buffer, sizeof buffer)) > 0;)
    printed.append(buffer, static_cast<size_t>(n));
  close(out);
  EXPECT_EQ(ExitStatus(plan), 3) << ReadFile(folder.path / "err.txt");
  EXPECT_EQ(printed.substr(printed.size() - 8), "ABORTED\n");
  // The sweep's check, left undone, is printed as not run before the verdict.
  EXPECT_NE(printed.find("Mic1 response\n  response        not run  within 3 dB of 1000 Hz\nABORTED\n"),
            std::string::npos)
      << printed;

  const std::string log = ReadFile(folder.path / "eol.results.csv");
  ExpectWholeRows(log);
  const std::vector<std::string> rows = Lines(log);
  ASSERT_EQ(rows.size(), 6u);  // the header, the first step's four checks, the verdict
  EXPECT_NE(rows.back().find(",SN 7,End-of-line check,,verdict,,,,ABORTED"), std::string::npos);

  // The sweep stopped early; the outputs were silenced and the device closed.
  const std::string calls = ReadFile(folder.path / "calls.log");
  size_t recordings = 0;
  for (const std::string& line : Lines(calls))
    recordings += line.rfind("KV_DSPFuncTx function=201", 0) == 0;
  EXPECT_LT(recordings, 12u);  // a whole run records 12 times
  EXPECT_EQ(LastOutputPush(calls), "KV_PutByteArray count=8 bytes=00 00 00 00 00 00 00 00 -> 8");
  EXPECT_EQ(Lines(calls).back(), "KV_Close -> 0");
}

INSTANTIATE_TEST_SUITE_P(EverySignalThatEndsARun, KesvoPlanStopped,
                         testing::Values(StopSignal{"CtrlC", SIGINT}, StopSignal{"Term", SIGTERM},
                                         StopSignal{"TerminalClosed", SIGHUP},
                                         StopSignal{"Quit", SIGQUIT}),
                         [](const testing::TestParamInfo<StopSignal>& info) {
                           return std::string(info.param.name);
                         });

// Output into a pipe whose reader has gone (`KesvoPlan ... | head -1`) does
// not end the run: it runs to its end, logged, with the outputs silent.
TEST(KesvoPlanProcess, AClosedOutputPipeDoesNotEndTheRun) {
  PlanFolder folder;
  ASSERT_TRUE(folder.copied);
  int out = -1;
  const pid_t plan = Start({KESVO_PLAN_PROGRAM, "eol.plan", "--unit", "SN 6"}, folder.path, &out);
  ASSERT_GT(plan, 0);
  close(out);
  EXPECT_EQ(ExitStatus(plan), 0) << ReadFile(folder.path / "err.txt");
  const std::vector<std::string> rows = Lines(ReadFile(folder.path / "eol.results.csv"));
  ASSERT_FALSE(rows.empty());
  EXPECT_NE(rows.back().find(",SN 6,End-of-line check,,verdict,,,,PASS"), std::string::npos);
  const std::string calls = ReadFile(folder.path / "calls.log");
  EXPECT_EQ(LastOutputPush(calls), "KV_PutByteArray count=8 bytes=00 00 00 00 00 00 00 00 -> 8");
  EXPECT_EQ(Lines(calls).back(), "KV_Close -> 0");
  // The library's version text is read once a run, for the log.
  const std::vector<std::string> lines = Lines(calls);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.rfind("KV_DLLVer", 0) == 0; }),
            1);
}

// A whole run ends with the outputs silent too; a log that cannot be opened
// stops the run before the module is even opened; the plan is never its own
// log.
TEST(KesvoPlanProcess, TheOutputsEndSilentAndAnUnusableLogSendsNothing) {
  PlanFolder folder;
  ASSERT_TRUE(folder.copied);
  EXPECT_EQ(
      ExitStatus(Start({KESVO_PLAN_PROGRAM, "eol.plan", "--unit", "SN 8"}, folder.path, nullptr)),
      0)
      << ReadFile(folder.path / "err.txt");
  const std::string calls = ReadFile(folder.path / "calls.log");
  EXPECT_EQ(LastOutputPush(calls), "KV_PutByteArray count=8 bytes=00 00 00 00 00 00 00 00 -> 8");
  EXPECT_EQ(Lines(calls).back(), "KV_Close -> 0");
  ExpectWholeRows(ReadFile(folder.path / "eol.results.csv"));

  fs::remove(folder.path / "calls.log");
  const std::string plan = ReadFile(folder.path / "eol.plan");
  for (const char* report : {"no-folder/r.csv", ".", "eol.plan", "./eol.plan"}) {
    SCOPED_TRACE(report);
    EXPECT_EQ(
        ExitStatus(Start({KESVO_PLAN_PROGRAM, "eol.plan", "--unit", "SN 9", "--report", report},
                         folder.path, nullptr)),
        2);
    EXPECT_FALSE(fs::exists(folder.path / "calls.log"));
    EXPECT_NE(ReadFile(folder.path / "err.txt").find("KesvoPlan: "), std::string::npos);
  }
  EXPECT_EQ(ReadFile(folder.path / "eol.plan"), plan);

  // A serial with a blank at either end, or of blanks alone, is refused
  // before anything reaches the module ("SN-1 " would log a second unit).
  for (const char* unit : {"SN-1 ", " SN-1", "   "}) {
    SCOPED_TRACE(std::string("\"") + unit + "\"");
    EXPECT_EQ(ExitStatus(Start({KESVO_PLAN_PROGRAM, "eol.plan", "--unit", unit}, folder.path, nullptr)), 2);
    EXPECT_FALSE(fs::exists(folder.path / "calls.log"));
    EXPECT_EQ(ReadFile(folder.path / "err.txt").rfind("KesvoPlan: the unit's serial number ", 0), 0u)
        << ReadFile(folder.path / "err.txt");
  }

  // A FIFO as the plan is refused at once, not waited on.
  ASSERT_EQ(mkfifo((folder.path / "fifo.plan").c_str(), 0600), 0);
  EXPECT_EQ(
      ExitStatus(Start({KESVO_PLAN_PROGRAM, "fifo.plan", "--unit", "SN 9"}, folder.path, nullptr)),
      2);
  EXPECT_EQ(ReadFile(folder.path / "err.txt"), "fifo.plan: not a regular file\n");
}

// A plan with prompts needs an operator at a terminal: with standard input
// not one, it is refused before anything reaches the module unless
// --no-prompts passes over its prompts (each noted, in order); a serial
// number without the plan's form is refused before anything is sent too.
TEST(KesvoPlanProcess, PromptsNeedATerminalAndTheSerialThePlansForm) {
  PlanFolder folder;
  ASSERT_TRUE(folder.copied);
  std::string plan = ReadFile(folder.path / "eol.plan");
  for (const auto& [after, added] : {std::pair<std::string, std::string>{"plan: End-of-line check\n", "serial: SN-##\n"},
                                     {"step: Mic1 at 1 kHz\n", "  prompt: Put the unit in the fixture\n"},
                                     {"step: Mic1 response\n", "  prompt: Close the lid \xE2\x80\x94 <b>now</b>\n"}}) {
    const size_t at = plan.find(after);
    ASSERT_NE(at, std::string::npos) << after;
    plan.insert(at + after.size(), added);
  }
  WriteFile(folder.path / "prompted.plan", plan);
  const auto inputNotATerminal = [] {
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
  };
  const struct {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* printed;  // part of standard output
    const char* error;    // standard error's start
  } rows[] = {
      {"prompts without a terminal", {"--unit", "SN-12"}, 2, "",
       "KesvoPlan: the plan asks the operator to confirm its prompts, but standard input is not a terminal"},
      {"a serial of another form", {"--unit", "SN-1x", "--no-prompts"}, 2, "",
       "KesvoPlan: the unit's serial number does not have the plan's form \"SN-##\" (# a digit, @ a letter, "
       "? any character)\n"},
      {"a serial too long", {"--unit", "SN-123", "--no-prompts"}, 2, "",
       "KesvoPlan: the unit's serial number does not have the plan's form \"SN-##\""},
      {"prompts passed over", {"--unit", "SN-12", "--no-prompts"}, 0,
       "prompt skipped: Put the unit in the fixture\n", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove(folder.path / "calls.log");
    std::vector<std::string> args = {KESVO_PLAN_PROGRAM, "prompted.plan"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    int out = -1;
    const pid_t child = Start(args, folder.path, &out, inputNotATerminal);
    ASSERT_GT(child, 0);
    std::string printed;
    char buffer[256];
    for (ssize_t n; (n = read(out, buffer, sizeof buffer)) > 0;) printed.append(buffer, static_cast<size_t>(n));
    close(out);
    const std::string error = ReadFile(folder.path / "err.txt");
    EXPECT_EQ(ExitStatus(child), row.status) << error;
    EXPECT_NE(printed.find(row.printed), std::string::npos) << printed;
    EXPECT_EQ(error.rfind(row.error, 0), 0u) << error;
    EXPECT_EQ(fs::exists(folder.path / "calls.log"), row.status == 0) << "nothing sent to a refused run's module";
    if (row.status == 0) {
      // Each prompt noted before its step's lines, its text shown escaped.
      const size_t first = printed.find("prompt skipped: Put the unit in the fixture\n");
      const size_t second = printed.find("prompt skipped: Close the lid \xE2\x80\x94 <b>now</b>\n");
      ASSERT_NE(second, std::string::npos) << printed;
      EXPECT_LT(first, printed.find("Mic1 at 1 kHz"));
      EXPECT_GT(second, printed.find("Mic1 at 1 kHz"));
      EXPECT_LT(second, printed.find("Mic1 response"));
      EXPECT_EQ(printed.substr(printed.size() - 5), "PASS\n");
      EXPECT_NE(ReadFile(folder.path / "prompted.results.csv").find(",SN-12,End-of-line check,,verdict,,,,PASS"),
                std::string::npos);
    }
  }
}

// At a terminal each prompt is printed and waits: Enter goes on, the end of
// input stops the run there (the step not run, the outputs silenced, the
// run logged ABORTED, exit status 3).
TEST(KesvoPlanProcess, AtATerminalEnterGoesOnAndTheEndOfInputStops) {
  PlanFolder folder;
  ASSERT_TRUE(folder.copied);
  std::string plan = ReadFile(folder.path / "eol.plan");
  for (const auto& [after, added] : {std::pair<std::string, std::string>{"step: Mic1 at 1 kHz\n", "  prompt: Fixture\n"},
                                     {"step: Mic1 response\n", "  prompt: Lid\n"}}) {
    const size_t at = plan.find(after);
    ASSERT_NE(at, std::string::npos) << after;
    plan.insert(at + after.size(), added);
  }
  WriteFile(folder.path / "prompted.plan", plan);
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  const std::string side = ptsname(terminal);
  int out = -1;
  const pid_t child = Start({KESVO_PLAN_PROGRAM, "prompted.plan", "--unit", "SN 5"}, folder.path, &out, [&] {
    close(terminal);  // only the test holds the terminal's other side
    const int input = open(side.c_str(), O_RDWR);
    if (input >= 0) dup2(input, 0);
  });
  ASSERT_GT(child, 0);
  std::string printed;
  char buffer[256];
  const auto readUntil = [&](const std::string& part, size_t from) {
    while (printed.find(part, from) == std::string::npos) {
      const ssize_t n = read(out, buffer, sizeof buffer);
      if (n <= 0) return false;
      printed.append(buffer, static_cast<size_t>(n));
    }
    return true;
  };
  ASSERT_TRUE(readUntil("Fixture\nPress Enter", 0)) << printed;
  EXPECT_EQ(printed.find("Mic1 at 1 kHz"), std::string::npos) << "nothing measured before the answer";
  ASSERT_EQ(write(terminal, "\n", 1), 1);
  ASSERT_TRUE(readUntil("Lid\nPress Enter", printed.find("Fixture"))) << printed;
  close(terminal);  // the end of input
  for (ssize_t n; (n = read(out, buffer, sizeof buffer)) > 0;) printed.append(buffer, static_cast<size_t>(n));
  close(out);
  EXPECT_EQ(ExitStatus(child), 3) << ReadFile(folder.path / "err.txt");
  EXPECT_NE(printed.find("Mic1 at 1 kHz"), std::string::npos) << printed;
  EXPECT_EQ(printed.substr(printed.size() - 8), "ABORTED\n");
  EXPECT_NE(ReadFile(folder.path / "prompted.results.csv").find(",SN 5,End-of-line check,,verdict,,,,ABORTED"),
            std::string::npos);
  const std::string calls = ReadFile(folder.path / "calls.log");
  size_t recordings = 0;
  for (const std::string& line : Lines(calls)) recordings += line.rfind("KV_DSPFuncTx function=201", 0) == 0;
  EXPECT_EQ(recordings, 1u) << "the sweep never started";
  EXPECT_EQ(LastOutputPush(calls), "KV_PutByteArray count=8 bytes=00 00 00 00 00 00 00 00 -> 8");
  EXPECT_EQ(Lines(calls).back(), "KV_Close -> 0");
}

}  // namespace
