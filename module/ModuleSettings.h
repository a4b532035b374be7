// Settings of the simulated module and the reader of its calibration file.
//
// The calibration file is plain text, one `key = value` per line. Blanks
// around keys and values are ignored, a line whose first non-blank character
// is '#' is a comment, and blank lines are allowed. A line that cannot be
// used (no '=', unknown key, bad or out-of-range value) is skipped with a
// warning naming its line number; the other lines still apply. Numbers are
// read without any locale ('.' is the decimal point).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kesvo_module {

constexpr int kChannels = 2;
constexpr int kMicrophones = 2;

// What the recorded block's words are replaced with (fault injection).
enum class FaultWords { Off, Minimum, Maximum };

// Where the module writes its call log.
enum class LogTarget { Off, Stderr, File };

struct MicrophoneSettings {
  double gainDb = 0;     // gain relative to the calibrated microphone
  double rolloffHz = 0;  // corner of a first-order low-pass; 0 means flat
};

struct ModuleSettings {
  std::array<MicrophoneSettings, kMicrophones> microphones{
      MicrophoneSettings{0.0, 0.0}, MicrophoneSettings{-6.0, 4000.0}};
  double noiseDbSpl = 15.0;   // rms noise level per spectrum bin (8000-sample block)
  double distortion = 1.0;    // scale of the harmonic distortion; 0 = none
  uint64_t seed = 20;         // seed of the noise generator
  int32_t blockBytes = 32000; // byte count of a recorded block (8000 words)
  std::string version = "Kestrova Simulated Test Module 1.0";

  // Fault injection; all off by default.
  std::optional<int32_t> recordByteCount;  // reported for 201/202 instead of blockBytes
  int32_t readbackBytes = 8;               // reported for 101
  FaultWords faultWords = FaultWords::Off;
  std::optional<int32_t> versionLength;    // version text of this many bytes
  bool nullVersion = false;                // KV_DLLVer returns null

  LogTarget log = LogTarget::Off;
  std::string logPath;  // for LogTarget::File
};

// Limits of the settings (a value outside is a bad line).
constexpr double kMinGainDb = -100.0;
constexpr double kMaxGainDb = 40.0;
constexpr double kMaxRolloffHz = 1.0e6;
constexpr double kMinNoiseDbSpl = -200.0;
constexpr double kMaxNoiseDbSpl = 120.0;
constexpr double kMaxDistortion = 100.0;
constexpr int32_t kMaxBlockBytes = 1 << 20;
constexpr int32_t kMaxVersionLength = 1000000;

// Largest part of a calibration file that is read.
constexpr std::size_t kMaxCalibrationFileBytes = 1 << 20;

struct ParsedSettings {
  ModuleSettings settings;
  std::vector<std::string> warnings;  // "line N: reason"
};

// Reads the settings from the text of a calibration file, starting from the
// defaults.
ParsedSettings ParseCalibration(std::string_view text);

// Reads the calibration file at `path`: a missing file gives the defaults
// without a warning; an unreadable one gives the defaults with a warning; a
// file larger than kMaxCalibrationFileBytes is read up to that size, with a
// warning. Warnings about lines are prefixed with the path.
ParsedSettings ReadCalibrationFile(const std::string& path);

}  // namespace kesvo_module
