/*
 * Compares what the program did and shows with what the model predicts, and turns the first
 * difference into a line of text. The comparisons stop at the first mismatch, so their order
 * decides which difference is reported when one error causes several. Some checks in
 * CompareWithModel do not involve the model: they hold fixed ranges, constants and flags of the
 * global State, and so catch values on which program and model agree wrongly. ReferenceLevels
 * works the other way round: it produces expected sweep levels from an independent spectrum
 * calculation and keeps each spectrum for reuse.
 */
#include "tests/SessionChecks.h"

#include <algorithm>
#include <sstream>

#include "core/MeasurementState.h"
#include "dsp/Spectrum.h"
#include "dsp/ToneMeasurement.h"
#include "testing/FileText.h"
#include "tests/SessionActions.h"
#include "tests/SpectrumOracle.h"

namespace session {

using traffic_model::Bar;
using traffic_model::Edit;
using traffic_model::Model;

namespace {

// Expects two lists that are not equal. The entry number is one-based: [A, B] against [A, C]
// reports entry 2, and a list of two against the same two plus a third reports entry 3. Both lists
// are then printed in full, so the calls around the difference can be read too.
std::string CallsMismatch(const char* what, const std::vector<std::string>& got,
                          const std::vector<std::string>& expected) {
  std::ostringstream out;
  size_t first = 0;
  while (first < got.size() && first < expected.size() && got[first] == expected[first]) ++first;
  out << what << " differ from entry " << first + 1 << " on: program";
  for (const std::string& c : got) out << " [" << Quoted(c) << "]";
  out << "; model";
  for (const std::string& c : expected) out << " [" << Quoted(c) << "]";
  return out.str();
}

// Whether the program's messages are the model's: a model message ending in
// "\n*" matches its text followed by a non-empty reason.
bool MessagesMatch(const std::vector<std::string>& got, const std::vector<std::string>& expected) {
  // Equal lengths are required first, which also keeps expected[i] in range in the loop.
  if (got.size() != expected.size()) return false;
  for (size_t i = 0; i < got.size(); ++i) {
    const std::string& e = expected[i];
    if (e.ends_with("\n*")) {
      // Only the star is dropped and the line break stays in the stem. For "Failed\n*" the stem is
      // "Failed\n": "Failed\nno data" matches, while "Failed\n" alone is rejected for lack of a
      // reason.
      const std::string stem = e.substr(0, e.size() - 1);
      if (!got[i].starts_with(stem) || got[i].size() == stem.size()) return false;
    } else if (got[i] != e) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Both logs must cover the same action, so they have to be cleared together before it runs. Device
// calls come first and waits last.
std::string CompareEffects(const FakeDevice& device, const RecordingPlatform& platform,
                           const Model& model) {
  if (device.calls != model.effects.calls) {
    return CallsMismatch("device calls", device.calls, model.effects.calls);
  }
  if (!MessagesMatch(platform.messages, model.effects.messages)) {
    return CallsMismatch("messages", platform.messages, model.effects.messages);
  }
  if (platform.sleeps != model.effects.sleeps) {
    // The waits are turned into text only once they are known to differ, so that CallsMismatch can
    // print them like the other lists.
    std::vector<std::string> got, expected;
    for (int s : platform.sleeps) got.push_back(std::to_string(s));
    for (int s : model.effects.sleeps) expected.push_back(std::to_string(s));
    return CallsMismatch("waits", got, expected);
  }
  return std::string();
}

// Reads the window and State without changing the model. The casts of the loop indexes to Edit and
// Bar rely on those enumerations having the same order as EditOf and BarOf.
std::string CompareWithModel(OperatorDriver& w, const Model& model) {
  const MeasurementState& s = State;
  for (int e = 0; e < 4; ++e) {
    const std::string text = w.Text(EditOf(e));
    if (text != model.Text(static_cast<Edit>(e))) {
      return std::string(EditName(e)) + " reads " + Quoted(text) + ", model " +
             Quoted(model.Text(static_cast<Edit>(e)));
    }
  }
  for (int b = 0; b < 4; ++b) {
    if (w.Position(BarOf(b)) != model.Position(static_cast<Bar>(b))) {
      return Mismatch(BarName(b), w.Position(BarOf(b)), model.Position(static_cast<Bar>(b)));
    }
  }
  for (int c = 1; c <= 2; ++c) {
    const bool out = c == 1 ? s.Out1On : s.Out2On;
    const bool latched = w.Checked(Latch(c));
    if (latched != model.Latched(c)) {
      return Mismatch(c == 1 ? "CheckBox1" : "CheckBox2", latched, model.Latched(c));
    }
    // Here the value printed as the model's is the check box's own state. The box already agrees
    // with the model at this point, so a failure puts the blame on the flag in State.
    if (out != latched) return Mismatch("output flag against its check box", out, latched);
    if (out != model.OutputOn(c)) return Mismatch("output flag", out, model.OutputOn(c));
    const bool offShown = w.Shown(c == 1 ? Control::SpeedButton1 : Control::SpeedButton2);
    const bool onShown = w.Shown(c == 1 ? Control::SpeedButton3 : Control::SpeedButton4);
    // The two indicators must be opposites: with the model's output on, the off button is hidden
    // and the on button shown. Both shown or both hidden is a mismatch whatever the model says.
    if (offShown == model.IndicatorOn(c) || onShown != model.IndicatorOn(c)) {
      return Mismatch("output indicator on", onShown ? 1 : 0, model.IndicatorOn(c) ? 1 : 0) +
             " (channel " + std::to_string(c) + ")";
    }
    const int16_t level = c == 1 ? s.Level1 : s.Level2;
    if (level != model.Level(c)) return Mismatch(c == 1 ? "Level1" : "Level2", level, model.Level(c));
    const double frequency = c == 1 ? s.Freq1 : s.Freq2;
    // The comparison is exact, without a tolerance, and a NaN on either side counts as a
    // difference.
    if (!(frequency == model.Frequency(c))) {
      return Mismatch(c == 1 ? "Freq1" : "Freq2", frequency, model.Frequency(c));
    }
    const int16_t preset = c == 1 ? s.Preset1 : s.Preset2;
    if (preset != model.PresetIndex(c)) return Mismatch("preset index", preset, model.PresetIndex(c));
  }
  // The range is tested before the model comparison, so a zoom of 0 or 41 fails even if the model
  // has the same value. The 1 passed as the expected value is just the lower limit.
  for (int32_t zoom : {s.SpectrumZoom, s.TimeZoom}) {
    if (zoom < 1 || zoom > 40) return Mismatch("zoom within 1 to 40", zoom, 1);
  }
  if (s.SpectrumZoom != model.SpectrumZoom()) return Mismatch("SpectrumZoom", s.SpectrumZoom, model.SpectrumZoom());
  if (s.TimeZoom != model.TimeZoom()) return Mismatch("TimeZoom", s.TimeZoom, model.TimeZoom());
  if (s.AnchorBin != model.AnchorBin()) return Mismatch("AnchorBin", s.AnchorBin, model.AnchorBin());
  if (s.SampleCount != model.SampleCount()) return Mismatch("SampleCount", s.SampleCount, model.SampleCount());
  // The count equals the model's by now. This catches a value outside the 16-bit range that both
  // sides share.
  if (s.SampleCount < INT16_MIN || s.SampleCount > INT16_MAX) return "SampleCount outside 16 bits";
  // The expected sensitivity depends on a single fact of the model: 5 until it has recorded, 2000
  // from then on.
  const double sensitivity = model.Recorded() ? 2000.0 : 5.0;
  if (s.Sensitivity != sensitivity) return Mismatch("Sensitivity", s.Sensitivity, sensitivity);
  if (w.Shown(Control::Panel3) != model.PanelVisible()) return Mismatch("result panel shown", w.Shown(Control::Panel3), model.PanelVisible());
  // The cast gives both arguments the same type, which Mismatch needs because it deduces one T
  // from the two.
  if (s.DistortionMode != model.DistortionModeValue()) return Mismatch("DistortionMode", s.DistortionMode, static_cast<int16_t>(model.DistortionModeValue()));
  const std::string caption = w.Text(Control::DistortionCalculation1);
  const std::string expectedCaption = model.DistortionModeValue() == 0
                                          ? "&Distortion Calculation: Harmonic (THD)"
                                          : "&Distortion Calculation: Total (TDC)";
  if (caption != expectedCaption) return Mismatch("distortion caption", caption, expectedCaption);
  if (w.Checked(Control::RecordCont) != model.RecordContinuously()) return Mismatch("Record Continuously", w.Checked(Control::RecordCont), model.RecordContinuously());
  if (w.Checked(Control::RadioButton1) != (model.Microphone() == 1)) return Mismatch("Plot Mic1 ticked", w.Checked(Control::RadioButton1), model.Microphone() == 1);
  // The flag may be up while an event is handled, but the checks run after the event has returned,
  // when it must be down again.
  if (s.Updating) return "Updating is raised between events";
  // The three values belong together: 24000 / 8192 is exactly 2.9296875, which a double holds
  // without rounding, so exact comparison works.
  if (s.BinWidth != 2.9296875 || s.SampleRate != 24000.0 || s.FftSize != 8192) return "the constants changed";
  if (s.SweepResultCount != model.StoreCount()) return Mismatch("SweepResultCount", s.SweepResultCount, model.StoreCount());
  if (s.SweepReferenceLevel != model.ReferenceLevel()) return Mismatch("SweepReferenceLevel", s.SweepReferenceLevel, model.ReferenceLevel());
  // The loop below indexes both stores with one counter, so their sizes must be equal.
  static_assert(traffic_model::kStoreEntries == kSweepEntries);
  // Every entry is compared, including those past SweepResultCount, so a stray write or a leftover
  // beyond the current results is found as well.
  for (int j = 0; j < kSweepEntries; ++j) {
    const traffic_model::StoreEntry& expected = model.Store()[static_cast<size_t>(j)];
    const SweepEntry& entry = s.SweepResults[j];
    // Bit for bit: the fast spectrum matches the reference exactly.
    if (!(entry.Frequency == expected.frequency) || !(entry.Level == expected.level)) {
      std::ostringstream out;
      // Seventeen significant digits tell any two different doubles apart. With the stream's
      // default of six, a difference in the last bits would print as two equal numbers.
      out.precision(17);
      out << "multifrequency entry " << j << ": program (" << entry.Frequency << ", " << entry.Level
          << "), model (" << expected.frequency << ", " << expected.level << ")";
      return out.str();
    }
  }
  return std::string();
}

// The model's listed table decides the check. A sweep table must equal the model's text exactly.
// For the FFT table only the shape is tested: the header, a first row at frequency 0, and 4097
// line breaks, one for the header and one for each of the 4096 rows.
std::string CheckSavedTable(const std::string& path, const Model& model) {
  const std::string saved = ReadFile(path);
  if (model.ListedTable() == Model::Table::kSweep) {
    if (saved != model.ListedSweepCsv()) {
      return "saved multifrequency table " + Quoted(saved) + ", model " +
             Quoted(model.ListedSweepCsv());
    }
  } else if (!saved.starts_with("frequency_hz,level_db_spl\n0,") ||
             std::count(saved.begin(), saved.end(), '\n') != 4097) {
    return "saved FFT table " + Quoted(saved);
  }
  return std::string();
}

// The spectrum depends on the sample count alone, so it is calculated once per count and later
// calls only look for another frequency in it. The count minus one must not exceed the number of
// words or oracle::kPoints, since neither is checked here.
double ReferenceLevels::At(int32_t sampleCount, double frequency) {
  // A count seen for the first time gets an empty vector from the map. Empty therefore means not
  // yet calculated, because a finished spectrum has at least one level.
  std::vector<double>& levels = spectra_[sampleCount];
  if (levels.empty()) {
    std::vector<double> re(oracle::kPoints, 0.0), im(oracle::kPoints, 0.0);
    // A count of 3 fills elements 0 and 1 and leaves the rest at zero. A count of 1, 0 or less
    // fills none.
    for (int k = 0; k < sampleCount - 1; ++k) re[k] = 200.0 * words_[k];
    double sensitivity = 0;
    oracle::ComputeSpectrum(sampleCount, re.data(), im.data(), sensitivity);
    // The calculation leaves its levels in the array passed as im. The half from element 0 up to
    // and including kPoints / 2 is kept.
    levels.assign(im.begin(), im.begin() + oracle::kPoints / 2 + 1);
  }
  const ToneMeasurement tone = ToneLevelInSpectrum(levels.data(), sampleCount, 2.9296875, frequency);
  return tone.measured ? tone.level : kFloorLevelDb;
}

}  // namespace session
