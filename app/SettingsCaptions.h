// The captions of the settings menu items that reflect the measurement state.
#pragma once

#include <string>

std::string SamplingRateCaption(double sampleRate);
std::string SensitivityCaption(double sensitivity);
std::string DistortionModeCaption(int distortionMode);

// Rewrites the three captions from the measurement state.
void UpdateSettingsCaptions();
