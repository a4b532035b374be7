// The unit report: one self-contained HTML page per run (inline CSS and SVG,
// no script, no outside resource, a Content-Security-Policy that forbids
// both), readable in any browser and printable on A4. It is written from the
// run's results as values: no window, no global state.
//
// The page: a verdict banner (PASS green, FAIL red, ABORTED amber, with the
// word, so it reads without colour), the plan, unit, time and the fields
// that trace the run; then every step: its checks as a table (figure,
// limits, margin to the nearer limit, verdict; failed checks first) and a
// picture: for a recording, the spectrum on the window's scale (0 to 100 dB
// SPL over 0 to 12 kHz), and beside it on a logarithmic frequency axis from
// 100 Hz when the step checks levels at frequencies, each check drawn where
// it applies (its limits as a band, the measured point marked, red when
// outside); for a sweep, the response with its limits shaded and the points
// outside them red, the worst margin labelled: one picture for each check
// that judges the curve (a response, a response mask, a level mask), named
// above it, or the curve alone when none does.
#pragma once

#include <string>
#include <utility>
#include <vector>

// One check as the report shows and draws it.
struct ReportCheck {
  std::string check;   // "tone level at 3000 Hz"
  std::string limits;  // as the plan states them
  std::string unit;    // of the figure
  std::string reason;  // why there is no figure
  bool measured = false, pass = false;
  double value = 0;
  bool hasLow = false, hasHigh = false;
  double low = 0, high = 0;
  // Where the check applies on a recording's spectrum: a level at a
  // frequency (its limits are levels there), the peak's frequency (limits in
  // Hz, drawn at the peak's level), or nowhere (a figure with no place).
  enum class Place { None, LevelAt, PeakFrequency, PeakLevel } place = Place::None;
  double frequency = 0;  // LevelAt: the frequency; the peak's: its frequency
  double level = 0;      // PeakFrequency: the peak's level
};

// One point of a sweep's curve and the limits that apply there (none when
// the point is not judged).
struct ReportSweepPoint {
  double frequency = 0, level = 0;
  bool judged = false;
  bool hasLow = false, hasHigh = false;
  double low = 0, high = 0;
};

// A sweep's curve as one picture shows it, in rising frequency: as a check
// judges it (levels relative to the check's reference when `relative`), or
// as measured (`check` empty, no point judged).
struct ReportSweepCurve {
  std::string check;  // "response mask of 1000 Hz", shown above the picture
  bool relative = false;
  std::vector<ReportSweepPoint> points;
};

struct ReportStep {
  std::string name;
  enum class Kind { Recording, Sweep } kind = Kind::Recording;
  bool reached = true;          // false: an aborted run never came to it
  std::vector<double> levels;   // a recording's spectrum, bins 0 to 4096 (empty: no data)
  double binWidth = 0;
  // A sweep's pictures, in the order of the checks that judge the curve.
  std::vector<ReportSweepCurve> sweeps;
  std::vector<ReportCheck> checks;
};

struct UnitReportInput {
  std::string plan, unit, time;
  std::string verdict;  // "PASS", "FAIL", "ABORTED"
  // The fields that trace the run, in the order shown: ("Station", "B3"), ...
  std::vector<std::pair<std::string, std::string>> trace;
  std::vector<ReportStep> steps;
};

// The page.
std::string UnitReportHtml(const UnitReportInput& input);

// The margin of a figure to its nearer limit, in its unit: positive inside,
// negative outside; false when the check has no figure or no limit.
bool CheckMargin(const ReportCheck& check, double& margin);
