// The command-line plan runner: KesvoPlan PLAN [--report FILE] [--unit TEXT].
// Reads the plan (a plan with an error is refused before anything reaches
// the module), binds the device library, runs the plan on the toolkit-free
// window with no screen, exactly as the window's own "Run Test Plan..." does,
// prints one line per check and the verdict last, and appends the report
// rows to FILE. Exit status: 0 every check passed, 1 a check failed, 2 the
// plan, the arguments, the device library or the report could not be used.
#include <cstdio>
#include <string>
#include <string_view>

#include "app/HeadlessFrontEnd.h"
#include "app/KesvoTest1.h"
#include "app/PlanRunner.h"
#include "app/ProgramStart.h"
#include "plan/PlanStatistics.h"
#include "plan/TestPlan.h"
#include "core/MeasurementState.h"
#include "views/GlyphAtlas.h"

namespace {

constexpr int kPassed = 0, kFailed = 1, kUnusable = 2;

int Usage(const char* problem) {
  std::fprintf(stderr, "KesvoPlan: %s\nusage: KesvoPlan PLAN [--report FILE] [--unit TEXT]\n",
               problem);
  return kUnusable;
}

struct Arguments {
  std::string plan, report, unit;
};

// Returns 0 when the arguments are usable, otherwise the usage's status.
int ReadArguments(int argc, char** argv, Arguments& args) {
  bool hasPlan = false, hasReport = false, hasUnit = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--report" || arg == "--unit") {
      bool& seen = arg == "--report" ? hasReport : hasUnit;
      if (seen) return Usage("an option is given twice");
      if (i + 1 >= argc) return Usage("an option lacks its value");
      seen = true;
      (arg == "--report" ? args.report : args.unit) = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Usage("unknown option");
    } else {
      if (hasPlan) return Usage("more than one plan");
      hasPlan = true;
      args.plan = arg;
    }
  }
  if (!hasPlan) return Usage("no plan given");
  if (hasReport && args.report.empty()) return Usage("the report path is empty");
  for (char c : args.unit) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      return Usage("the unit text holds a control character");
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // KesvoPlan --summary LOG [--csv]: statistics over a results log, no module.
  if (argc > 1 && std::string_view(argv[1]) == "--summary") return RunSummaryCommand(argc, argv);
  Arguments args;
  if (int status = ReadArguments(argc, argv, args)) return status;

  TestPlan plan;
  PlanError error;
  if (!LoadTestPlan(args.plan, plan, error)) {
    std::fprintf(stderr, "%s\n", PlanErrorText(args.plan, error).c_str());
    return kUnusable;
  }
  if (!BindDeviceLibraryForProgram("KesvoPlan")) return kUnusable;

  const std::string time = PlanReportTime();
  PlanOutcome outcome;
  {
    HeadlessFrontEnd frontEnd;
    static const GlyphAtlas glyphs;  // nothing is shown, so no text is rasterised
    TAudioANC window(frontEnd, glyphs, MakeRgb(240, 240, 240));
    window.Created();
    window.Shown();
    window.Exposed();
    outcome = RunTestPlan(plan, window);
    window.Closing();
  }

  for (const std::string& line : PlanResultLines(outcome)) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  if (!args.report.empty()) {
    std::string reason;
    if (!AppendPlanReport(args.report, PlanReportRows(outcome, time, args.unit), reason)) {
      std::fprintf(stderr, "KesvoPlan: cannot write the report %s: %s\n", args.report.c_str(),
                   reason.c_str());
      return kUnusable;
    }
  }
  return outcome.pass ? kPassed : kFailed;
}
