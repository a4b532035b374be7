// The result panel's lines after a plan run, laid out for a list box of a
// fixed-pitch font: what an operator must not miss first (the verdict with
// the plan's name, the unit, where the run was logged), then every failed
// check, then the checks that passed. No line is wider than the list box:
// the columns are as wide as the widest entry of each, and a line that does
// not fit wraps (core/ShownText.h counts the columns and wraps).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/ShownText.h"
#include "plan/PlanResults.h"

// The panel after a run:
//   FAIL  End-of-line check
//   Unit: SN-0042
//   Log:  plans/end-of-line.results.csv
//   Failed checks:
//     Mic1 at 1 kHz
//       peak level      71.20  FAIL  80 to 100 dB SPL
//   Not run:
//     Mic1 response
//       response        not run  within 3 dB of 1000 Hz
//   Passed checks:
//     ...
// A stopped run says after how many of the plan's steps, and lists the
// checks it never measured under "Not run:" (PlanNotRunLines); a check
// without a figure shows "none" and its reason last. `logNote` follows the
// log's path when the rows could not be written ("not written: ...") or were
// written in the nine columns of a log of the old form (OldFormLogNote).
std::vector<std::string> PlanPanelLines(const PlanOutcome& outcome, std::string_view logPath,
                                        std::string_view logNote, size_t columns);
