// Expected device traffic as the FakeDevice writes it, for the channel
// control tests.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace traffic {

using Calls = std::vector<std::string>;

// Single-precision amplitudes 10^((L - 90) / 20), bytes worked out
// independently (least significant first).
inline const char* const kOff = "00 00 00 00";
inline const char* const kLevel0 = "B3 A2 04 38";
inline const char* const kLevel8 = "2C 95 A6 38";
inline const char* const kLevel85 = "9A F5 0F 3F";
inline const char* const kLevel87 = "EF 3B 35 3F";
inline const char* const kLevel88 = "18 59 4B 3F";
inline const char* const kLevel89 = "05 29 64 3F";
inline const char* const kLevelMinus20 = "84 37 54 36";
inline const char* const kFull = "00 00 80 3F";  // 90 dB and above

// One output-state transfer: stage 8 bytes, start 101, ask for its result
// (the fake answers 0 bytes by default, so nothing is fetched).
inline Calls Transfer(const char* channel1, const char* channel2) {
  return {std::string("Put ") + channel1 + " " + channel2, "Tx 101 8", "Rx 101"};
}
// A frequency command: stage the 4-byte payload, start 111 or 112.
inline Calls Frequency(int function, const char* payload) {
  return {std::string("Put ") + payload, "Tx " + std::to_string(function) + " 4"};
}
inline Calls Join(std::initializer_list<Calls> parts) {
  Calls all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

}  // namespace traffic
