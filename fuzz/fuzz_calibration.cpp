// Fuzz target for the simulated module's calibration file reader: any text
// gives settings within their limits and warnings that name a line of the
// text, and a module opened with those settings records without fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "module/ModuleSettings.h"
#include "module/SimulatedModule.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

size_t LineCount(std::string_view text) {
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kesvo_module;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ParsedSettings parsed = ParseCalibration(text);
  ModuleSettings& s = parsed.settings;

  for (const MicrophoneSettings& m : s.microphones) {
    Require(m.gainDb >= kMinGainDb && m.gainDb <= kMaxGainDb);
    Require(m.rolloffHz >= 0 && m.rolloffHz <= kMaxRolloffHz);
  }
  Require(s.noiseDbSpl >= kMinNoiseDbSpl && s.noiseDbSpl <= kMaxNoiseDbSpl);
  Require(s.distortion >= 0 && s.distortion <= kMaxDistortion);
  Require(s.blockBytes >= 0 && s.blockBytes <= kMaxBlockBytes);
  Require(!s.versionLength || (*s.versionLength >= 0 && *s.versionLength <= kMaxVersionLength));
  Require(s.log != LogTarget::File || !s.logPath.empty());
  const size_t lines = LineCount(text);
  for (const std::string& warning : parsed.warnings) {
    Require(warning.rfind("line ", 0) == 0);
    size_t number = std::strtoul(warning.c_str() + 5, nullptr, 10);
    Require(number >= 1 && number <= lines);
  }

  // Record a short block from each microphone with both outputs at full
  // scale, under whatever gains, noise and distortion the text set.
  if (s.blockBytes > 256) s.blockBytes = 256;
  if (s.versionLength && *s.versionLength > 1024) s.versionLength = 1024;
  static SimulatedModule module;
  module.Open(s);
  const unsigned char fullScale[8] = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0x3F};
  module.StagePayload(fullScale, 8);
  Require(module.StartFunction(101, 8) == 0);
  for (int function : {201, 202}) {
    Require(module.StartFunction(function, 0) == 0);
    int32_t words[64 + 1];
    Require(module.FetchWords(words, 64) == 64);
  }
  return 0;
}
