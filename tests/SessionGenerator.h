// The generator of random operator sessions: seeded sequences of actions
// drawn with weights (the channel controls often, the costly repaints less),
// texts and device answers from hostile distributions, and a session's
// setup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include "tests/SessionActions.h"

namespace session {

class Random {
 public:
  explicit Random(uint64_t seed) : engine_(seed) {}
  int Below(int n) { return static_cast<int>(engine_() % static_cast<uint64_t>(n)); }
  int Between(int low, int high) { return low + Below(high - low + 1); }
  bool Chance(int percent) { return Below(100) < percent; }
  uint64_t Bits() { return engine_(); }
  template <typename T, size_t N>
  const T& Pick(const T (&items)[N]) { return items[Below(static_cast<int>(N))]; }

 private:
  std::mt19937_64 engine_;
};

// An action of a kind drawn by weight (the kinds' table), its read-back
// answer, then what its kind draws.
Action RandomAction(Random& r);
SessionSetup RandomSetup(Random& r);

// The hostile distributions the kinds draw from: texts an operator might type
// or paste (long numbers up to `longest` digits), the byte counts of a
// recording and of the amplitudes' read-back, a scroll bar (the intensity
// bars more often), and what the operator does while holding a mouse button
// on "Output".
std::string RandomText(Random& r, int longest);
int32_t RandomRecordBytes(Random& r);
int32_t RandomReadbackBytes(Random& r);
int RandomBar(Random& r);
Action RandomKeyboardAction(Random& r);

}  // namespace session
