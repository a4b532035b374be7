// The Windows front end driven by real window messages to its real controls:
// the device traffic of the channel controls, start-up and close, a recording
// drawn and copied to the screen, presses that labels keep, and the repaint
// that every uncover runs.
#include <gtest/gtest.h>
#include <windows.h>
// windows.h makes TextOut a macro; here it is always the canvas's.
#undef TextOut

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dsp/Analysis.h"
#include "tests/PlotSupport.h"
#include "tests/SimulatedModuleBinding.h"
#include "tests/TrafficText.h"
#include "tests/Win32WindowFixture.h"

namespace {

using namespace traffic;

// ---- Operator actions as the system delivers them.

std::string TextOf(HWND edit) {
  char text[256] = "";
  GetWindowTextA(edit, text, sizeof text);
  return text;
}
void Empty(HWND edit) {
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SendMessageA(edit, WM_CHAR, VK_BACK, 0);
}
// Keystrokes at the end of the text.
void Type(HWND edit, const char* keys) {
  const int end = GetWindowTextLengthA(edit);
  SendMessageA(edit, EM_SETSEL, end, end);
  for (const char* key = keys; *key; ++key) SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(*key), 0);
}
// What a scroll bar sends its parent for a click on an arrow or beside the
// thumb, or for a key.
void Scroll(HWND bar, int request) {
  const UINT message = (GetWindowLongA(bar, GWL_STYLE) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
  SendMessageA(GetParent(bar), message, MAKEWPARAM(request, 0), reinterpret_cast<LPARAM>(bar));
  SendMessageA(GetParent(bar), message, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(bar));
}
void ClickLowerArrow(HWND bar) { Scroll(bar, SB_LINEDOWN); }
void Click(HWND button) { SendMessageA(button, BM_CLICK, 0, 0); }
bool IsTicked(HWND box) { return SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }
bool IsShown(HWND control) { return (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0; }
int PositionOf(HWND bar) { return GetScrollPos(bar, SB_CTL); }

struct MouseButton {
  UINT down, up;
  WPARAM held;
};
constexpr MouseButton kLeft = {WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON};
constexpr MouseButton kRight = {WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON};
constexpr MouseButton kMiddle = {WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON};

void Press(HWND control, MouseButton button) { SendMessageA(control, button.down, button.held, MAKELPARAM(5, 5)); }
void Release(HWND control, MouseButton button) { SendMessageA(control, button.up, 0, MAKELPARAM(5, 5)); }
void PressAndRelease(HWND control, MouseButton button) {
  Press(control, button);
  Release(control, button);
}
void Key(HWND control, WPARAM key) {
  SendMessageA(control, WM_KEYDOWN, key, 1);
  if (key == VK_SPACE || key == VK_RETURN) SendMessageA(control, WM_CHAR, key == VK_SPACE ? ' ' : '\r', 1);
  SendMessageA(control, WM_KEYUP, key, 0xC0000001);
}
void MenuCommand(Win32MainWindow& w, Control item) {
  SendMessageA(w.Handle(), WM_COMMAND, MAKEWPARAM(Win32MainWindow::CommandId(item), 0), 0);
}

// ---- The channel controls' traffic.

using W = Win32MainWindow;

struct Row {
  const char* name;
  std::function<void(W&)> arrange;
  std::function<void(W&)> act;
  Calls calls;
  std::function<void(W&)> check;
};

void Nothing(W&) {}
HWND H(W& w, Control c) { return w.Hwnd(c); }

const Row kRows[] = {
    {"TickBox", Nothing, [](W& w) { Click(H(w, Control::CheckBox1)); }, Transfer(kLevel0, kOff),
     [](W& w) {
       EXPECT_TRUE(State.Out1On);
       EXPECT_FALSE(IsShown(H(w, Control::SpeedButton1)));
       EXPECT_TRUE(IsShown(H(w, Control::SpeedButton3)));
     }},
    {"SpaceOnBox", Nothing, [](W& w) { Key(H(w, Control::CheckBox2), VK_SPACE); },
     Transfer(kOff, kLevel0), [](W&) { EXPECT_TRUE(State.Out2On); }},
    {"TypeFrequencyIntoEmptiedEdit", [](W& w) { Empty(H(w, Control::Edit1)); },
     [](W& w) { Type(H(w, Control::Edit1), "1500"); },
     Join({Frequency(111, "DC 05 00 00"), Transfer(kOff, kOff)}),
     [](W& w) {
       EXPECT_EQ(TextOf(H(w, Control::Edit1)), "1500");
       EXPECT_EQ(State.Freq1, 1500.0);
     }},
    {"TypeFrequencyChannel2", [](W& w) { Empty(H(w, Control::Edit3)); },
     [](W& w) { Type(H(w, Control::Edit3), "1500"); },
     Join({Frequency(112, "DC 05 00 00"), Transfer(kOff, kOff)}), Nothing},
    {"TypeRefusedFrequencies", Nothing,
     [](W& w) {
       HWND edit = H(w, Control::Edit1);
       Type(edit, " ");  // "1000 ": trailing space
       Empty(edit);
       Type(edit, "249.9");  // below 250 all the way
       Empty(edit);
       Type(edit, "250,0");  // accepted at "250", refused after the comma
     },
     Join({Frequency(111, "FA 00 00 00"), Transfer(kOff, kOff)}),
     [](W& w) { EXPECT_EQ(TextOf(H(w, Control::Edit1)), "250,0"); }},
    {"TypeIntensityIntoEmptiedEdit",
     [](W& w) {
       Click(H(w, Control::CheckBox1));
       Empty(H(w, Control::Edit2));
     },
     [](W& w) { Type(H(w, Control::Edit2), "85"); },
     Join({Transfer(kLevel8, kOff), Transfer(kLevel85, kOff)}),
     [](W& w) {
       EXPECT_EQ(State.Level1, 85);
       EXPECT_EQ(PositionOf(H(w, Control::ScrollBar1)), 15);
     }},
    {"TypeIntensityOutOfRangeStaysAsTyped", [](W& w) { Empty(H(w, Control::Edit2)); },
     [](W& w) { Type(H(w, Control::Edit2), "-20"); },
     // "-" reads 0 (the bar is already at the bottom), then "-2", "-20"
     Join({Transfer(kOff, kOff), Transfer(kOff, kOff), Transfer(kOff, kOff)}),
     [](W& w) {
       EXPECT_EQ(State.Level1, -20);
       EXPECT_EQ(PositionOf(H(w, Control::ScrollBar1)), 100);
       EXPECT_EQ(TextOf(H(w, Control::Edit2)), "-20");
     }},
    {"ThreeArrowClicksFromPosition10",
     [](W& w) {
       Click(H(w, Control::CheckBox1));
       w.form().SetPosition(Control::ScrollBar1, 10);
     },
     [](W& w) {
       for (int i = 0; i < 3; ++i) ClickLowerArrow(H(w, Control::ScrollBar1));
     },
     Join({Transfer(kLevel89, kOff), Transfer(kLevel88, kOff), Transfer(kLevel87, kOff)}),
     [](W& w) {
       EXPECT_EQ(TextOf(H(w, Control::Edit2)), "87");
       EXPECT_EQ(PositionOf(H(w, Control::ScrollBar1)), 13);
     }},
    {"BarMoveToTheTextAlreadyInTheEdit", Nothing,
     [](W& w) { Scroll(H(w, Control::ScrollBar1), SB_BOTTOM); }, {},
     [](W& w) {
       EXPECT_EQ(PositionOf(H(w, Control::ScrollBar1)), 100);
       EXPECT_EQ(TextOf(H(w, Control::Edit2)), "0");
     }},
    {"FirstArrowClickAfterStartUp", [](W& w) { Click(H(w, Control::CheckBox1)); },
     [](W& w) { ClickLowerArrow(H(w, Control::ScrollBar1)); }, Transfer(kFull, kOff),
     [](W& w) {
       EXPECT_EQ(State.Level1, 99);
       EXPECT_EQ(TextOf(H(w, Control::Edit2)), "99");
     }},
    {"PressAndReleaseBoxClear", Nothing, [](W& w) { PressAndRelease(H(w, Control::Button1), kLeft); },
     Join({Transfer(kLevel0, kOff), Transfer(kLevel0, kOff), Transfer(kOff, kOff),
           Transfer(kOff, kOff)}),
     [](W& w) {
       EXPECT_FALSE(IsTicked(H(w, Control::CheckBox1)));
       EXPECT_TRUE(IsShown(H(w, Control::SpeedButton1)));
       EXPECT_FALSE(IsShown(H(w, Control::SpeedButton3)));
     }},
    {"PressAndReleaseBoxTicked", [](W& w) { Click(H(w, Control::CheckBox1)); },
     [](W& w) { PressAndRelease(H(w, Control::Button1), kLeft); },
     Join({Transfer(kLevel0, kOff), Transfer(kOff, kOff), Transfer(kOff, kOff)}),
     [](W& w) { EXPECT_FALSE(IsTicked(H(w, Control::CheckBox1))) << "the latch is gone"; }},
    {"PressHeldShowsOutputOn", Nothing, [](W& w) { Press(H(w, Control::Button1), kLeft); },
     Join({Transfer(kLevel0, kOff), Transfer(kLevel0, kOff)}),
     [](W& w) {
       EXPECT_TRUE(IsTicked(H(w, Control::CheckBox1)));
       EXPECT_FALSE(IsShown(H(w, Control::SpeedButton1)));
       EXPECT_TRUE(IsShown(H(w, Control::SpeedButton3)));
       Release(H(w, Control::Button1), kLeft);
     }},
    {"RightButtonActsLikeLeft", Nothing, [](W& w) { PressAndRelease(H(w, Control::Button2), kRight); },
     Join({Transfer(kOff, kLevel0), Transfer(kOff, kLevel0), Transfer(kOff, kOff),
           Transfer(kOff, kOff)}),
     Nothing},
    {"MiddleButtonActsLikeLeft", Nothing, [](W& w) { PressAndRelease(H(w, Control::Button1), kMiddle); },
     Join({Transfer(kLevel0, kOff), Transfer(kLevel0, kOff), Transfer(kOff, kOff),
           Transfer(kOff, kOff)}),
     Nothing},
    {"KeysOnOutputButtonDoNothing", Nothing,
     [](W& w) {
       SetFocus(H(w, Control::Button1));
       Key(H(w, Control::Button1), VK_SPACE);
       Key(H(w, Control::Button1), VK_RETURN);
       // A click without a press, as the dialog keys give it.
       HWND button2 = H(w, Control::Button2);
       SendMessageA(GetParent(button2), WM_COMMAND,
                    MAKEWPARAM(Win32MainWindow::CommandId(Control::Button2), BN_CLICKED),
                    reinterpret_cast<LPARAM>(button2));
     },
     {},
     [](W& w) {
       EXPECT_FALSE(State.Out1On);
       EXPECT_FALSE(IsTicked(H(w, Control::CheckBox1)));
     }},
    {"PresetButtonFirstPress", Nothing, [](W& w) { Click(H(w, Control::Button5)); },
     Join({Frequency(111, "FA 00 00 00"), Transfer(kOff, kOff)}),
     [](W& w) {
       EXPECT_EQ(TextOf(H(w, Control::Edit1)), "250");
       EXPECT_EQ(TextOf(H(w, Control::Edit3)), "1000");
     }},
    {"PresetButtonChannel2", [](W& w) { Click(H(w, Control::Button5)); },
     [](W& w) { Click(H(w, Control::Button6)); },
     Join({Frequency(112, "FA 00 00 00"), Transfer(kOff, kOff)}),
     [](W& w) {
       EXPECT_EQ(TextOf(H(w, Control::Edit3)), "250");
       EXPECT_EQ(State.Preset1, 1);
       EXPECT_EQ(State.Preset2, 1);
     }},
    // An edit reports EN_CHANGE for a replacement by the same text, and for
    // a text set to what it holds; neither is a change, and nothing is sent.
    {"RetypingTheSameTextSendsNothing", Nothing,
     [](W& w) {
       HWND edit2 = H(w, Control::Edit2), edit1 = H(w, Control::Edit1);
       SendMessageA(edit2, EM_SETSEL, 0, -1);
       SendMessageA(edit2, WM_CHAR, '0', 0);  // "0" over "0"
       SendMessageA(edit1, EM_SETSEL, 0, -1);
       SendMessageA(edit1, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("1000"));  // as a paste
       SetWindowTextA(edit1, "1000");
     },
     {},
     [](W& w) {
       EXPECT_EQ(TextOf(H(w, Control::Edit2)), "0");
       EXPECT_EQ(TextOf(H(w, Control::Edit1)), "1000");
     }},
};

class Win32WindowTraffic : public Win32WindowFixture, public ::testing::WithParamInterface<Row> {};

TEST_P(Win32WindowTraffic, ExactDeviceCalls) {
  const Row& row = GetParam();
  row.arrange(*window);
  TakeCalls();
  row.act(*window);
  EXPECT_EQ(TakeCalls(), row.calls);
  row.check(*window);
  EXPECT_EQ(State.Out1On, IsTicked(Hwnd(Control::CheckBox1)));
  EXPECT_EQ(State.Out2On, IsTicked(Hwnd(Control::CheckBox2)));
}

INSTANTIATE_TEST_SUITE_P(OperatorActions, Win32WindowTraffic, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// ---- The native controls' own rules.

class Win32Controls : public Win32WindowFixture {};

TEST_F(Win32Controls, ScrollBarsClampToTheirRangeAndStepByOne) {
  for (Control id : {Control::ScrollBar1, Control::StartBar, Control::BinBar}) {
    HWND bar = Hwnd(id);
    const int maximum = LayoutOf(id).maximum;
    window->form().SetPosition(id, 0);
    Scroll(bar, SB_LINEUP);
    EXPECT_EQ(PositionOf(bar), 0);
    EXPECT_EQ(window->form().Position(id), 0);
    Scroll(bar, SB_PAGEDOWN);  // a click beside the thumb
    EXPECT_EQ(PositionOf(bar), 1);
    Scroll(bar, SB_BOTTOM);
    EXPECT_EQ(PositionOf(bar), maximum);
    Scroll(bar, SB_LINEDOWN);
    EXPECT_EQ(PositionOf(bar), maximum);
    EXPECT_EQ(window->form().Position(id), maximum);
  }
}

TEST_F(Win32Controls, RadioButtonsOfThePanelTakeTheTickFromEachOther) {
  Click(Hwnd(Control::RadioButton2));
  EXPECT_TRUE(window->form().Checked(Control::RadioButton2));
  EXPECT_FALSE(window->form().Checked(Control::RadioButton1));
  window->form().SetChecked(Control::RadioButton1, true);
  EXPECT_TRUE(IsTicked(Hwnd(Control::RadioButton1)));
  EXPECT_FALSE(IsTicked(Hwnd(Control::RadioButton2)));
}

TEST_F(Win32Controls, WindowClassCaptionMenuAndFixedClientArea) {
  char name[64] = "";
  GetClassNameA(window->Handle(), name, sizeof name);
  EXPECT_STREQ(name, "TAudioANC");
  EXPECT_EQ(TextOf(window->Handle()), "Kestrova Test Module 2.00");
  RECT client;
  GetClientRect(window->Handle(), &client);
  EXPECT_EQ(client.right, 565);
  EXPECT_EQ(client.bottom, 507);
  EXPECT_EQ(GetWindowLongA(window->Handle(), GWL_STYLE) & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0)
      << "not resizable";
  std::vector<std::string> bar;
  for (int i = 0; i < GetMenuItemCount(window->Menu()); ++i) {
    char caption[64] = "";
    GetMenuStringA(window->Menu(), i, caption, sizeof caption, MF_BYPOSITION);
    bar.push_back(caption);
  }
  EXPECT_EQ(bar, (std::vector<std::string>{"&Settings", "&Display", "&Results"}));
  char caption[64] = "";
  GetMenuStringA(window->Menu(), Win32MainWindow::CommandId(Control::Exit1), caption, sizeof caption,
                 MF_BYCOMMAND);
  EXPECT_STREQ(caption, "&Exit");
}

// ---- Start-up and close.

TEST(Win32StartUp, TrafficCaptionsAndControls) {
  ResetMeasurementState();
  FakeDevice device;
  RecordingPlatform platform;
  platform.currentDirectory = "C:\\lab\\bench";
  Win32MainWindow window;
  EXPECT_TRUE(device.calls.empty()) << "nothing is sent before the window is shown";
  window.Show();
  PumpMessages();

  const std::string path = "C:\\lab\\bench\\Sample020_CalibrationModule.OUT";
  EXPECT_EQ(device.calls, (Calls{"Initialize " + std::to_string(path.size()) + " " + path,
                                 "Put 00 00 00 00 00 00 00 00", "Tx 101 8", "Rx 101"}));
  EXPECT_EQ(platform.sleeps, (std::vector<int>{100}));
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(TextOf(window.Hwnd(Control::Edit1)), "1000");
  EXPECT_EQ(TextOf(window.Hwnd(Control::Edit2)), "0");
  EXPECT_TRUE(window.TimerRunning());
  char caption[64] = "";
  GetMenuStringA(window.Menu(), Win32MainWindow::CommandId(Control::StimulusSamplingRate1), caption,
                 sizeof caption, MF_BYCOMMAND);
  EXPECT_STREQ(caption, "Sampling Rate:    24000 Hz");
  HMENU display = GetSubMenu(window.Menu(), 1);
  GetMenuStringA(display, 0, caption, sizeof caption, MF_BYPOSITION);
  EXPECT_STREQ(caption, "&Distortion Calculation: Harmonic (THD)");
  ResetMeasurementState();
}

class Win32Close : public Win32WindowFixture {};

TEST_F(Win32Close, SilencesOutputsWaitsStopsTimerAndHides) {
  struct Case {
    bool tick1, tick2;
    Calls traffic;
  };
  const Case cases[] = {
      {false, false, {"Close"}},
      {true, false, Join({Transfer(kOff, kOff), {"Close"}})},
      {true, true, Join({Transfer(kOff, kLevel0), Transfer(kOff, kOff), {"Close"}})},
  };
  for (const Case& c : cases) {
    for (bool viaExit : {false, true}) {
      TearDown();
      SetUp();
      if (c.tick1) Click(Hwnd(Control::CheckBox1));
      if (c.tick2) Click(Hwnd(Control::CheckBox2));
      TakeCalls();
      platform.sleeps.clear();
      if (viaExit) {
        MenuCommand(*window, Control::Exit1);
      } else {
        SendMessageA(window->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);  // the close box
      }
      EXPECT_EQ(TakeCalls(), c.traffic) << c.tick1 << c.tick2 << " exit " << viaExit;
      EXPECT_EQ(platform.sleeps, (std::vector<int>{100}));
      EXPECT_FALSE(window->TimerRunning());
      EXPECT_TRUE(window->Closed());
      EXPECT_FALSE(IsWindowVisible(window->Handle()));
      EXPECT_FALSE(State.Out1On);
      EXPECT_FALSE(State.Out2On);
    }
  }
}

// ---- The client area: a recording drawn, presses, uncovering.

using plot_test::ColumnsWith;
using plot_test::ShowsText;

// The pixels the screen shows in the window's client area.
std::vector<Rgb> ScreenPixels(HWND hwnd) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = kClientWidth;
  info.bmiHeader.biHeight = -kClientHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(hwnd);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, kClientWidth, kClientHeight, screen, 0, 0, SRCCOPY);
  GdiFlush();
  std::vector<Rgb> pixels(static_cast<const Rgb*>(bits), static_cast<const Rgb*>(bits) + kClientWidth * kClientHeight);
  for (Rgb& p : pixels) p |= 0xff000000u;
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(hwnd, screen);
  return pixels;
}

// Pixels of the client area where no control lies and the screen differs
// from the canvas.
int PixelsDifferingFromTheCanvas(Win32MainWindow& w) {
  const std::vector<Rgb> screen = ScreenPixels(w.Handle());
  std::vector<bool> covered(screen.size(), false);
  for (HWND child = GetWindow(w.Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, w.Handle(), reinterpret_cast<POINT*>(&r), 2);
    for (int y = std::max(0L, r.top); y < std::min<LONG>(kClientHeight, r.bottom); ++y)
      for (int x = std::max(0L, r.left); x < std::min<LONG>(kClientWidth, r.right); ++x)
        covered[static_cast<size_t>(y) * kClientWidth + x] = true;
  }
  const Canvas& canvas = w.canvas();
  int differing = 0;
  for (int y = 0; y < kClientHeight; ++y) {
    for (int x = 0; x < kClientWidth; ++x) {
      const size_t i = static_cast<size_t>(y) * kClientWidth + x;
      differing += !covered[i] && screen[i] != canvas.Pixel(x, y);
    }
  }
  return differing;
}

// The program on the simulated module, found beside the test program.
class Win32ModuleRecording : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(module.Bound()) << module.Reason();
    platform.currentDirectory = SystemCurrentDirectory();
    window = ShowFreshWin32Window();
  }
  void TearDown() override {
    window.reset();
    ResetMeasurementState();
  }

  // Channel 1 latched at 1000 Hz, 90 dB, then "Record" clicked.
  SpectrumAnalysis RecordTone(Control microphone) {
    Empty(window->Hwnd(Control::Edit1));
    Type(window->Hwnd(Control::Edit1), "1000");
    Empty(window->Hwnd(Control::Edit2));
    Type(window->Hwnd(Control::Edit2), "90");
    if (!State.Out1On) Click(window->Hwnd(Control::CheckBox1));
    Click(window->Hwnd(microphone));
    Click(window->Hwnd(Control::Button3));
    SpectrumAnalysis analysis;
    AnalyzeSpectrum("1000", analysis);
    return analysis;
  }

  SimulatedModuleBinding module;
  RecordingPlatform platform;
  std::unique_ptr<Win32MainWindow> window;
};

