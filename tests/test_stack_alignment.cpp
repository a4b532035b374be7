// 32-bit Windows promises only a 4-byte aligned stack where it calls into a
// program (window procedures, timer and dialog callbacks, thread entries),
// while the compiler's vector code keeps 16-byte data on the stack. These
// tests enter the spectrum routine and the main window's procedure through a
// stack deliberately at 4 mod 16 and expect the very results of an ordinary
// call.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/win32/Win32MainWindow.h"
#include "core/MeasurementState.h"
#include "dsp/Spectrum.h"
#include "dsp/SpectrumPasses.h"
#include "tests/FakeDevice.h"
#include "testing/RecordingPlatform.h"

namespace {

// Delivers the posted and pending messages of this thread (paints, timers)
// the way the program's own loop does.
void PumpMessages(Win32MainWindow& window) {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) window.Deliver(message);
}

// A fresh measurement state and a new main window, shown (so its start-up
// sequence has run on the device table and platform in force).
std::unique_ptr<Win32MainWindow> ShowFreshWin32Window() {
  ResetMeasurementState();
  auto window = std::make_unique<Win32MainWindow>();
  window->Show();
  PumpMessages(*window);
  return window;
}

}  // namespace

namespace {

static_assert(sizeof(void*) == 4, "the 32-bit build's stack convention is what these tests misalign");

// Runs body with the stack pointer at 4 mod 16 at the call instruction (the
// i386 convention keeps it at 0 mod 16 there); returns that stack pointer.
uintptr_t CallOnMisalignedStack(const std::function<void()>& body) {
  struct Thunk {
    static void Enter(const std::function<void()>* f) { (*f)(); }
  };
  uintptr_t function = reinterpret_cast<uintptr_t>(&Thunk::Enter);
  uintptr_t argument = reinterpret_cast<uintptr_t>(&body);
  uintptr_t atCall = 0;
  // Align down to 16, step 8 below, push the one argument: 4 mod 16. The
  // callee keeps esi and edi; eax, ecx, edx and the vector registers are the
  // caller's to save.
  __asm__ volatile(
      "movl %%esp, %%esi\n\t"
      "andl $-16, %%esp\n\t"
      "subl $8, %%esp\n\t"
      "pushl %%ecx\n\t"
      "movl %%esp, %%edi\n\t"
      "call *%%eax\n\t"
      "movl %%esi, %%esp\n\t"
      : "+a"(function), "+c"(argument), "=D"(atCall)
      :
      : "edx", "esi", "memory", "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7");
  return atCall;
}

// A tone with a little of its third harmonic, in the recorded samples.
void FillSamples() {
  ResetMeasurementState();
  State.SampleCount = 8000;
  for (int i = 0; i < State.SampleCount; ++i) {
    State.SignalRe[i] = 3000 * std::sin(0.2618 * i) + 30 * std::sin(0.7854 * i);
  }
}

bool SameBits(const Real* a, const Real* b, size_t count) {
  return std::memcmp(a, b, count * sizeof(Real)) == 0;
}

TEST(MisalignedStack, SpectrumOfEveryShippedKernelIsBitIdentical) {
  const SpectrumKernels* chosen = &ActiveSpectrumKernels();
  int kernelsRun = 0;
  for (const SpectrumKernels* kernels : RunnableSpectrumKernels()) {
    if (!kernels) continue;
    ++kernelsRun;
    UseSpectrumKernels(*kernels);
    FillSamples();
    ComputeSpectrum();
    const std::vector<Real> re(State.SignalRe, State.SignalRe + kFftPoints);
    const std::vector<Real> im(State.SpectrumIm, State.SpectrumIm + kFftPoints);

    FillSamples();
    EXPECT_EQ(CallOnMisalignedStack([] { ComputeSpectrum(); }) % 16, 4u);
    EXPECT_TRUE(SameBits(State.SignalRe, re.data(), re.size())) << kernels->name;
    EXPECT_TRUE(SameBits(State.SpectrumIm, im.data(), im.size())) << kernels->name;
  }
  UseSpectrumKernels(*chosen);
  EXPECT_GE(kernelsRun, 2) << "the plain kernel and at least one vector kernel";
  ResetMeasurementState();
}

// "Record" clicked on the main window, on a module that answers with a tone:
// the window procedure is called the way the system calls it, directly.
class MisalignedWindowProcedure : public ::testing::Test {
 protected:
  void SetUp() override {
    device.rxResult = [](int function) { return function == 201 || function == 202 ? 32000 : 0; };
    for (int i = 0; i < 8000; ++i) {
      device.words.push_back(static_cast<int32_t>(2000000 * std::sin(0.2618 * i)));
    }
  }

  // The canvas after "Record", with the window procedure entered through
  // enter (which calls its argument).
  std::vector<Rgb> RecordThrough(const std::function<uintptr_t(const std::function<void()>&)>& enter) {
    std::unique_ptr<Win32MainWindow> window = ShowFreshWin32Window();
    auto procedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window->Handle(), GWLP_WNDPROC));
    const HWND record = window->Hwnd(Control::Button3);
    const WPARAM command = MAKEWPARAM(Win32MainWindow::CommandId(Control::Button3), BN_CLICKED);
    atCall = enter([&] { procedure(window->Handle(), WM_COMMAND, command, reinterpret_cast<LPARAM>(record)); });
    PumpMessages(*window);
    std::vector<Rgb> pixels;
    for (int y = 0; y < kClientHeight; ++y) {
      for (int x = 0; x < kClientWidth; ++x) pixels.push_back(window->canvas().Pixel(x, y));
    }
    window.reset();
    ResetMeasurementState();
    return pixels;
  }

  FakeDevice device;
  RecordingPlatform platform;
  uintptr_t atCall = 0;
};

TEST_F(MisalignedWindowProcedure, RecordDrawsTheSameCanvas) {
  const std::vector<Rgb> ordinary = RecordThrough([](const std::function<void()>& body) {
    body();
    return uintptr_t{0};
  });
  const size_t gets = std::count_if(device.calls.begin(), device.calls.end(),
                                    [](const std::string& call) { return call == "Get 8000"; });
  ASSERT_EQ(gets, 1u) << "one block fetched";
  device.Clear();

  const std::vector<Rgb> misaligned = RecordThrough(CallOnMisalignedStack);
  EXPECT_EQ(atCall % 16, 4u);
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(std::count(device.calls.begin(), device.calls.end(), "Get 8000"), 1);
  EXPECT_TRUE(misaligned == ordinary) << "the canvas drawn on a misaligned stack differs";
}

}  // namespace
