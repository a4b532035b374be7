#include "module/SignalModel.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace kesvo_module {

namespace {

// How the program turns a recorded block into levels, which fixes the word
// scale of the module:
//   - a sample is 200 times its word;
//   - the n recorded samples (n = 8000 for the standard block) are weighted by
//     a Hann window and transformed with an N = 8192-point FFT scaled by 1/N;
//   - bin k reads  L = 20·log10(|X[k]| · 1.414 · 1.5 / 4295000 / 2000 / 0.00002) + 6  dB SPL.
constexpr double kSampleScale = 200.0;
constexpr double kTransformLength = 8192.0;
constexpr double kWindowLength = 8000.0;
constexpr double kLevelFactor = 1.414 * 1.5 / 4295000.0 / 2000.0 / 0.00002;
constexpr double kLevelOffsetDb = 6.0;
constexpr double kFullScaleDbSpl = 90.0;

// |X[k]| that reads `levelDbSpl` in the program's spectrum.
double MagnitudeForLevel(double levelDbSpl) {
  return std::pow(10.0, (levelDbSpl - kLevelOffsetDb) / 20.0) / kLevelFactor;
}

// Harmonic amplitudes relative to the fundamental at full scale with
// distortion 1: about -52, -56, -68 and -74 dB, a THD of 0.295 %.
constexpr double kHarmonicAtFullScale[kHarmonics + 1] = {0, 1, 0.0025, -0.0015, 0.0004, -0.0002};

constexpr double kMaxWord = std::numeric_limits<int32_t>::max();
constexpr double kNegligibleWord = 1e-3;

// One sinusoidal component added to `samples`: Re(amplitude · e^(2πi·(phase +
// step·t)/kSampleRateHz)) for t = 0 to count - 1, with phase and step in units
// of 1/kSampleRateHz of a cycle. Eight interleaved phasors, each rotated by
// eight steps per iteration, replace a sine per sample (eight independent
// recurrences keep the multiplier busy and still fit in the vector registers);
// they start from exact values each block, so rounding never builds up across
// blocks.
void AddComponent(double* samples, int count, std::complex<double> amplitude, uint64_t phase,
                  uint64_t step) {
  constexpr int kLanes = 8;
  constexpr double kRadiansPerUnit = 2.0 * std::numbers::pi / kSampleRateHz;
  double re[kLanes], im[kLanes];
  for (int j = 0; j < kLanes; ++j) {
    double angle = kRadiansPerUnit * static_cast<double>((phase + step * j) % kSampleRateHz);
    std::complex<double> start = amplitude * std::polar(1.0, angle);
    re[j] = start.real();
    im[j] = start.imag();
  }
  double rotationAngle = kRadiansPerUnit * static_cast<double>((step * kLanes) % kSampleRateHz);
  const double wr = std::cos(rotationAngle);
  const double wi = std::sin(rotationAngle);

  int t = 0;
  for (; t + kLanes <= count; t += kLanes) {
    for (int j = 0; j < kLanes; ++j) {
      samples[t + j] += re[j];
      double nextRe = re[j] * wr - im[j] * wi;
      double nextIm = re[j] * wi + im[j] * wr;
      re[j] = nextRe;
      im[j] = nextIm;
    }
  }
  for (int j = 0; t + j < count; ++j) samples[t + j] += re[j];
}

// SplitMix64: a small, fast generator with good statistics; the same seed
// always gives the same noise.
uint64_t NextRandom(uint64_t& state) {
  state += 0x9E3779B97F4A7C15ull;
  uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int32_t ToWord(double sample) {
  if (!(sample < kMaxWord)) sample = kMaxWord;  // also catches NaN
  if (!(sample > -kMaxWord)) sample = -kMaxWord;
  return static_cast<int32_t>(std::lrint(sample));
}

}  // namespace

// A tone of word amplitude W at an exact bin of the transform gives
//   |X[k]| = (1/N) · |Σ w[t] · 200·W·cos(ωt + φ) · e^(-iωt)| ≈ 200 · (W/2) · Σw / N,
// where Σw / N is the window's coherent gain; the Hann weights over n samples
// add up to n/2. For 90 dB SPL:
//   W = |X|₉₀ · 2N / (200 · n/2) = |X|₉₀ · 4N / (200 n),
//   |X|₉₀ = 10^((90 - 6)/20) / kLevelFactor ≈ 1.2838e9,  so W ≈ 2.6291e7 words,
// about 1/82 of the int32 range, leaving room for gain, distortion and noise.
double FullScaleWordAmplitude() {
  static const double amplitude =
      MagnitudeForLevel(kFullScaleDbSpl) * 4.0 * kTransformLength / (kSampleScale * kWindowLength);
  return amplitude;
}

// White noise of deviation σ words gives E|X[k]|² = (200σ)² · Σw² / N², and
// the squared Hann weights over n samples add up to 3n/8. For an rms level L
// per bin: σ = |X|_L · N / (200 · sqrt(3n/8)).
double NoiseWordDeviation(double levelDbSpl) {
  return MagnitudeForLevel(levelDbSpl) * kTransformLength /
         (kSampleScale * std::sqrt(3.0 * kWindowLength / 8.0));
}

double HarmonicRatio(int harmonic, double amplitude, double distortion) {
  if (harmonic < 2 || harmonic > kHarmonics) return 0.0;
  return distortion * kHarmonicAtFullScale[harmonic] * std::pow(amplitude, harmonic - 1);
}

std::complex<double> MicrophoneResponse(const MicrophoneSettings& microphone, double frequencyHz) {
  double gain = std::pow(10.0, microphone.gainDb / 20.0);
  if (microphone.rolloffHz <= 0) return gain;
  return gain / std::complex<double>(1.0, frequencyHz / microphone.rolloffHz);
}

double PlayedAmplitude(float received) {
  if (!std::isfinite(received) || received <= 0.0f) return 0.0;
  return received > 1.0f ? 1.0 : static_cast<double>(received);
}

int ToneComponents(double frequencyHz, double amplitude, double distortion,
                   const MicrophoneSettings& microphone, ToneComponent* components) {
  const double base = FullScaleWordAmplitude() * amplitude;
  int n = 0;
  for (int h = 1; h <= kHarmonics; ++h) {
    // The converters' anti-aliasing filters pass nothing at or above half the
    // sampling rate; a loudspeaker plays no direct current.
    const double frequency = h * frequencyHz;
    if (!(frequency > 0) || 2 * frequency >= kSampleRateHz) break;
    const double ratio = h == 1 ? 1.0 : HarmonicRatio(h, amplitude, distortion);
    if (ratio == 0) continue;
    components[n++] = ToneComponent{h, frequency, base * ratio * MicrophoneResponse(microphone, frequency)};
  }
  return n;
}

SignalGenerator::SignalGenerator() { Reset(ModuleSettings{}); }

void SignalGenerator::Reset(const ModuleSettings& settings) {
  settings_ = settings;
  channels_ = {};
  noiseState_ = settings.seed;
  noiseDeviation_ = NoiseWordDeviation(settings.noiseDbSpl);
}

void SignalGenerator::SetFrequency(int channel, uint32_t frequencyHz) {
  channels_[channel].frequencyHz = frequencyHz;
}

void SignalGenerator::SetAmplitude(int channel, float amplitude) {
  channels_[channel].amplitude = PlayedAmplitude(amplitude);
}

void SignalGenerator::AddChannel(const Channel& channel, const MicrophoneSettings& microphone,
                                 double* samples, int count) const {
  if (channel.amplitude <= 0) return;
  ToneComponent components[kHarmonics];
  const int n = ToneComponents(channel.frequencyHz, channel.amplitude, settings_.distortion,
                               microphone, components);
  for (int c = 0; c < n; ++c) {
    const ToneComponent& component = components[c];
    // Far below the rounding of a word: not worth the time.
    if (std::abs(component.amplitude) < kNegligibleWord) continue;
    const uint64_t h = static_cast<uint64_t>(component.harmonic);
    const uint64_t frequency = h * channel.frequencyHz;
    AddComponent(samples, count, component.amplitude, (uint64_t{channel.phase} * h) % kSampleRateHz,
                 frequency % kSampleRateHz);
  }
}

void SignalGenerator::FillNoise(double* samples, int count) {
  // The sum of four uniform 16-bit values from one 64-bit draw, centred and
  // scaled to deviation σ: close enough to Gaussian for a noise floor, and far
  // cheaper than a logarithm and a sine per sample.
  constexpr int64_t kCentre = 131070;  // mean of the sum: 4 · 65535/2
  const double scale = noiseDeviation_ * std::sqrt(3.0) / 65536.0;
  for (int t = 0; t < count; ++t) {
    uint64_t r = NextRandom(noiseState_);
    int64_t sum = static_cast<int64_t>((r & 0xFFFF) + ((r >> 16) & 0xFFFF) + ((r >> 32) & 0xFFFF) +
                                       (r >> 48));
    samples[t] = scale * static_cast<double>(sum - kCentre);
  }
}

void SignalGenerator::Generate(int microphone, int32_t* words, int count) {
  if (count <= 0) return;
  if (samples_.size() < static_cast<size_t>(count)) samples_.resize(count);
  double* samples = samples_.data();

  FillNoise(samples, count);
  for (const Channel& channel : channels_) {
    AddChannel(channel, settings_.microphones[microphone], samples, count);
  }
  for (int t = 0; t < count; ++t) words[t] = ToWord(samples[t]);

  for (Channel& channel : channels_) {
    uint64_t advance = (uint64_t{channel.frequencyHz} % kSampleRateHz) * static_cast<uint64_t>(count);
    channel.phase = static_cast<uint32_t>((channel.phase + advance) % kSampleRateHz);
  }
}

}  // namespace kesvo_module