TEST_F(Win32ModuleRecording, ToneIsDrawnAndCopiedToTheScreen) {
  SpectrumAnalysis mic1 = RecordTone(Control::RadioButton1);
  ASSERT_TRUE(platform.messages.empty());
  EXPECT_EQ(mic1.peakBin, 341);
  EXPECT_NEAR(mic1.peakLevel, 90.0, 1.0);
  const Canvas& canvas = window->canvas();
  EXPECT_TRUE(ShowsText(canvas, 15, 25, mic1.peakLine.View()));
  ASSERT_TRUE(mic1.hasDistortionLine);
  EXPECT_TRUE(ShowsText(canvas, 15, 5, mic1.distortionLine.View()));
  // The tick of each harmonic (bins 682, 1023, ..., 4092 at x 15 + round(bin / 10)).
  EXPECT_EQ(ColumnsWith(canvas, 41, kWhite),
            (std::vector<int>{83, 117, 151, 185, 220, 254, 288, 322, 356, 390, 424}));
  EXPECT_EQ(PixelsDifferingFromTheCanvas(*window), 0) << "the screen shows the canvas";

  // Microphone 2 is 6 dB less sensitive.
  SpectrumAnalysis mic2 = RecordTone(Control::RadioButton2);
  EXPECT_EQ(mic2.peakBin, 341);
  EXPECT_NEAR(mic1.peakLevel - mic2.peakLevel, 6.0, 1.0);
  EXPECT_TRUE(ShowsText(canvas, 15, 25, mic2.peakLine.View()));
  EXPECT_EQ(PixelsDifferingFromTheCanvas(*window), 0);
}

