// Test plans: an operator's fixed sequence of measurements with limits, read
// from a plain text file (the format is described in docs/test-plans.md). The plan
// is outside text: the reader refuses a whole plan at its first error, with
// the line and what is wrong, so nothing of a bad plan ever runs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Largest plan file and longest line accepted (without its line ending), in
// bytes; longest number text.
constexpr size_t kMaxPlanBytes = 1024 * 1024;
constexpr size_t kMaxPlanLineBytes = 1024;
constexpr size_t kMaxPlanNumberBytes = 32;

struct PlanCheckKind;

// Most recordings a step may average, and most points a sweep may have.
constexpr int kMaxPlanAverage = 64;
constexpr int kMaxPlanSweepPoints = 300;

// One point of a limit mask ("250 Hz: -2 to 1 dB" on its own line under the
// mask's "expect" line): the limits at that frequency.
struct PlanMaskPoint {
  int line = 0;
  double frequency = 0;
  bool hasLow = false, hasHigh = false;
  double low = 0, high = 0;
};

// One "expect" statement: the kind of check (its row of plan/PlanChecks.h)
// and its limits. A missing limit is open. For "response" the limits are
// -within and +within.
struct PlanExpectation {
  int line = 0;
  const PlanCheckKind* kind = nullptr;
  double frequency = 0;  // "level at", "tone level at": the frequency; "response", "response mask of": the reference
  bool hasLow = false, hasHigh = false;
  double low = 0, high = 0;
  std::string check;   // "peak level", "level at 3000 Hz", ...
  std::string limits;  // "80 to 100 dB SPL", "at most 60 dB SPL", ...
  std::string unit;    // of the measured value: "Hz", "dB SPL", "%", "dB"
  // A sweep check against a reference frequency (e.frequency) that must be
  // one of the step's sweep frequencies.
  bool hasReference = false;
  // A limit mask: its points follow on lines of their own, in rising
  // frequency (at least two).
  bool masked = false;
  std::string pointUnit;  // of the points' limits: "dB" or "dB SPL"
  std::vector<PlanMaskPoint> mask;
};

// One "chn1:" or "chn2:" statement: the parts it states, applied in this
// order (frequency, intensity, latch) whatever their order in the line.
struct PlanChannelSetting {
  int channel = 1;
  std::string frequencyText;  // as written, empty when not stated
  std::string levelText;      // as written, empty when not stated
  bool setsLatch = false;
  bool latched = false;
};

struct PlanStep {
  int line = 0;
  std::string name;
  std::vector<PlanChannelSetting> settings;  // in file order
  // "prompt: TEXT": what the operator is asked to do and confirm before the
  // step's settings are applied, in file order.
  std::vector<std::string> prompts;
  enum class Action { Record, Sweep } action = Action::Record;
  int microphone = 1;    // record and sweep
  int sweepChannel = 1;  // sweep
  // "record: mic1, average N": recordings whose spectra are power-averaged.
  int average = 1;
  // The frequencies the sweep measures: the window's own eleven for
  // "sweep: chnN, micM", or the points the plan chooses, each as the text
  // typed into the channel's frequency edit (sweepTexts, empty for the
  // window's own sweep).
  std::vector<double> sweepFrequencies;
  std::vector<std::string> sweepTexts;
  std::vector<PlanExpectation> expectations;
};

// Longest station name, in bytes.
constexpr size_t kMaxStationBytes = 64;

struct TestPlan {
  std::string name;
  // "report: FILE": the results log, relative to the plan's folder unless
  // absolute (PlanLogPath); empty when not stated.
  std::string report;
  // "unit reports: FOLDER" or "unit reports: FOLDER, failed only": a unit
  // report of every run (or of the runs that did not pass) is written into
  // FOLDER, relative to the plan's folder unless absolute (PlanUnitReportFolder);
  // empty when not stated.
  std::string unitReports;
  bool unitReportsFailedOnly = false;
  // "station: NAME": the station its runs are logged under, unless the
  // command line names one (the computer's name when neither does); empty
  // when not stated.
  std::string station;
  // "database: DSN=NAME": the results database its runs also go to
  // (plan/ResultsDatabase.h), unless KESVO_DATABASE or the command line
  // names one; empty when not stated. Never holds a password.
  std::string database;
  // The first 16 hex digits of the SHA-256 of the plan's text (the file's
  // bytes as read): a revision of the plan is told apart by it in the log.
  std::string fingerprint;
  // "serial: PATTERN": the form every unit's serial number must have (see
  // CheckPlanSerial); empty when not stated.
  std::string serialPattern;
  // "on fail: stop": the run stops after the first step with a failed check.
  bool stopOnFail = false;
  std::vector<PlanStep> steps;
};

// Longest serial pattern, in bytes.
constexpr size_t kMaxSerialPatternBytes = 64;

// Whether `serial` has the plan's "serial:" form (any serial when the plan
// states none): character by character, "#" in the pattern is a digit, "@" a
// letter (A to Z, a to z), "?" any one character, anything else itself. False
// with the reason, which names the pattern.
bool CheckPlanSerial(const TestPlan& plan, std::string_view serial, std::string& reason);

// Whether any step asks the operator something ("prompt:").
bool PlanHasPrompts(const TestPlan& plan);

// The first error of a plan: its line (0 for the file as a whole) and what is
// wrong.
struct PlanError {
  int line = 0;
  std::string message;
};

// Reads a plan from its text. On an error returns false with the error; the
// plan is then incomplete and must not run.
bool ParseTestPlan(std::string_view text, TestPlan& plan, PlanError& error);

// Reads the file at `path` (at most kMaxPlanBytes) and parses it. Anything
// but a regular file (a directory, a FIFO, a device) is refused, and a FIFO
// never blocks (ReadOutsideFile).
bool LoadTestPlan(const std::string& path, TestPlan& plan, PlanError& error);

// "FILE:LINE: message", or "FILE: message" for an error of the whole file.
std::string PlanErrorText(const std::string& path, const PlanError& error);
