// The multifrequency sweep: measures the stimulus-to-microphone level at the
// eleven preset frequencies and fills the multifrequency result store.
#pragma once

#include "core/MeasurementState.h"

struct ChannelDescription;

// What the sweep asks of the window besides its controls.
class SweepHost {
 public:
  virtual ~SweepHost() = default;
  // One recording exactly as "Record" makes it (the microphone the radio
  // buttons choose), with the time plot, the spectrum and its drawing shown
  // before returning. False when the recording received no data; its message
  // has then been shown.
  virtual bool RecordAndShow() = 0;
  // The level in dB SPL of the tone near `frequency` in that recording,
  // measured wherever it falls between bins (the level the same tone reads on
  // a bin centre).
  virtual Real ToneLevel(Real frequency) = 0;
  // Lists the multifrequency table in the result panel.
  virtual void ShowSweepTable() = 0;
};

// Number of sweep steps: one per frequency preset.
constexpr int kSweepSteps = 11;
// The step whose level becomes the reference of the "Dif:" column.
constexpr Real kSweepReferenceFrequency = 1000.0;

// The channel a sweep measures on: channel 1, unless only channel 2 is
// latched.
const ChannelDescription& SweepChannel(bool latched1, bool latched2);

// Runs the sweep on the measurement state and the window's controls. For
// each preset frequency in order it writes the preset's text into the
// channel's frequency edit (its change handler sends the frequency), ticks
// the channel's latch box (its click handler switches the output on at the
// channel's intensity), records and stores entry j = (frequency in Hz, the
// host's tone level in dB SPL near that frequency). The store stays valid
// after every step: the entry after the last measured one holds frequency -1
// and SweepResultCount is the index of the last measured one (-1 before the
// first). A recording without data ends the sweep early. At the end the
// reference level is the level at 1000 Hz rounded to whole dB (0 when that
// step was not measured), the channel's frequency text and latch box are put
// back as they were (their handlers send what that takes), and the table is
// shown. Returns the number of entries measured.
int RunMultifrequencySweep(SweepHost& host);
