// A soak of continuous recording: the timer path (Timer1Timer with "Record
// Continuously" ticked) with the real simulated module, thousands of times,
// waits recorded instead of slept. Resident memory is sampled after the
// warm-up and at the end, and the allocations of every cycle after the
// warm-up are counted (testing/AllocationCounter.h): the calls of the global
// operator new, and (in builds without sanitizers, which replace malloc
// themselves) every malloc as well, which also sees the toolkit's
// allocations.
//
// The window pushes each new picture to the screen with a synchronous
// QWidget::repaint, and Qt allocates inside it; so the cycle is compared with
// that repaint alone, and the program's own part of the cycle (recording,
// spectrum, analysis and drawing, reading the real controls) must allocate
// nothing at all.
//
// KESVO_SOAK_RECORDINGS sets the number of recordings (default 20000; 4000
// under the sanitizers).
#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/qt/QtMainWindow.h"
#include "core/MeasurementState.h"
#include "core/Platform.h"
#include "tests/OperatorDriver.h"
#include "tests/QtOperatorDriver.h"
#include "tests/ModuleWindowTest.h"
#include "app/WindowPlots.h"

#include "testing/AllocationCounter.h"
#include "testing/RecordingPlatform.h"

#if defined(__SANITIZE_ADDRESS__)
// Freed blocks wait in AddressSanitizer's quarantine (256 MB by default)
// before they are reused, so the resident memory would grow with every block
// the toolkit frees until the quarantine is full; a small one fills during
// the warm-up.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
#endif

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

// Operator new calls (and malloc calls where they are counted, else -1)
// while `work` runs.
struct Allocations {
  long news = 0;
  long mallocs = -1;
};
template <typename Work>
Allocations CountAllocations(Work work) {
  AllocationCount count;
  work();
  return Allocations{count.News(), count.Mallocs()};
}

// The window on the simulated module, channel 1 latched at 1000 Hz and 90 dB
// (so every cycle also draws the distortion line and its tick marks), and
// "Record Continuously" ticked.
class SoakWindow : public ModuleWindowTest {
 protected:
  SoakWindow() : ModuleWindowTest(std::nullopt, Start::Unshown) {
    // Waits counted, not kept: keeping them would allocate in the cycles.
    platform.keepWaits = false;
  }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ModuleWindowTest::SetUp());
    window = &QtWindowOf(*driver);
    window->timer()->stop();  // the ticks come from the test
    driver->Show();
    // Channel 1's frequency sent once, its level and latch set, and "Record
    // Continuously" ticked, as the operator does it.
    PasteOver(*driver, Control::Edit1, "1001");
    PasteOver(*driver, Control::Edit1, "1000");
    PasteOver(*driver, Control::Edit2, "90");
    driver->Click(Control::CheckBox1);
    driver->Click(Control::RecordCont);
    ASSERT_TRUE(State.Out1On);
    ASSERT_EQ(State.Level1, 90);
    platform.waitCount = 0;
  }

  QtMainWindow* window = nullptr;
};

TEST_F(SoakWindow, RecordingAndRepaintWithTheRealControlsAllocateNothing) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(RecordAndDraw(window->canvas()));
  Allocations recording = CountAllocations([&] {
    for (int i = 0; i < 100; ++i) RecordAndDraw(window->canvas());
  });
  Allocations repaint = CountAllocations([&] {
    for (int i = 0; i < 100; ++i) RepaintPlots(window->canvas());
  });
  EXPECT_EQ(recording.news, 0) << "operator new in 100 recordings";
  EXPECT_EQ(repaint.news, 0) << "operator new in 100 repaints";
  if (recording.mallocs >= 0) {
    EXPECT_EQ(recording.mallocs, 0) << "malloc in 100 recordings";
    EXPECT_EQ(repaint.mallocs, 0) << "malloc in 100 repaints";
  }
}

