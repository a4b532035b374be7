// Fuzz target for the test plan reader: any text is either refused with an
// error on one of its lines (or on the file as a whole) or read into a plan
// that can run: named, with steps that each record or sweep, settings the
// window accepts, limits in order, at least one check, each of the step's
// kind and measurable (a level inside the spectrum).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plan/PlanChecks.h"
#include "plan/TestPlan.h"
#include "core/TextRules.h"
#include "stimulus/ChannelControls.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

int LineCount(std::string_view text) {
  int lines = 1;
  for (char c : text) lines += c == '\n';
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TestPlan plan;
  PlanError error;
  if (!ParseTestPlan(text, plan, error)) {
    Require(!error.message.empty());
    Require(error.line >= 0 && error.line <= LineCount(text));
    Require(!PlanErrorText("p", error).empty());
    return 0;
  }
  Require(error.message.empty());
  Require(!plan.name.empty() && !plan.steps.empty());
  size_t checks = 0;
  for (const PlanStep& step : plan.steps) {
    Require(!step.name.empty());
    Require(step.line >= 1 && step.line <= LineCount(text));
    Require(step.microphone == 1 || step.microphone == 2);
    Require(step.sweepChannel == 1 || step.sweepChannel == 2);
    for (const PlanChannelSetting& s : step.settings) {
      Require(s.channel == 1 || s.channel == 2);
      if (!s.frequencyText.empty()) {
        const RealTextResult read = ReadRealText(s.frequencyText);
        uint32_t hertz = 0;
        Require(read.ok && FrequencyCommandValue(read.value, hertz));
      }
      if (!s.levelText.empty()) {
        const int16_t level = ReadIntegerText(s.levelText);
        Require(level >= 0 && level <= 90);
      }
    }
    for (const PlanExpectation& e : step.expectations) {
      Require(e.line > step.line && e.line <= LineCount(text));
      Require(e.hasLow || e.hasHigh);
      Require(!e.hasLow || std::isfinite(e.low));
      Require(!e.hasHigh || std::isfinite(e.high));
      Require(!(e.hasLow && e.hasHigh) || e.low <= e.high);
      Require(std::isfinite(e.frequency) && e.frequency >= 0);
      Require(e.kind != nullptr && e.kind->follows == step.action);
      Require(!e.kind->takesFrequency || e.frequency <= kSpectrumTopHz);
      Require(!e.check.empty() && !e.limits.empty() && !e.unit.empty());
      Require(e.unit == e.kind->unit);
      ++checks;
    }
  }
  Require(checks > 0);
  return 0;
}