TEST_F(Win32ModuleRecording, EveryUncoverRunsFormPaintWithoutTheDevice) {
  RecordTone(Control::RadioButton1);
  const Canvas recorded = window->canvas();
  FakeDevice spy;  // any call from here on is recorded instead of sent
  const std::function<void()> uncovers[] = {
      [&] {
        InvalidateRect(window->Handle(), nullptr, FALSE);
        UpdateWindow(window->Handle());
      },
      [&] {
        ShowWindow(window->Handle(), SW_HIDE);
        ShowWindow(window->Handle(), SW_SHOW);
        UpdateWindow(window->Handle());
        PumpMessages();
      },
  };
  for (const auto& uncover : uncovers) {
    // A mark in the plot that FormPaint does not draw: it survives a copy of
    // the canvas, and is gone after the window was drawn anew.
    window->canvas().SetBrushColor(MakeRgb(1, 2, 3));
    window->canvas().FillRect(100, 100, 110, 110);
    window->form().FlushCanvas();
    EXPECT_EQ(window->canvas().Pixel(105, 105), MakeRgb(1, 2, 3)) << "a flush only copies";
    uncover();
    EXPECT_TRUE(window->canvas() == recorded);
    EXPECT_EQ(PixelsDifferingFromTheCanvas(*window), 0);
  }
  EXPECT_TRUE(spy.calls.empty());
}

