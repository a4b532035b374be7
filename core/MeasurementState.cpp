#include "core/MeasurementState.h"

#include <memory>

MeasurementState State;

void ResetMeasurementState() {
  // The state is large (about 330 kB); build the fresh value on the heap.
  auto fresh = std::make_unique<MeasurementState>();
  State = *fresh;
}