TEST_F(SoakWindow, ContinuousRecordingStaysFlat) {
  const long recordings = std::max(kWarmUp + 1, EnvNumber("KESVO_SOAK_RECORDINGS", kDefaultRecordings));

  auto cycle = [&] {
    window->form().Timer1Timer();
    return State.SampleCount == 8000;
  };
  long bad = 0;
  for (long i = 0; i < kWarmUp; ++i) bad += !cycle();
  const long residentAfterWarmUp = ResidentKiB();
  std::vector<long> samples;

  // The cycles after the warm-up in two halves, to see that the allocations
  // per cycle stay the same.
  const long middle = kWarmUp + (recordings - kWarmUp) / 2;
  auto cycles = [&](long from, long to) {
    return CountAllocations([&] {
      for (long i = from; i < to; ++i) {
        bad += !cycle();
        if ((i + 1) % 5000 == 0) samples.push_back(ResidentKiB());
      }
    });
  };
  const Allocations first = cycles(kWarmUp, middle);
  const Allocations second = cycles(middle, recordings);
  const long residentAtEnd = ResidentKiB();
  const long sleeps = platform.waitCount;
  // Qt's share: the synchronous repaint that shows each new picture.
  constexpr int kFlushes = 1000;
  const Allocations flushes = CountAllocations([&] {
    for (int i = 0; i < kFlushes; ++i) window->form().FlushCanvas();
  });

  const double n1 = static_cast<double>(middle - kWarmUp), n2 = static_cast<double>(recordings - middle);
  std::printf("soak: %ld recordings through the timer; resident memory %ld KiB after %ld, %ld KiB "
              "at the end",
              recordings, residentAfterWarmUp, kWarmUp, residentAtEnd);
  if (!samples.empty()) {
    std::printf(" (sampled every 5000: %ld to %ld KiB)",
                *std::min_element(samples.begin(), samples.end()),
                *std::max_element(samples.begin(), samples.end()));
  }
  std::printf("; per cycle after the warm-up: %.2f then %.2f operator new", first.news / n1,
              second.news / n2);
  if (first.mallocs >= 0) {
    std::printf(", %.2f then %.2f malloc", first.mallocs / n1, second.mallocs / n2);
  }
  std::printf("; the screen repaint of an unchanged picture alone: %.2f operator new",
              double(flushes.news) / kFlushes);
  if (flushes.mallocs >= 0) std::printf(", %.2f malloc", double(flushes.mallocs) / kFlushes);
  std::printf("%s\n", first.mallocs >= 0 ? "" : " (malloc not counted under the sanitizers)");

  EXPECT_EQ(bad, 0) << "recordings that did not receive the full block";
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(sleeps, recordings) << "one 50 ms wait per recording";
#if !defined(__SANITIZE_ADDRESS__)
  // Under AddressSanitizer its allocator (quarantine, redzones, size classes)
  // makes resident memory and the toolkit's allocation counts drift by a few
  // per cycle; there the soak looks for memory errors, and LeakSanitizer for
  // leaks at exit.
  // Qt's allocations in a repaint vary by one or two from cycle to cycle, and
  // a changed picture costs it a few more than an unchanged one; what the
  // program itself allocates is pinned at 0 by the test above.
  const double repaintNews = double(flushes.news) / kFlushes;
  const double repaintMallocs = double(flushes.mallocs) / kFlushes;
  for (double perCycle : {first.news / n1, second.news / n2}) {
    EXPECT_LE(perCycle, repaintNews + 5) << "operator new per cycle beyond the screen repaint";
  }
  for (double perCycle : {first.mallocs / n1, second.mallocs / n2}) {
    EXPECT_LE(perCycle, repaintMallocs + 5) << "malloc per cycle beyond the screen repaint";
  }
  EXPECT_LE(residentAtEnd - residentAfterWarmUp, 1024) << "KiB of resident memory gained";
#endif
}

}  // namespace