// ---- Presses that reach the client area, and those that labels keep. Real
// input, so that the system decides which window a press goes to.

class Win32Presses : public Win32WindowFixture {
 protected:
  // A press and release of the left button at a point of the client area.
  void ClickAt(int x, int y) {
    POINT p = {x, y};
    ClientToScreen(window->Handle(), &p);
    SetForegroundWindow(window->Handle());
    SetCursorPos(p.x, p.y);
    PumpMessages();
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, input, sizeof(INPUT));
    // The input travels through the system's queue: pump until it arrived.
    for (int i = 0; i < 200 && GetQueueStatus(QS_INPUT | QS_POSTMESSAGE) != 0; ++i) PumpMessages();
    PumpMessages();
  }
};

TEST_F(Win32Presses, ALabelKeepsItsPressAndTheClientAreaGetsTheRest) {
  // The zoom controls show once the spectrum is drawn; "Meas.Bin:" lies at
  // (224, 168), its top rows inside the spectrum's mouse area.
  ASSERT_TRUE(IsShown(Hwnd(Control::Label13)));
  RECT label;
  GetWindowRect(Hwnd(Control::Label13), &label);
  MapWindowPoints(nullptr, window->Handle(), reinterpret_cast<POINT*>(&label), 2);
  const int y = label.top + 1;
  ASSERT_LT(y, 170);
  ClickAt(label.left + 20, y);
  EXPECT_EQ(window->form().Position(Control::BinBar), 0) << "the press stayed on the label";
  // The same column just above the label is the client area: the press
  // places the measuring bin there.
  ClickAt(label.left + 20, label.top - 10);
  EXPECT_EQ(window->form().Position(Control::BinBar), (label.left + 20 - 15) * 10);
}

TEST_F(Win32Controls, TimerTickRecordsOnlyWithRecordContinuouslyTicked) {
  device.rxResult = [](int function) { return function == 201 || function == 202 ? 32000 : 0; };
  TakeCalls();
  SendMessageA(window->Handle(), WM_TIMER, 1, 0);
  EXPECT_TRUE(TakeCalls().empty()) << "Record Continuously is clear";
  Click(Hwnd(Control::RecordCont));
  SendMessageA(window->Handle(), WM_TIMER, 1, 0);
  EXPECT_EQ(TakeCalls(), (Calls{"Tx 201 0", "Rx 201", "Get 8000"}));
}

}  // namespace
