#include "stimulus/ChannelControls.h"

#include "core/DeviceConnection.h"

const ChannelDescription& Channel(int number) {
  static const ChannelDescription channels[2] = {
      {1, Control::Edit1, Control::Edit2, Control::ScrollBar1, Control::CheckBox1, 111,
       &MeasurementState::Freq1, &MeasurementState::Level1, &MeasurementState::Out1On,
       &MeasurementState::Preset1},
      {2, Control::Edit3, Control::Edit4, Control::ScrollBar2, Control::CheckBox2, 112,
       &MeasurementState::Freq2, &MeasurementState::Level2, &MeasurementState::Out2On,
       &MeasurementState::Preset2},
  };
  return channels[number == 1 ? 0 : 1];
}

void CheckBoxClick(const ChannelDescription& channel) {
  State.*channel.outputOn = State.AudioANC->Checked(channel.latch);
  SendOutputState();
}
