// The command-line plan runner:
//   KesvoPlan PLAN --unit SERIAL [--report FILE] [--station NAME] [--uncalibrated]
//             [--no-prompts]
// Reads the plan (a plan with an error is refused before anything reaches
// the module), binds the device library, opens and checks the results log
// (FILE, otherwise the plan's own log, PlanLogPath) and runs the plan on the
// toolkit-free window with no screen, exactly as the window's own "Run Test
// Plan..." does. A missing calibration file refuses the run (the module would
// run on its defaults) unless --uncalibrated is given. A serial number that
// does not have the plan's "serial:" form is refused. A plan's prompts are
// printed and wait for Enter (end of input cancels: the run stops as by
// Ctrl+C); without a terminal on standard input a plan with prompts is
// refused unless --no-prompts passes over them, each noted on standard
// output. Each row is traced to
// the station, software, module, plan and calibration file and the run's id
// (a log of the old form keeps its nine columns, and says so). Each step's lines are printed as the step ends, then a stopped run's
// checks that were not run, the verdict last; the run's rows are then appended to the log. Ctrl+C, SIGTERM,
// SIGHUP (the terminal closed), SIGQUIT or closing the console stops the run
// after the current recording: the outputs
// are silenced and the device closed as at any end, and the checks so far
// are logged with the verdict ABORTED.
// With a results database named (--database, KESVO_DATABASE, the plan's
// "database:"), the run then goes there too; a database that misses it is
// one line on standard error and the run is kept pending beside the log
// (plan/ResultsDatabase.h). --upload LOG sends a log's runs the database
// lacks; --summary --database summarises the database's runs.
// Exit status: 0 every check passed, 1 a check failed, 2 the arguments, the
// plan, the log or the device library could not be used (nothing is sent to
// the module then, except when only the final append fails), 3 the run was
// stopped.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

#include "app/HeadlessFrontEnd.h"
#include "app/KesvoTest1.h"
#include "app/PlanRunner.h"
#include "app/ProgramStart.h"
#include "app/UnitReports.h"
#include "core/FileStore.h"
#include "core/MeasurementState.h"
#include "core/Numbers.h"
#include "core/Platform.h"
#include "core/ShownText.h"
#include "core/WidePath.h"
#include "plan/PlanStatistics.h"
#include "plan/ResultsDatabase.h"
#include "plan/ResultsLog.h"
#include "plan/TestPlan.h"
#include "report/PlanLotReport.h"
#include "report/ReportFiles.h"
#include "views/GlyphAtlas.h"

