// The acoustic side of the simulated module: two stimulus channels, each a
// loudspeaker playing a sine with harmonic distortion, heard by one of two
// microphones with their own gain and response, plus the converter's noise.
// Pure computation: no files, no globals.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <vector>

#include "module/ModuleSettings.h"

namespace kesvo_module {

constexpr uint32_t kSampleRateHz = 24000;
// The frequency both channels play until one is sent.
constexpr uint32_t kDefaultFrequencyHz = 1000;
// Fundamental plus harmonics 2 to 5.
constexpr int kHarmonics = 5;

// Word amplitude of a tone of amplitude 1.0 on a microphone with 0 dB gain
// and a flat response: the amplitude that reads 90 dB SPL in the program's
// spectrum (derivation at the definition).
double FullScaleWordAmplitude();

// Standard deviation, in words, of the noise whose rms level per spectrum bin
// is `levelDbSpl` for an 8000-sample block.
double NoiseWordDeviation(double levelDbSpl);

// Amplitude of harmonic `harmonic` (2 to 5) relative to the fundamental, for
// a channel playing at linear amplitude `amplitude` (0 to 1) with distortion
// scale `distortion`. Harmonic h grows with amplitude^(h-1); the sign gives
// its phase (odd harmonics of a compressing loudspeaker are inverted).
double HarmonicRatio(int harmonic, double amplitude, double distortion);

// Complex response of a microphone at `frequencyHz`: its gain times a
// first-order low-pass at its roll-off frequency (flat when that is 0).
std::complex<double> MicrophoneResponse(const MicrophoneSettings& microphone, double frequencyHz);

// One sinusoid a microphone hears of a playing channel: harmonic `harmonic`
// (1 for the fundamental) at `frequencyHz`, with its complex word amplitude
// (a cosine of phase 0 at the channel's phase 0).
struct ToneComponent {
  int harmonic = 0;
  double frequencyHz = 0;
  std::complex<double> amplitude;
};

// The components of a channel playing `frequencyHz` at linear amplitude
// `amplitude` with distortion scale `distortion`, as `microphone` hears them:
// the fundamental and the harmonics below half the sampling rate (the
// converters' filters pass nothing above), each through the microphone's
// response; harmonics of ratio 0 are left out. Writes at most kHarmonics
// components and returns their number.
int ToneComponents(double frequencyHz, double amplitude, double distortion,
                   const MicrophoneSettings& microphone, ToneComponent* components);

// The amplitude a channel plays for an amplitude word as received: values
// above 1.0 are limited to full scale; zero, negative and non-finite values
// silence the channel.
double PlayedAmplitude(float received);

class SignalGenerator {
 public:
  SignalGenerator();

  // Takes the settings and starts over: both channels at kDefaultFrequencyHz,
  // amplitude 0, phase 0, and the noise generator seeded.
  void Reset(const ModuleSettings& settings);

  void SetFrequency(int channel, uint32_t frequencyHz);
  void SetAmplitude(int channel, float amplitude);
  uint32_t Frequency(int channel) const { return channels_[channel].frequencyHz; }
  double Amplitude(int channel) const { return channels_[channel].amplitude; }

  // Writes `count` words (count >= 0) as microphone `microphone` (0 or 1)
  // hears both channels, then advances both channels' phases and the noise by
  // `count` samples, so that the next block continues the signal.
  void Generate(int microphone, int32_t* words, int count);

 private:
  struct Channel {
    uint32_t frequencyHz = kDefaultFrequencyHz;
    double amplitude = 0;
    // Phase in units of 1/kSampleRateHz of a cycle. With whole-hertz
    // frequencies every sample's phase is an exact multiple of that unit, so
    // the phase never drifts from block to block.
    uint32_t phase = 0;
  };

  void AddChannel(const Channel& channel, const MicrophoneSettings& microphone, double* samples,
                  int count) const;
  void FillNoise(double* samples, int count);

  ModuleSettings settings_;
  std::array<Channel, kChannels> channels_;
  uint64_t noiseState_ = 0;
  double noiseDeviation_ = 0;
  std::vector<double> samples_;
};

}  // namespace kesvo_module
