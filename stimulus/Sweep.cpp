#include "stimulus/Sweep.h"

#include <cstdint>
#include <string>

#include "core/Numbers.h"
#include "core/TextRules.h"
#include "core/WindowControls.h"
#include "stimulus/ChannelControls.h"

namespace {

int16_t WholeDecibels(Real level) {
  const int32_t rounded = RoundToInt32(level);
  if (rounded > INT16_MAX) return INT16_MAX;
  if (rounded < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(rounded);
}

// Ends the store after `last` (the index of the last measured entry, -1 for
// none), so that the table lists exactly the measured entries.
void EndStore(MeasurementState& s, int last) {
  s.SweepResults[last + 1] = SweepEntry{-1, 0};
  s.SweepResultCount = last;
}

}  // namespace

const ChannelDescription& SweepChannel(bool latched1, bool latched2) {
  return Channel(latched2 && !latched1 ? 2 : 1);
}

int RunMultifrequencySweep(SweepHost& host) {
  static_assert(kSweepSteps < kSweepEntries, "the store holds every step and its end mark");
  MeasurementState& s = State;
  WindowControls& window = *s.AudioANC;
  const ChannelDescription& channel = SweepChannel(window.Checked(window.ChannelControls(1).latch),
                                                  window.Checked(window.ChannelControls(2).latch));
  const ChannelControlIds& controls = window.ChannelControls(channel.number);
  const std::string frequencyText = window.Text(controls.frequencyEdit);
  const bool latched = window.Checked(controls.latch);

  // A reference from an earlier sweep would be wrong for this one.
  s.SweepReferenceLevel = 0;
  EndStore(s, -1);
  int measured = 0;
  for (int j = 0; j < kSweepSteps; ++j) {
    int16_t index = static_cast<int16_t>(j + 1);
    const std::string text = PresetFrequencyText(index);
    const Real frequency = ReadRealText(text).value;
    // The same traffic as typing the text and ticking the box: the edit's
    // handler sends the frequency (when the text changes), the box's handler
    // the output state (when it was clear).
    window.SetText(controls.frequencyEdit, text);
    window.SetChecked(controls.latch, true);
    if (!host.RecordAndShow()) break;
    const Real level = host.ToneLevel(frequency);
    s.SweepResults[j] = SweepEntry{frequency, level};
    EndStore(s, j);
    if (frequency == kSweepReferenceFrequency) s.SweepReferenceLevel = WholeDecibels(level);
    measured = j + 1;
  }

  window.SetText(controls.frequencyEdit, frequencyText);
  window.SetChecked(controls.latch, latched);
  host.ShowSweepTable();
  return measured;
}