namespace {

constexpr int kPassed = 0, kFailed = 1, kUnusable = 2, kStopped = 3;

const char* const kUsage =
    "usage: KesvoPlan PLAN --unit SERIAL [--report FILE] [--station NAME] [--uncalibrated]\n"
    "                 [--unit-report FILE] [--no-prompts] [--database DSN=NAME]\n"
    "  Runs the test plan on the module and appends the run to the results log:\n"
    "  FILE, otherwise the plan's \"report:\" file, otherwise PLAN's name with\n"
    "  \".plan\" replaced by \".results.csv\". Run it in the folder that holds\n"
    "  the calibration file.\n"
    "  --unit SERIAL    the unit's serial number (1 to 64 characters, no blank\n"
    "                   first or last)\n"
    "  --report FILE    the results log to append to\n"
    "  --station NAME   the station the run is logged under (otherwise the\n"
    "                   plan's \"station:\", otherwise the computer's name)\n"
    "  --uncalibrated   run without a calibration file (logged as \"none\")\n"
    "  --unit-report FILE  also writes the run's unit report (an HTML page) to\n"
    "                   FILE; the plan's \"unit reports:\" folder gets one anyway\n"
    "  --no-prompts     pass over the plan's prompts (each is printed as\n"
    "                   \"prompt skipped: TEXT\"); without it a plan with\n"
    "                   prompts needs a terminal to answer them with Enter\n"
    "  --database DSN=NAME  also sends the run to this results database (over\n"
    "                   KESVO_DATABASE, over the plan's \"database:\"); a run it\n"
    "                   misses is kept pending beside the log and sent later\n"
    "  --help           this text\n"
    "usage: KesvoPlan --summary (LOG... | --database DSN=NAME) [--station NAME]\n"
    "                 [--since TIME] [--until TIME] [--csv] [--html FILE]\n"
    "  Prints the yields and each check's figures over the results logs (one\n"
    "  per station; a run held by two logs counts once), by plan and revision,\n"
    "  as CSV with --csv. --station counts that station's runs only; --since\n"
    "  and --until the runs from the start of TIME and to its end, TIME in UTC\n"
    "  as 2026-12-18, 2026-12-18T08 ... 2026-12-18T08:30:00.123. --html FILE\n"
    "  also writes the lot report (an HTML page: yields, each check's histogram\n"
    "  with its limits and spread, and its run chart) to FILE. --database\n"
    "  summarises the results database's runs instead of logs.\n"
    "usage: KesvoPlan --upload LOG [--database DSN=NAME]\n"
    "  Sends every run of LOG that the results database (--database, otherwise\n"
    "  KESVO_DATABASE) lacks; repeating it sends nothing twice.\n"
    "exit status: 0 passed (or summarised), 1 failed, 2 not run (arguments,\n"
    "plan, log, calibration file, device library), 3 stopped (Ctrl+C)\n";

int Usage(const std::string& problem) {
  std::fprintf(stderr, "KesvoPlan: %s\n%s", problem.c_str(), kUsage);
  return kUnusable;
}

struct Arguments {
  std::string plan, report, unit, station, unitReport, database;
  bool help = false, uncalibrated = false, noPrompts = false;
};

// Returns 0 when the arguments are usable, otherwise the usage's status.
int ReadArguments(int argc, char** argv, Arguments& args) {
  bool hasPlan = false, hasReport = false, hasUnit = false, hasStation = false, hasUnitReport = false,
       hasDatabase = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      args.help = true;
      return 0;
    }
    if (arg == "--database") {
      if (hasDatabase) return Usage("option \"--database\" is given twice");
      if (i + 1 >= argc) return Usage("option \"--database\" lacks its value");
      hasDatabase = true;
      args.database = argv[++i];
      std::string reason;
      if (!CheckDatabaseText(args.database, reason)) return Usage(reason);
    } else if (arg == "--report" || arg == "--unit" || arg == "--station" || arg == "--unit-report") {
      bool& seen = arg == "--report" ? hasReport : arg == "--unit" ? hasUnit : arg == "--station" ? hasStation : hasUnitReport;
      if (seen) return Usage("option \"" + std::string(arg) + "\" is given twice");
      if (i + 1 >= argc) return Usage("option \"" + std::string(arg) + "\" lacks its value");
      seen = true;
      (arg == "--report" ? args.report : arg == "--unit" ? args.unit : arg == "--station" ? args.station : args.unitReport) = argv[++i];
    } else if (arg == "--uncalibrated" || arg == "--no-prompts") {
      bool& flag = arg == "--uncalibrated" ? args.uncalibrated : args.noPrompts;
      if (flag) return Usage("option \"" + std::string(arg) + "\" is given twice");
      flag = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Usage("unknown option \"" + std::string(arg) + "\"");
    } else {
      if (hasPlan) return Usage("more than one plan");
      hasPlan = true;
      args.plan = arg;
    }
  }
  if (!hasPlan) return Usage("no plan given");
  if (!hasUnit) return Usage("no unit given: every run is logged under the unit's serial number");
  if (hasReport && args.report.empty()) return Usage("the results log's path is empty");
  if (hasUnitReport && args.unitReport.empty()) return Usage("the unit report's path is empty");
  std::string reason;
  if (!CheckUnitText(args.unit, reason)) return Usage(reason);
  if (hasStation && !CheckStationText(args.station, reason)) return Usage(reason);
  return 0;
}

