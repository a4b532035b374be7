/*
 * Builds the three settings captions as plain text and writes them to the window held in the
 * measurement state.
 */
#include "app/SettingsCaptions.h"

#include "core/MeasurementState.h"
#include "core/Numbers.h"
#include "app/Controls.h"

std::string SamplingRateCaption(double sampleRate) {
  std::string number = FormatFixedText(sampleRate, 8, 0);
  // Cuts only the number, before the unit is added, so " Hz" survives even for a huge rate.
  if (number.size() > 20) number.resize(20);
  return "Sampling Rate: " + number + " Hz";
}

std::string SensitivityCaption(double sensitivity) {
  return "&Microphone Sensitivity: " + FormatFixedText(sensitivity, 0, 4) + " V/Pa";
}

std::string DistortionModeCaption(int distortionMode) {
  // Only 0 reads as THD; any other value shows TDC.
  return distortionMode == 0 ? "&Distortion Calculation: Harmonic (THD)"
                             : "&Distortion Calculation: Total (TDC)";
}

void UpdateSettingsCaptions() {
  // Dereferenced at once, so State.AudioANC must be set before the first call.
  WindowControls& window = *State.AudioANC;
  window.SetText(Control::StimulusSamplingRate1, SamplingRateCaption(State.SampleRate));
  window.SetText(Control::Microphone1, SensitivityCaption(State.Sensitivity));
  window.SetText(Control::DistortionCalculation1, DistortionModeCaption(State.DistortionMode));
}
