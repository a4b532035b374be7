// Counts every allocation through the global operator new around the
// spectrum computation and the analysis: both must allocate nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#if defined(_WIN32)
#include <malloc.h>
#endif
#include <new>

#include "core/MeasurementState.h"
#include "dsp/Analysis.h"
#include "dsp/Spectrum.h"

namespace {

bool gCounting = false;
int gAllocations = 0;

void* Allocate(std::size_t size) {
  if (gCounting) ++gAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  if (gCounting) ++gAllocations;
  const std::size_t a = static_cast<std::size_t>(alignment);
#if defined(_WIN32)
  // The Windows C runtime has no aligned_alloc; its aligned blocks are
  // released with _aligned_free.
  if (void* p = _aligned_malloc(size ? size : 1, a)) return p;
#else
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
#endif
  throw std::bad_alloc();
}

void FreeAligned(void* p) {
#if defined(_WIN32)
  _aligned_free(p);
#else
  std::free(p);
#endif
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (gCounting) ++gAllocations;
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (gCounting) ++gAllocations;
  return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void operator delete(void* p, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(DspAllocations, SpectrumAndAnalysisAllocateNothing) {
  ResetMeasurementState();
  State.BinWidth = 24000.0 / 8192;
  State.FullScaleVolts = 10.0;
  State.FullScaleCounts = 32768.0;
  State.TimePeak = 1234;
  for (int i = 0; i < 7999; ++i) State.SignalRe[i] = 200.0 * ((i * 7919) % 2001 - 1000);
  SpectrumAnalysis result;

  gCounting = true;
  for (int32_t count : {8000, 8192, 2, 0}) {  // first use of a window length included
    State.SampleCount = count;
    ComputeSpectrum();
    for (int16_t mode : {0, 1}) {
      State.DistortionMode = mode;
      for (const char* text : {"1000", "", "12.5x", "1e400", "-3", "0.00000000000000000000001"}) {
        AnalyzeSpectrum(text, result);
      }
    }
  }
  gCounting = false;
  EXPECT_EQ(gAllocations, 0);
  ResetMeasurementState();
}

}  // namespace