// ---------------------------------------------------------------- stopping

volatile std::sig_atomic_t stopRequested = 0;

#ifdef _WIN32
// Set once the run is logged: a console that is being closed waits for it
// (the system ends the process a few seconds after the handler returns).
HANDLE runLogged = nullptr;

BOOL WINAPI ConsoleControl(DWORD event) {
  stopRequested = 1;
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    if (runLogged) WaitForSingleObject(runLogged, 4500);
  }
  return TRUE;
}

void CatchStopRequests() {
  runLogged = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(ConsoleControl, TRUE);
}

void RunLogged() {
  if (runLogged) SetEvent(runLogged);
}
#else
extern "C" void OnStopSignal(int) { stopRequested = 1; }

void CatchStopRequests() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
  // Output into a closed pipe (`KesvoPlan ... | head -1`) fails the write
  // instead of ending the process with a tone playing.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

void RunLogged() {}
#endif

// KesvoPlan --summary LOG... [--station NAME] [--since TIME] [--until TIME]
// [--csv] [--html FILE]: prints the summary of the logs as text (or CSV; what was not
// counted then goes to standard error). argv[1] is "--summary".
int RunSummaryCommand(int argc, char** argv) {
  std::vector<std::string> logs;
  SummaryFilter filter;
  bool csv = false, hasStation = false, hasSince = false, hasUntil = false;
  std::string html, database;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::string problem;
    if (arg == "--database") {
      if (!database.empty()) return Usage("option \"--database\" is given twice");
      if (i + 1 >= argc) return Usage("option \"--database\" lacks its value");
      database = argv[++i];
      CheckDatabaseText(database, problem);
    } else if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return kPassed;
    } else if (arg == "--csv") {
      if (csv) problem = "--csv is given twice";
      csv = true;
    } else if (arg == "--html") {
      if (!html.empty()) return Usage("option \"--html\" is given twice");
      if (i + 1 >= argc || argv[i + 1][0] == '\0') return Usage("option \"--html\" lacks its file");
      html = argv[++i];
      filter.keepFigures = true;
    } else if (arg == "--station" || arg == "--since" || arg == "--until") {
      bool& seen = arg == "--station" ? hasStation : arg == "--since" ? hasSince : hasUntil;
      std::string& value =
          arg == "--station" ? filter.station : arg == "--since" ? filter.since : filter.until;
      if (seen) return Usage("option \"" + std::string(arg) + "\" is given twice");
      if (i + 1 >= argc) return Usage("option \"" + std::string(arg) + "\" lacks its value");
      seen = true;
      value = argv[++i];
      std::string reason;
      if (arg == "--station" ? !CheckStationText(value, reason) : !CheckSummaryTime(value, reason)) {
        problem = reason;
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Usage("unknown option \"" + ShownText(arg) + "\"");
    } else if (arg.empty()) {
      problem = "a log's path is empty";
    } else {
      logs.emplace_back(arg);
    }
    if (!problem.empty()) return Usage(problem);
  }
  if (logs.empty() && database.empty()) return Usage("no log given");
  if (!logs.empty() && !database.empty()) return Usage("give either logs or --database, not both");
  LogSummary summary;
  std::string reason;
  if (!database.empty()) {
    if (!SummariseDatabase(database, filter, summary, reason)) {
      std::fprintf(stderr, "KesvoPlan: cannot read the results database %s: %s\n",
                   ShownText(database).c_str(), ShownText(reason).c_str());
      return kUnusable;
    }
    logs = {summary.path};
  } else if (!SummariseResultsLogs(logs, filter, summary, reason)) {
    const std::string what = logs.size() == 1 ? "the log " + logs.front() : std::string("a log");
    std::fprintf(stderr, "KesvoPlan: cannot read %s: %s\n", ShownText(what).c_str(),
                 ShownText(reason).c_str());
    return kUnusable;
  }
  if (csv) {
    const std::string text = SummaryCsv(summary);
    std::fwrite(text.data(), 1, text.size(), stdout);
    // What was not counted, where a person sees it.
    const std::string where = ShownText(logs.size() == 1 ? logs.front() : std::string("logs"));
    if (summary.rowsNotCounted > 0) {
      std::fprintf(stderr, "KesvoPlan: %s: %s rows not counted\n", where.c_str(),
                   DecimalText(summary.rowsNotCounted).c_str());
    }
    for (const std::string& problem : summary.problems) {
      std::fprintf(stderr, "KesvoPlan: %s: %s\n", where.c_str(), problem.c_str());
    }
  } else {
    for (const std::string& line : SummaryTextLines(summary)) std::printf("%s\n", line.c_str());
  }
  std::fflush(stdout);
  if (!html.empty() && !WriteFileAtomically(html, LotReportHtml(LotReportOfSummary(summary)), reason)) {
    std::fprintf(stderr, "KesvoPlan: cannot write the lot report %s: %s\n", ShownText(html).c_str(),
                 reason.c_str());
    return kUnusable;
  }
  return kPassed;
}

