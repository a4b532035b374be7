// Independent references for the simulated module's tests: a direct DFT of a
// recorded block and the program's level chain written out from its
// definition, plus a few helpers for payload bytes and files.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "testing/FileText.h"
#include "tests/ProgramDirectory.h"
#include "testing/ScratchDirectory.h"

namespace module_reference {

constexpr double kRate = 24000.0;
constexpr double kN = 8192.0;
constexpr double kBinWidth = kRate / kN;  // 2.9296875 Hz

// (1/N) Σ 200·word[t]·hann[t]·e^(-2πi·f·t/rate) over the block, with the
// standard Hann window over the block's length. Evaluated at any frequency,
// an exact bin or not.
inline std::complex<double> Dft(const std::vector<int32_t>& words, double frequencyHz) {
  const double n = static_cast<double>(words.size());
  std::complex<double> sum = 0;
  for (size_t t = 0; t < words.size(); ++t) {
    double hann = 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * static_cast<double>(t) / n));
    double angle = -2.0 * std::numbers::pi * frequencyHz * static_cast<double>(t) / kRate;
    sum += 200.0 * words[t] * hann * std::polar(1.0, angle);
  }
  return sum / kN;
}

// The program's level of a bin magnitude, dB SPL.
inline double LevelDb(double magnitude) {
  return 20.0 * std::log10(magnitude * 1.414 * 1.5 / 4295000.0 / 2000.0 / 0.00002) + 6.0;
}

inline double LevelAt(const std::vector<int32_t>& words, double frequencyHz) {
  return LevelDb(std::abs(Dft(words, frequencyHz)));
}

// Levels of bins 0 to 4096 of the 8192-point transform, by direct summation
// with an exact twiddle table.
inline std::vector<double> BinLevels(const std::vector<int32_t>& words) {
  const int n = static_cast<int>(words.size());
  std::vector<double> weighted(words.size());
  for (int t = 0; t < n; ++t) {
    weighted[t] = 200.0 * words[t] * 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * t / n));
  }
  std::vector<std::complex<double>> twiddle(8192);
  for (int m = 0; m < 8192; ++m) twiddle[m] = std::polar(1.0, -2.0 * std::numbers::pi * m / 8192.0);
  std::vector<double> levels(4097);
  for (int k = 0; k <= 4096; ++k) {
    std::complex<double> sum = 0;
    for (int t = 0; t < n; ++t) sum += weighted[t] * twiddle[(static_cast<int64_t>(k) * t) & 8191];
    levels[k] = LevelDb(std::abs(sum) / kN);
  }
  return levels;
}

// Payload bytes as the program forms them.
inline std::vector<unsigned char> AmplitudePayload(float channel1, float channel2) {
  std::vector<unsigned char> bytes(8);
  uint32_t bits[2];
  std::memcpy(&bits[0], &channel1, 4);
  std::memcpy(&bits[1], &channel2, 4);
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(bits[i / 4] >> (8 * (i % 4)));
  return bytes;
}

inline std::vector<unsigned char> FrequencyPayload(uint32_t hz) {
  return {static_cast<unsigned char>(hz), static_cast<unsigned char>(hz >> 8),
          static_cast<unsigned char>(hz >> 16), static_cast<unsigned char>(hz >> 24)};
}

// A calibration file of this text in `directory`; its path.
inline std::string WriteCalibration(const ScratchDirectory& directory, std::string_view text) {
  std::string path = directory.File("Sample020_CalibrationModule.OUT");
  WriteFile(path, text);
  return path;
}

}  // namespace module_reference
