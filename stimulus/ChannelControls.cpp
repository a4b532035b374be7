#include "stimulus/ChannelControls.h"

#include <cmath>

#include "core/DeviceConnection.h"
#include "core/Numbers.h"
#include "core/TextRules.h"
#include "core/WindowControls.h"
#include "device/DeviceLibrary.h"

namespace {

// The window's controls of the channel.
const ChannelControlIds& ControlsOf(const ChannelDescription& channel) {
  return State.AudioANC->ChannelControls(channel.number);
}

}  // namespace

const ChannelDescription& Channel(int number) {
  static const ChannelDescription channels[2] = {
      {1, KV_FUNC_FREQUENCY_CH1, &MeasurementState::Freq1, &MeasurementState::Level1,
       &MeasurementState::Out1On, &MeasurementState::Preset1},
      {2, KV_FUNC_FREQUENCY_CH2, &MeasurementState::Freq2, &MeasurementState::Level2,
       &MeasurementState::Out2On, &MeasurementState::Preset2},
  };
  return channels[number == 1 ? 0 : 1];
}

void CheckBoxClick(const ChannelDescription& channel) {
  State.*channel.outputOn = State.AudioANC->Checked(ControlsOf(channel).latch);
  SendOutputState();
}

void IntensityEditChange(const ChannelDescription& channel) {
  MeasurementState& s = State;
  if (s.Updating) return;
  WindowControls& window = *s.AudioANC;
  const ChannelControlIds& controls = ControlsOf(channel);
  const int16_t level = ReadIntegerText(window.Text(controls.intensityEdit));
  s.*channel.level = level;
  // The guard keeps the scroll bar's handler from writing its clamped level
  // back into the edit: a typed 150 or -20 stays as typed.
  s.Updating = true;
  window.SetPosition(controls.intensityBar, kIntensityBarLevel - level);
  s.Updating = false;
  SendOutputState();
}

void IntensityBarChange(const ChannelDescription& channel) {
  MeasurementState& s = State;
  if (s.Updating) return;
  WindowControls& window = *s.AudioANC;
  const ChannelControlIds& controls = ControlsOf(channel);
  // No guard here: when the text really changes, the edit's handler runs
  // inside SetText and is the one that sends the output state.
  window.SetText(controls.intensityEdit,
                 DecimalText(kIntensityBarLevel - window.Position(controls.intensityBar)));
}

bool FrequencyCommandValue(double frequency, uint32_t& hertz) {
  if (!(frequency >= kLowestFrequency)) return false;  // also NaN
  double rounded = RoundHalfEven(frequency);
  // Beyond the 32-bit payload (this includes infinity) nothing is sent rather
  // than a wrapped frequency.
  if (!(rounded < 4294967296.0)) return false;
  hertz = static_cast<uint32_t>(rounded);
  return true;
}

void FrequencyEditChange(const ChannelDescription& channel) {
  MeasurementState& s = State;
  if (s.Updating) return;
  RealTextResult read = ReadRealText(s.AudioANC->Text(ControlsOf(channel).frequencyEdit));
  // Stored also when refused; only this handler reads it.
  s.*channel.frequency = read.value;
  uint32_t hertz = 0;
  if (!read.ok || !FrequencyCommandValue(s.*channel.frequency, hertz)) return;
  for (int i = 0; i < 4; ++i) s.TxBuffer[i] = static_cast<unsigned char>(hertz >> (8 * i));
  Device.KV_PutByteArray(s.TxBuffer, 4);
  Device.KV_DSPFuncTx(channel.frequencyFunction, 4);
  SendOutputState();
}

namespace {

// Press and release differ only in the state they switch to.
void SwitchOutput(const ChannelDescription& channel, bool on) {
  State.*channel.outputOn = on;
  // Changing the box runs CheckBoxClick (and its push) inside this call.
  State.AudioANC->SetChecked(ControlsOf(channel).latch, on);
  SendOutputState();
  ShowOutputIndicator(channel.number, on);
}

}  // namespace

void OutputButtonDown(const ChannelDescription& channel) { SwitchOutput(channel, true); }

void OutputButtonUp(const ChannelDescription& channel) { SwitchOutput(channel, false); }

std::string PresetFrequencyText(int16_t& index) {
  static const char* const texts[kPresetCount] = {
      "250", "500", "750", "1000", "1500", "2000", "3000", "4000", "6000", "8000", "10000"};
  if (index > kPresetCount || index < 1) index = 1;
  return texts[index - 1];
}

void PresetButtonClick(const ChannelDescription& channel) {
  int16_t& index = State.*channel.preset;
  // Incremented first, brought into range afterwards: from 0 the first press
  // gives the first preset.
  index = static_cast<int16_t>(index + 1);
  // The edit's change handler sends the frequency, if the text changes.
  State.AudioANC->SetText(ControlsOf(channel).frequencyEdit, PresetFrequencyText(index));
}