// KesvoPlan --upload LOG [--database DSN=NAME]: sends the log's runs that the
// database (the option, otherwise KESVO_DATABASE) lacks. argv[1] is
// "--upload".
int RunUploadCommand(int argc, char** argv) {
  std::string log, database;
  bool hasLog = false, hasDatabase = false;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--database") {
      if (hasDatabase) return Usage("option \"--database\" is given twice");
      if (i + 1 >= argc) return Usage("option \"--database\" lacks its value");
      hasDatabase = true;
      database = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Usage("unknown option \"" + ShownText(arg) + "\"");
    } else {
      if (hasLog) return Usage("more than one log");
      hasLog = true;
      log = arg;
    }
  }
  if (!hasLog || log.empty()) return Usage("no log given");
  database = ChosenDatabase(database, std::getenv("KESVO_DATABASE"), std::string());
  if (database.empty()) return Usage("no results database: give --database DSN=NAME or set KESVO_DATABASE");
  std::string reason;
  if (!CheckDatabaseText(database, reason)) return Usage(reason);
  UploadCounts counts;
  if (!UploadLog(database, log, counts, reason)) {
    std::fprintf(stderr, "KesvoPlan: cannot upload %s to the results database %s: %s (%s runs sent)\n",
                 ShownText(log).c_str(), ShownText(database).c_str(), ShownText(reason).c_str(),
                 DecimalText(counts.sent).c_str());
    return kUnusable;
  }
  std::printf("%s runs sent to the results database %s, %s there already\n",
              DecimalText(counts.sent).c_str(), ShownText(database).c_str(),
              DecimalText(counts.present).c_str());
  return kPassed;
}

// Whether standard input is a terminal (a console), where an operator can
// answer a prompt.
bool InputIsTerminal() {
#ifdef _WIN32
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
#else
  return isatty(0) != 0;
#endif
}

// A plan's prompt at the terminal: its text, then a wait for Enter; the end
// of input or a stop request cancels.
bool AskAtTerminal(const std::string& text) {
  std::printf("%s\nPress Enter to go on (Ctrl+C stops): ", ShownText(text).c_str());
  std::fflush(stdout);
#ifdef _WIN32
  for (int c; (c = std::getchar()) != EOF;) {
    if (c == '\n') return stopRequested == 0;
  }
#else
  // Polled, so that Ctrl+C (whose handler restarts reads) ends the wait.
  while (stopRequested == 0) {
    pollfd input{0, POLLIN, 0};
    if (poll(&input, 1, 100) <= 0) continue;
    char c;
    if (read(0, &c, 1) != 1) break;
    if (c == '\n') return true;
  }
#endif
  std::printf("\n");
  return false;
}

