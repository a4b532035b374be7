// A soak of continuous recording: the timer path (Timer1Timer with "Record
// Continuously" ticked) with the real simulated module, thousands of times,
// waits recorded instead of slept. Resident memory is sampled after the
// warm-up and at the end, and the allocations of every cycle after the
// warm-up are counted: by this program's own global operator new, and (in
// builds without sanitizers, which replace malloc themselves) by counting
// malloc as well, which also sees the toolkit's allocations.
//
// KESVO_SOAK_RECORDINGS sets the number of recordings (default 20000; 4000
// under the sanitizers).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/KesvoTest1.h"
#include "core/MeasurementState.h"
#include "core/Platform.h"
#include "tests/SimulatedModuleBinding.h"

#if defined(KESVO_COUNT_MALLOC)
#include "tests/AllocationCounter.h"
#endif

// ------------------------------------------------- counting operator new

namespace {
std::atomic<long> newCalls{0};

void* Allocate(std::size_t size) {
  newCalls.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  newCalls.fetch_add(1, std::memory_order_relaxed);
  void* p = nullptr;
  const std::size_t align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
  if (posix_memalign(&p, align, size ? size : 1) != 0) throw std::bad_alloc();
  return p;
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr long kDefaultRecordings = 4000;
#else
constexpr long kDefaultRecordings = 20000;
#endif
constexpr long kWarmUp = 1000;

long EnvNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

// Resident memory of this process in KiB.
long ResidentKiB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Counts waits and messages without storing anything.
class SoakPlatform final : public Platform {
 public:
  SoakPlatform() { SetPlatform(this); }
  ~SoakPlatform() override { SetPlatform(nullptr); }
  void Sleep(int) override { ++sleeps; }
  std::string CurrentDirectory() override { return SystemCurrentDirectory(); }
  void ShowMessage(const std::string&) override { ++messages; }
  long sleeps = 0;
  long messages = 0;
};

TEST(Soak, ContinuousRecordingStaysFlat) {
  const long recordings = std::max(kWarmUp + 1, EnvNumber("KESVO_SOAK_RECORDINGS", kDefaultRecordings));
  ResetMeasurementState();
  SoakPlatform platform;
  SimulatedModuleBinding binding;
  ASSERT_TRUE(binding.Bound()) << binding.Reason();
  auto window = std::make_unique<TAudioANC>();
  window->Timer1->stop();  // the ticks come from the loop below
  window->show();
  QApplication::processEvents();

  // Channel 1 latched at 1000 Hz and 90 dB, so every cycle also draws the
  // distortion line and its tick marks.
  window->Edit1->setText("1001");
  window->Edit1->setText("1000");
  window->Edit2->setText("90");
  window->CheckBox1->setChecked(true);
  window->RecordCont->setChecked(true);
  platform.sleeps = 0;

  auto cycle = [&] {
    window->Timer1Timer();
    return State.SampleCount == 8000;
  };
  long bad = 0;
  for (long i = 0; i < kWarmUp; ++i) bad += !cycle();
  const long residentAfterWarmUp = ResidentKiB();
  std::vector<long> samples;

  const long newBefore = newCalls.load();
#if defined(KESVO_COUNT_MALLOC)
  auto mallocCount = std::make_unique<AllocationCount>();
#endif
  for (long i = kWarmUp; i < recordings; ++i) {
    bad += !cycle();
    if ((i + 1) % 5000 == 0) samples.push_back(ResidentKiB());
  }
  const long newPerRun = newCalls.load() - newBefore;
#if defined(KESVO_COUNT_MALLOC)
  const long mallocPerRun = mallocCount->Count();
  mallocCount.reset();
#else
  const long mallocPerRun = -1;
#endif
  const long residentAtEnd = ResidentKiB();
  window->close();
  window.reset();
  ResetMeasurementState();

  const long cycles = recordings - kWarmUp;
  std::printf("soak: %ld recordings through the timer; resident memory %ld KiB after %ld, %ld KiB "
              "at the end (",
              recordings, residentAfterWarmUp, kWarmUp, residentAtEnd);
  for (size_t i = 0; i < samples.size(); ++i) std::printf("%s%ld", i ? ", " : "every 5000: ", samples[i]);
  std::printf("); per cycle after the warm-up: %.3f operator new, ", double(newPerRun) / cycles);
  if (mallocPerRun >= 0) {
    std::printf("%.3f malloc\n", double(mallocPerRun) / cycles);
  } else {
    std::printf("malloc not counted (sanitizer build)\n");
  }

  EXPECT_EQ(bad, 0) << "recordings that did not receive the full block";
  EXPECT_EQ(platform.messages, 0);
  EXPECT_EQ(platform.sleeps, recordings) << "one 50 ms wait per recording";
  EXPECT_EQ(newPerRun, 0) << "operator new after the warm-up";
#if defined(KESVO_COUNT_MALLOC)
  EXPECT_EQ(mallocPerRun, 0) << "malloc after the warm-up";
#endif
  EXPECT_LE(residentAtEnd - residentAfterWarmUp, 1024) << "KiB of resident memory gained";
}

}  // namespace
