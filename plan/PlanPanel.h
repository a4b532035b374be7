// The result panel's lines after a plan run, laid out for a list box of a
// fixed-pitch font: what an operator must not miss first (the verdict with
// the plan's name, the unit, where the run was logged), then every failed
// check, then the checks that passed. No line is wider than the list box:
// the columns are as wide as the widest entry of each, and a line that does
// not fit wraps.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "plan/PlanResults.h"

// The columns a UTF-8 text takes in a fixed-pitch font: one per character,
// two for the wide characters of East Asian scripts, none for combining
// marks; a byte that starts no valid character takes one (it shows as a
// replacement character).
size_t TextColumns(std::string_view text);

// The line as lines of at most `columns` columns: broken at the last blank
// that fits (on the first line, one past the first `indent` columns), or
// between two characters (never inside one) when a word is longer than a
// line; each continuation starts with `indent` blanks. A `columns` of 0
// means no limit.
std::vector<std::string> WrapLine(std::string_view line, size_t columns, size_t indent);

// The panel after a run:
//   FAIL  End-of-line check
//   Unit: SN-0042
//   Log:  plans/end-of-line.results.csv
//   Failed checks:
//     Mic1 at 1 kHz
//       peak level      71.20  FAIL  80 to 100 dB SPL
//   Not run:
//     Mic1 response
//       response         not run  within 3 dB of 1000 Hz
//   Passed checks:
//     ...
// A stopped run says after how many of the plan's steps, and lists the
// checks it never measured under "Not run:" (PlanNotRunLines); a check without a
// figure shows "none" and its reason last. `logNote` follows the log's path when
// the rows could not be written ("not written: ...").
std::vector<std::string> PlanPanelLines(const PlanOutcome& outcome, std::string_view logPath,
                                        std::string_view logNote, size_t columns);
