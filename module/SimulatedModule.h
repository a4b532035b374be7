// The simulated module as its device library sees it: a staging area for
// payload bytes, the functions it runs, and the one result it holds (a
// recorded block or the read-back of the output amplitudes).
//
// Functions:
//   101  both output amplitudes: 8 payload bytes, two little-endian IEEE 754
//        singles (channel 1, channel 2); result: the two amplitude words as
//        received, reported as `readback_bytes` bytes (8 by default).
//   111  channel 1 frequency, 112 channel 2 frequency: 4 payload bytes, a
//        little-endian unsigned 32-bit number of hertz; no result.
//   201  record a block from microphone 1, 202 from microphone 2: no payload;
//        result: the block, reported as `block_bytes` bytes (or the injected
//        `record_byte_count`).
// Starting a function replaces the held result. The result's byte count is
// reported only for the function that produced it; other queries get 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "module/ModuleSettings.h"
#include "module/SignalModel.h"

namespace kesvo_module {

// Largest payload the staging area keeps.
constexpr int kMaxPayloadBytes = 65536;

class SimulatedModule {
 public:
  SimulatedModule();

  // Opens the module with these settings: signal state, staging area and
  // result start over. May be called again while open.
  void Open(const ModuleSettings& settings);
  // Closes the module: functions are refused until the next Open. The version
  // text stays available.
  void Close();

  // The version text, or null when the settings ask for a null version.
  const char* VersionText() const;

  // Stages `count` bytes (at most kMaxPayloadBytes are kept) for the next
  // function. Returns the number staged; -1 when closed or when bytes is null
  // with a positive count. A count of 0 or less stages nothing.
  int StagePayload(const unsigned char* bytes, int count);

  // Runs a function with the first `payloadLength` staged bytes. Returns 0,
  // or -1 when closed, for an unknown function or for a payload too short.
  int StartFunction(int function, int payloadLength);

  // Byte count of the held result if `function` produced it, otherwise 0.
  int ResultBytes(int function) const;

  // Writes exactly `count` words: the held result's words, then zeros.
  // Returns count; 0 (nothing written) for a count of 0 or less; -1 when
  // words is null.
  int FetchWords(int32_t* words, int count) const;

 private:
  void Record(int microphone);
  void SetAmplitudes(const unsigned char* payload);

  ModuleSettings settings_;
  SignalGenerator signal_;
  std::string version_;
  bool open_ = false;
  std::vector<unsigned char> staged_;
  int resultFunction_ = 0;  // 0: no result held
  int32_t resultBytes_ = 0;
  std::vector<int32_t> resultWords_;
};

}  // namespace kesvo_module
