#include "plan/PlanPanel.h"

#include <algorithm>

#include "core/Numbers.h"

namespace {

std::string Blanks(size_t count) { return std::string(count, ' '); }

std::string MeasuredText(const PlanCheck& c) {
  return c.measured ? FormatFixedText(c.value, 0, 2) : std::string("none");
}

// Check lines start with the step's name indented by this, the check's
// name by twice this; a wrapped line continues two further in.
constexpr size_t kIndent = 2;

// The widest entry of each column over all the run's checks, so that the
// two sections line up with each other.
struct Columns {
  size_t check = 0, measured = 0;
};

Columns ColumnsOf(const std::vector<PlanCheck>& checks) {
  Columns widths;
  for (const PlanCheck& c : checks) {
    widths.check = std::max(widths.check, TextColumns(c.check));
    widths.measured = std::max(widths.measured, TextColumns(MeasuredText(c)));
  }
  return widths;
}

void AddWrapped(std::vector<std::string>& lines, std::string_view line, size_t columns, size_t indent) {
  for (std::string& part : WrapLine(line, columns, indent)) lines.push_back(std::move(part));
}

// The checks that passed (or failed), each under its step's name; the
// checks of one step listed in a row share a heading.
void AddSection(std::vector<std::string>& lines, const char* heading, const PlanOutcome& outcome,
                bool passed, const Columns& widths, size_t columns) {
  const PlanCheck* previous = nullptr;  // the last check listed
  for (const PlanCheck& c : outcome.checks) {
    if (c.pass != passed) continue;
    if (!previous) lines.push_back(heading);
    if (!previous || previous->stepIndex != c.stepIndex) {
      AddWrapped(lines, Blanks(kIndent) + c.step, columns, 2 * kIndent);
    }
    previous = &c;
    // The verdict before the limits, so that it keeps its column and only
    // the limits wrap on a narrow list.
    std::string line = Blanks(2 * kIndent) + PadRight(c.check, widths.check) + "  " +
                       PadLeft(MeasuredText(c), widths.measured) + "  " + (c.pass ? "PASS" : "FAIL") +
                       "  " + c.limits;
    if (!c.measured && !c.reason.empty()) line += "  (" + c.reason + ")";
    AddWrapped(lines, line, columns, 3 * kIndent);
  }
}

}  // namespace

std::vector<std::string> PlanPanelLines(const PlanOutcome& outcome, std::string_view logPath,
                                        std::string_view logNote, size_t columns) {
  std::vector<std::string> lines;
  AddWrapped(lines, std::string(VerdictText(outcome.verdict)) + "  " + outcome.plan, columns, 2 * kIndent);
  AddWrapped(lines, "Unit: " + outcome.unit, columns, 6);
  AddWrapped(lines, "Log:  " + std::string(logPath), columns, 6);
  if (!logNote.empty()) AddWrapped(lines, "      " + std::string(logNote), columns, 6);
  if (outcome.verdict == PlanVerdict::Aborted) {
    lines.push_back("Stopped: " + DecimalText(outcome.stepsRun) + " of " + DecimalText(outcome.stepCount) +
                    " steps run");
  }
  const Columns widths = ColumnsOf(outcome.checks);
  AddSection(lines, "Failed checks:", outcome, false, widths, columns);
  if (!outcome.notRun.empty()) {
    lines.push_back("Not run:");
    for (const std::string& line : PlanNotRunLines(outcome)) {
      AddWrapped(lines, Blanks(kIndent) + line, columns, 3 * kIndent);
    }
  }
  AddSection(lines, "Passed checks:", outcome, true, widths, columns);
  return lines;
}