// Prints a step's lines as it ends; a recording without data is named on
// standard error too.
void PrintStep(const PlanOutcome& soFar, size_t first) {
  for (const std::string& line : PlanStepLines(soFar, first)) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  if (first < soFar.checks.size()) {
    for (size_t i = first; i < soFar.checks.size(); ++i) {
      if (soFar.checks[i].reason == "no data") {
        std::fprintf(stderr, "KesvoPlan: step \"%s\": the recording received no data\n",
                     soFar.checks[i].step.c_str());
        std::fflush(stderr);
        break;
      }
    }
  }
}

// The run's unit report into --unit-report's file and the plan's "unit
// reports:" folder (a new file there, named after the unit, the time and the
// verdict). False when one could not be written, which is said on standard
// error: the run itself is logged already.
bool WriteUnitReports(const Arguments& args, const TestPlan& plan, const PlanOutcome& outcome,
                      const UnitReportCapture& capture, const std::string& time,
                      const RunTrace& trace) {
  const bool toFolder = PlanKeepsUnitReport(plan, outcome.verdict);
  if (args.unitReport.empty() && !toFolder) return true;
  const std::string page = UnitReportPage(plan, outcome, capture, time, trace);
  std::string reason, path;
  bool written = true;
  if (!args.unitReport.empty() && !WriteFileAtomically(args.unitReport, page, reason)) {
    std::fprintf(stderr, "KesvoPlan: cannot write the unit report %s: %s\n",
                 ShownText(args.unitReport).c_str(), reason.c_str());
    written = false;
  }
  if (toFolder) {
    const std::string folder = PlanUnitReportFolder(args.plan, plan);
    const std::string name = ReportFileName(outcome.unit, time, VerdictText(outcome.verdict));
    if (!WriteNewReport(folder, name, page, path, reason)) {
      std::fprintf(stderr, "KesvoPlan: cannot write the unit report in %s: %s\n",
                   ShownText(folder).c_str(), reason.c_str());
      written = false;
    }
  }
  return written;
}

