// The checks of a random operator session after every action: the device
// calls, waits and message texts against the traffic model's, the window's
// controls and the measurement state against the model and the state's
// invariants, and a saved table against the listed one. Each returns the
// first difference found, empty when there is none.
#pragma once

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/FakeDevice.h"
#include "tests/OperatorDriver.h"
#include "testing/RecordingPlatform.h"
#include "tests/TrafficModel.h"

namespace session {

template <typename T>
std::string Mismatch(const char* what, const T& got, const T& expected) {
  std::ostringstream out;
  out << what << ": program " << got << ", model " << expected;
  return out.str();
}

// The device calls, messages and waits of the action.
std::string CompareEffects(const FakeDevice& device, const RecordingPlatform& platform,
                           const traffic_model::Model& model);
// What the window shows and the measurement state holds.
std::string CompareWithModel(OperatorDriver& window, const traffic_model::Model& model);
// The file holds the listed table: the multifrequency table byte for byte,
// the FFT table as its header and 4096 rows.
std::string CheckSavedTable(const std::string& path, const traffic_model::Model& model);

// The level a sweep stores for a block of the session's words: the tone
// level near `frequency` (ToneLevelInSpectrum, whose accuracy its own tests
// check) in the spectrum of the plain reference transcription of the
// spectrum pipeline, the floor level where no tone can be measured. The
// samples are 200 times the words, the block's last word unused. (With one
// sample the window's weight for it is zero, so the earlier contents of the
// first element do not matter.)
class ReferenceLevels {
 public:
  explicit ReferenceLevels(const std::vector<int32_t>& words) : words_(words) {}
  double At(int32_t sampleCount, double frequency);

 private:
  std::vector<int32_t> words_;
  std::map<int32_t, std::vector<double>> spectra_;
};

}  // namespace session
