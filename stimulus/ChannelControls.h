// The two stimulus channels' control handlers, one implementation for both,
// parameterised by a small description of the channel.
#pragma once

#include <cstdint>
#include <string>

#include "core/MeasurementState.h"

// The channel's controls are the ones the window hands down for its number
// (WindowControls::ChannelControls).
struct ChannelDescription {
  int number;                 // 1 or 2
  int frequencyFunction;      // 111 / 112
  Real MeasurementState::*frequency;     // Freq1 / Freq2
  int16_t MeasurementState::*level;      // Level1 / Level2
  bool MeasurementState::*outputOn;      // Out1On / Out2On
  int16_t MeasurementState::*preset;     // Preset1 / Preset2
};

// An intensity scroll bar's position p stands for the level 100 - p.
constexpr int kIntensityBarLevel = 100;
// The lowest frequency a frequency edit accepts, Hz.
constexpr double kLowestFrequency = 250.0;
// Number of frequency presets (indexes 1 to 11).
constexpr int kPresetCount = 11;

// The description of channel 1 or 2.
const ChannelDescription& Channel(int number);

// The latch check box's state changed.
void CheckBoxClick(const ChannelDescription& channel);
// The intensity edit's text changed.
void IntensityEditChange(const ChannelDescription& channel);
// The intensity scroll bar's position changed.
void IntensityBarChange(const ChannelDescription& channel);
// The frequency edit's text changed.
void FrequencyEditChange(const ChannelDescription& channel);
// Whether a frequency read from a frequency edit is sent, and as which whole
// number of hertz (rounded half to even): it must be at least 250 and its
// rounded value must fit the 32-bit payload (infinity does not).
bool FrequencyCommandValue(double frequency, uint32_t& hertz);
// A mouse button went down / came up on the channel's "Output" button.
void OutputButtonDown(const ChannelDescription& channel);
void OutputButtonUp(const ChannelDescription& channel);
// The channel's "fn" button was clicked.
void PresetButtonClick(const ChannelDescription& channel);

// The preset text for an index; an index outside 1 to 11 is set to 1 first.
std::string PresetFrequencyText(int16_t& index);