int Main(int argc, char** argv) {
  // KesvoPlan --summary LOG...: statistics over results logs, no module.
  if (argc > 1 && std::string_view(argv[1]) == "--summary") return RunSummaryCommand(argc, argv);
  if (argc > 1 && std::string_view(argv[1]) == "--upload") return RunUploadCommand(argc, argv);
  Arguments args;
  if (int status = ReadArguments(argc, argv, args)) return status;
  if (args.help) {
    std::fputs(kUsage, stdout);
    return kPassed;
  }

  TestPlan plan;
  PlanError error;
  if (!LoadTestPlan(args.plan, plan, error)) {
    std::fprintf(stderr, "%s\n", PlanErrorText(args.plan, error).c_str());
    return kUnusable;
  }
  std::string reason;
  // The results database: the command line over the environment over the
  // plan. A text that cannot be used refuses the run before anything is sent.
  const std::string database =
      ChosenDatabase(args.database, std::getenv("KESVO_DATABASE"), plan.database);
  if (!database.empty() && !CheckDatabaseText(database, reason)) {
    std::fprintf(stderr, "KesvoPlan: %s\n", reason.c_str());
    return kUnusable;
  }
  if (!CheckPlanSerial(plan, args.unit, reason)) {
    std::fprintf(stderr, "KesvoPlan: %s\n", reason.c_str());
    return kUnusable;
  }
  const bool atTerminal = InputIsTerminal();
  if (PlanHasPrompts(plan) && !args.noPrompts && !atTerminal) {
    std::fprintf(stderr,
                 "KesvoPlan: the plan asks the operator to confirm its prompts, but standard input is "
                 "not a terminal: run it at a terminal, or give --no-prompts to pass over them\n");
    return kUnusable;
  }
  // Binding the library sends nothing to the module; the log is opened and
  // checked before anything is (the window's creation opens the module): a
  // run that cannot be logged does not run.
  if (!BindDeviceLibraryForProgram("KesvoPlan")) return kUnusable;
  // The calibration file the module will be handed: missing, the module
  // would run on its defaults.
  RunTrace trace;
  if (!PrepareRunTrace(plan, args.station,
                       ModuleCalibrationPath(CurrentPlatform().CurrentDirectory()),
                       args.uncalibrated, trace, reason)) {
    std::fprintf(stderr, "%s\n", reason.c_str());
    return kUnusable;
  }
  const std::string logPath = args.report.empty() ? PlanLogPath(args.plan, plan) : args.report;
  ResultsLog log;
  if (!log.Open(logPath, reason)) {
    std::fprintf(stderr, "KesvoPlan: cannot use the results log %s: %s\n", logPath.c_str(),
                 reason.c_str());
    return kUnusable;
  }
  if (log.IsFile(args.plan)) {
    std::fprintf(stderr, "KesvoPlan: the results log %s is the plan itself\n", logPath.c_str());
    return kUnusable;
  }
  if (log.NineColumns()) std::fprintf(stderr, "KesvoPlan: %s\n", OldFormLogNote(logPath).c_str());

  CatchStopRequests();
  const std::string time = PlanReportTime();
  PlanOutcome outcome;
  UnitReportCapture capture(plan.steps.size());
  {
    HeadlessFrontEnd frontEnd;
    static const GlyphAtlas glyphs;  // nothing is shown, so no text is rasterised
    TAudioANC window(frontEnd, glyphs, MakeRgb(240, 240, 240));
    window.Created();
    window.Shown();
    window.Exposed();
    PlanRunHooks hooks;
    hooks.stepFinished = PrintStep;
    hooks.stepMeasured = [&](int stepIndex, const StepFigures& figures) {
      capture.StepMeasured(stepIndex, figures);
    };
    hooks.stopRequested = [] { return stopRequested != 0; };
    if (args.noPrompts) {
      hooks.confirm = [](const std::string& text) {
        std::printf("prompt skipped: %s\n", ShownText(text).c_str());
        std::fflush(stdout);
        return true;
      };
    } else {
      hooks.confirm = AskAtTerminal;
    }
    outcome = RunTestPlan(plan, window, args.unit, hooks);
    window.Closing();
  }

  for (const std::string& line : PlanNotRunLines(outcome)) std::printf("%s\n", line.c_str());
  std::printf("%s\n", VerdictText(outcome.verdict));
  std::fflush(stdout);
  trace.module = outcome.module;
  const LogRows rows{PlanReportRows(outcome, time, args.unit, &trace),
                     PlanReportRows(outcome, time, args.unit)};
  const bool logged = log.Append(rows, reason);
  RunLogged();
  if (!logged) {
    std::fprintf(stderr, "KesvoPlan: cannot append to the results log %s: %s\n", logPath.c_str(),
                 reason.c_str());
    return kUnusable;
  }
  // The database gets its copy after the log has the run; a database that is
  // away or refuses it is one line here, and the run is kept pending.
  if (!database.empty()) {
    const std::string warning = SendRunToDatabase(database, logPath, log.LastRunOffset(), rows.traced);
    if (!warning.empty()) std::fprintf(stderr, "KesvoPlan: %s\n", warning.c_str());
  }
  if (!WriteUnitReports(args, plan, outcome, capture, time, trace)) return kUnusable;
  switch (outcome.verdict) {
    case PlanVerdict::Pass:
      return kPassed;
    case PlanVerdict::Fail:
      return kFailed;
    case PlanVerdict::Aborted:
      return kStopped;
  }
  return kFailed;
}

}  // namespace

#if defined(_WIN32)
// Windows hands main its arguments in the ANSI code page; the program's paths
// are UTF-8, so they are taken from the wide command line (the program is
// linked with -municode).
int wmain(int argc, wchar_t** wideArgv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(Utf8(wideArgv[i]));
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return Main(argc, argv.data());
}
#else
int main(int argc, char** argv) { return Main(argc, argv); }
#endif
