#include "dsp/Recording.h"

#include <algorithm>
#include <string>

#include "core/MeasurementState.h"
#include "core/Numbers.h"
#include "core/Platform.h"
#include "device/DeviceLibrary.h"

namespace {

bool inProgress = false;

// Marks the recording as in progress for the life of the scope.
class InProgressScope {
 public:
  InProgressScope() : outer_(inProgress) { inProgress = true; }
  ~InProgressScope() { inProgress = outer_; }
  InProgressScope(const InProgressScope&) = delete;
  InProgressScope& operator=(const InProgressScope&) = delete;

 private:
  bool outer_;
};

}  // namespace

int RecordFunction(bool microphone1) {
  return microphone1 ? KV_FUNC_RECORD_MIC1 : KV_FUNC_RECORD_MIC2;
}

int32_t RecordWordCount(int32_t byteCount) {
  if (byteCount < 0) return 0;
  // Exact in double; a half (a count of 4k + 2 bytes) goes to the even
  // neighbour.
  double words = RoundHalfEven(byteCount / 4.0);
  return words > kMaxRecordWords ? kMaxRecordWords : static_cast<int32_t>(words);
}

RecordOutcome RecordBlock(bool microphone1, bool showNoDataMessage) {
  InProgressScope scope;
  MeasurementState& s = State;
  const int function = RecordFunction(microphone1);
  Device.KV_DSPFuncTx(function, 0);
  CurrentPlatform().Sleep(kRecordWaitMs);
  const int32_t n = RecordWordCount(Device.KV_DSPFuncRx(function));
  s.SampleCount = n;
  if (n == 0) {
    static const std::string message = "Error Reading Data...";
    if (showNoDataMessage) CurrentPlatform().ShowMessage(message);
    return RecordOutcome::NoData;
  }
  std::fill(s.SignalRe + 1, s.SignalRe + kStateArraySize, Real(0));
  std::fill(s.RecordedSamples + 1, s.RecordedSamples + kStateArraySize, Real(0));
  Device.KV_GetIntArray(s.RxBuffer, n);
  // The last word of the block is fetched but not used.
  for (int32_t k = 0; k < n - 1; ++k) {
    const Real sample = kSampleScale * s.RxBuffer[k];
    s.SignalRe[k] = sample;
    s.RecordedSamples[k] = sample;
  }
  return RecordOutcome::Recorded;
}

bool RecordingInProgress() { return inProgress; }

bool TimerStartsRecording(bool recordContinuously) {
  return recordContinuously && !inProgress;
}
