// The kinds of check a plan can state ("expect <kind>: <limits>"), one row
// each of one table: the words that name it, the unit of its figure, how its
// limits are written, whether it follows a recording or a sweep, the
// distortion mode it needs, what it needs to be measurable, and the function
// that measures it from the step's figures, handed in as values. A new kind
// of check is one row, one function and its tests; the reader and the runner
// take everything else from the row.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/MeasurementState.h"
#include "dsp/Analysis.h"
#include "plan/TestPlan.h"

// Top of the spectrum: levels exist up to half the sampling rate (bin 4096).
constexpr double kSpectrumTopHz = 12000.0;

// What one step recorded, as the checks read it. For a recording: whether it
// received data, the analysis the window shows (its readouts), the
// frequency of the tone the distortion readout follows (the latched
// channel's, channel 2's when both are; 0 when neither is), and the spectrum
// itself: its levels (bins 0 to kLastLevelBin, dB SPL), the samples it was
// computed from and its bin width. For a sweep: how many of its entries were
// measured and the entries the table holds.
struct StepFigures {
  bool recorded = false;
  SpectrumAnalysis analysis;
  double toneFrequency = 0;
  std::span<const Real> levels;
  int32_t sampleCount = 0;
  double binWidth = 0;
  int swept = 0;
  int sweepPlanned = 11;  // the window's own sweep: its eleven frequencies
  std::span<const SweepEntry> sweep;
};

// The tones a step's recording hears, as the plan states them: for each
// channel whether it is latched and the frequency it plays. A plan means the
// same whatever the window held before, so a latch the plan never stated is
// unknown, and so is a frequency it never stated.
struct PlanTones {
  enum class Latch { Unknown, Off, On };
  Latch latch[2] = {Latch::Unknown, Latch::Unknown};
  bool frequencyKnown[2] = {false, false};
  double frequency[2] = {0, 0};
};

// Where a check is drawn on its step's picture in a unit report: its limits
// as levels at a frequency (the check's own, or the peak's), as the peak's
// frequency range, or as the band around a sweep's curve relative to its
// reference, or as a mask's limit curve around it; or nowhere.
enum class PlanPicture { None, LevelAtFrequency, PeakFrequency, PeakLevel, SweepRelative, SweepMask };

struct PlanCheckKind {
  // The words after "expect"; with `takesFrequency` they are followed by
  // "<frequency> Hz" ("level at 3000 Hz").
  const char* words;
  bool takesFrequency;
  const char* unit;  // of the figure: "Hz", "dB SPL", "%", "dB"
  // Reads the limits after the colon into `e` (low, high, the limits as
  // shown, and for some kinds the frequency); false with the message.
  bool (*readLimits)(std::string_view text, PlanExpectation& e, std::string& error);
  PlanStep::Action follows;
  // The Display menu's distortion mode chosen before recording (-1 none, 0
  // THD, 1 TDC): the TDC figure is the readout's; for THD the window then
  // shows the readout of the same kind as the check.
  int distortionMode;
  // Whether the figure depends on the tones heard: every channel's latch must
  // be stated and every latched channel's frequency.
  bool followsTones;
  // Why the check cannot measure what it names with these tones (a message
  // for the plan's reader), empty when it can.
  std::string (*unmeasurable)(const PlanExpectation& e, const PlanTones& tones);
  // The figure from what the step recorded; false with the reason when
  // there is none ("no data", ...).
  bool (*measure)(const PlanExpectation& e, const StepFigures& figures, double& value,
                  std::string& reason);
  PlanPicture picture;
};

// Highest frequency a tone is measured at (11994.14 Hz): 2 bins below the
// spectrum's top, where a tone's main lobe overlaps its mirror image.
double HighestToneFrequency();

// "<low> to <high> UNIT", "at most <high> UNIT" or "at least <low> UNIT",
// UNIT being e.unit: into e's limits; false with the message.
bool ReadRangeLimits(std::string_view text, PlanExpectation& e, std::string& error);

// A limit mask's curve: every sweep frequency within the mask's range, its
// figure (the level, or the level relative to the reference for a response
// mask) and the mask's limits there, interpolated linearly in dB over the
// logarithm of frequency between the points (a limit only one of the two
// points has holds at that point alone).
struct MaskCurvePoint {
  double frequency = 0;
  double value = 0;
  bool hasLow = false, hasHigh = false;
  double low = 0, high = 0;
};
// False with the reason when the sweep did not end or has no reference.
bool MaskCurve(const PlanExpectation& e, const StepFigures& figures, std::vector<MaskCurvePoint>& curve,
               std::string& reason);

// Every kind, in the order docs/test-plans.md lists them.
std::span<const PlanCheckKind> PlanCheckKinds();

// The kind named by `words` ("thd", "level at"), nullptr when there is none.
const PlanCheckKind* FindCheckKind(std::string_view words);
