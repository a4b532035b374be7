// Counts every allocation around the spectrum computation, the analysis and
// the tone measurements: all must allocate nothing.
#include <gtest/gtest.h>

#include "core/MeasurementState.h"
#include "dsp/Analysis.h"
#include "dsp/Spectrum.h"
#include "dsp/ToneMeasurement.h"
#include "testing/AllocationCounter.h"

namespace {

TEST(DspAllocations, SpectrumAndAnalysisAllocateNothing) {
  ResetMeasurementState();
  SetConverterConstants(State);
  State.TimePeak = 1234;
  for (int i = 0; i < 7999; ++i) State.SignalRe[i] = 200.0 * ((i * 7919) % 2001 - 1000);
  SpectrumAnalysis result;

  AllocationCount count;
  for (int32_t count : {8000, 8192, 2, 0}) {  // first use of a window length included
    State.SampleCount = count;
    ComputeSpectrum();
    for (int16_t mode : {0, 1}) {
      State.DistortionMode = mode;
      for (const char* text : {"1000", "", "12.5x", "1e400", "-3", "0.00000000000000000000001"}) {
        AnalyzeSpectrum(text, result);
      }
    }
    for (Real hz : {250.0, 1000.0, 4000.0, 12000.0, -1.0}) {
      MeasureToneLevel(hz);
      MeasureHarmonicDistortion(hz);
    }
    MeasureSweepResponse(1000);
  }
  EXPECT_EQ(count.Count(), 0);
  ResetMeasurementState();
}

}  // namespace
