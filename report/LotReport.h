// The lot report: one self-contained HTML page over a results log (inline
// CSS and SVG, no script, no outside resource): the yields per plan, the
// problems that kept rows from being counted, and for every check with a
// figure a histogram of its figures with the limits, the mean and mean ± 3
// standard deviations marked and Cp and Cpk beside it, and a run chart (the
// figures in run order with the limits, failed runs marked). Written from
// values; a million figures cost a few megabytes and a fraction of a second.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LotCheck {
  std::string step, check;
  bool hasLow = false, hasHigh = false;
  double low = 0, high = 0;
  int64_t runs = 0, failures = 0;
  // Every figure in run order, and whether its run's check failed.
  std::vector<double> figures;
  std::vector<uint8_t> failed;
  double mean = 0, minimum = 0, maximum = 0;
  bool hasDeviation = false;
  double deviation = 0;
  bool hasCp = false, hasCpk = false;
  double cp = 0, cpk = 0;
};

struct LotPlan {
  std::string plan;
  int64_t units = 0, runs = 0, aborted = 0, firstPassed = 0, finalPassed = 0;
  std::vector<LotCheck> checks;
};

struct LotReportInput {
  std::string log;                      // the log's path, as given
  int64_t rowsNotCounted = 0;
  std::vector<std::string> notCounted;  // why rows were not counted
  std::vector<LotPlan> plans;
};

std::string LotReportHtml(const LotReportInput& input);

// The histogram's bins: `count` equal bins from `lo` to `hi` (the figures'
// range widened to take in the limits and mean ± 3 sd), each figure in the
// bin holding it, the top edge in the last bin.
std::vector<int64_t> HistogramCounts(const std::vector<double>& figures, double lo, double hi,
                                     int count);
