#include "core/MeasurementState.h"

#include <memory>

MeasurementState State;

void SetConverterConstants(MeasurementState& state) {
  state.FullScaleCounts = 32768.0;
  state.FullScaleVolts = 10.0;
  state.SampleRate = 24000.0;
  state.FftSize = kFftPoints;
  state.BinWidth = state.SampleRate / state.FftSize;
}

void ResetMeasurementState() {
  // The state is large (about 330 kB); build the fresh value on the heap.
  auto fresh = std::make_unique<MeasurementState>();
  State = *fresh;
}
