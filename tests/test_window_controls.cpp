// The window's behaviour as an operator meets it (one of the files of the
// window behaviour tables, run on every front end): the scroll bars,
// "Output" held, "DLL Version", the radio buttons, the caption, the timer,
// "Record" and the microphone, menus and their captions, and the result
// panel placed, listed and closed and the keys typed after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dsp/Analysis.h"
#include "plan/ResultsLog.h"
#include "plan/TestPlan.h"
#include "tests/OperatorDriver.h"
#include "tests/CanvasQueries.h"
#include "testing/FileText.h"
#include "testing/ScratchDirectory.h"
#include "tests/ModuleWindowTest.h"
#include "tests/TrafficText.h"

namespace {

using namespace traffic;
using D = OperatorDriver;
using C = Control;

// ---- The controls' own rules.

class Controls : public OperatorFixture {};

TEST_F(Controls, ScrollBarsClampToTheirRangeAndStepByOne) {
  for (Control bar : {C::ScrollBar1, C::ScrollBar2, C::StartBar, C::BinBar}) {
    SCOPED_TRACE(LayoutOf(bar).name);
    const int maximum = LayoutOf(bar).maximum;
    driver->Form().SetPosition(bar, 0);
    driver->Scroll(bar, ScrollStep::LineUp);
    EXPECT_EQ(driver->Position(bar), 0);
    EXPECT_EQ(driver->Form().Position(bar), 0);
    driver->Scroll(bar, ScrollStep::PageDown);  // a page is one step
    EXPECT_EQ(driver->Position(bar), 1);
    driver->Scroll(bar, ScrollStep::LineDown);
    EXPECT_EQ(driver->Position(bar), 2);
    driver->Scroll(bar, ScrollStep::Bottom);
    EXPECT_EQ(driver->Position(bar), maximum);
    driver->Scroll(bar, ScrollStep::LineDown);
    EXPECT_EQ(driver->Position(bar), maximum);
    EXPECT_EQ(driver->Form().Position(bar), maximum);
  }
}

// Keys on a focused scroll bar: Right and End towards the higher position,
// Left and Home back, on the horizontal bars and the vertical ones alike.
TEST_F(Controls, ArrowKeysOnAFocusedBarMoveItTheirWay) {
  constexpr int kTop = -1;  // the bar's maximum
  struct Row {
    Control bar;
    Key key;
    int from, to;
  };
  const Row rows[] = {
      {C::StartBar, Key::Right, 5, 6}, {C::StartBar, Key::Left, 5, 4},  {C::StartBar, Key::End, 5, kTop},
      {C::StartBar, Key::Home, 5, 0},  {C::BinBar, Key::Right, 5, 6},   {C::BinBar, Key::Left, 5, 4},
      {C::BinBar, Key::End, 5, kTop},  {C::BinBar, Key::Home, 5, 0},    {C::ScrollBar1, Key::Right, 5, 6},
      {C::ScrollBar1, Key::Left, 5, 4}, {C::ScrollBar2, Key::Right, 5, 6}, {C::ScrollBar2, Key::Left, 5, 4},
  };
  const char* const kKeyNames[] = {"Left", "Right", "Home", "End"};
  for (const Row& row : rows) {
    const int name = row.key == Key::Left ? 0 : row.key == Key::Right ? 1 : row.key == Key::Home ? 2 : 3;
    SCOPED_TRACE(std::string(LayoutOf(row.bar).name) + " " + kKeyNames[name]);
    driver->Form().SetPosition(row.bar, row.from);
    driver->Focus(row.bar);
    driver->Press(row.key);
    EXPECT_EQ(driver->Position(row.bar), row.to == kTop ? LayoutOf(row.bar).maximum : row.to);
    EXPECT_EQ(driver->Form().Position(row.bar), driver->Position(row.bar));
  }
  // Tab from "DLL Version" reaches the time zoom's bar: the keys the operator uses.
  driver->Form().SetPosition(C::StartBar, 0);
  driver->Focus(C::Button12);
  driver->Press(Key::Tab);
  ASSERT_EQ(driver->Focused(), C::StartBar);
  for (Key key : {Key::Right, Key::Right, Key::Right, Key::Left}) driver->Press(key);
  EXPECT_EQ(driver->Position(C::StartBar), 2);
}

// "Output" holds the output, with its latch box ticked, for as long as any
// mouse button is down on it.
TEST_F(Controls, OutputHeldWhileAnyMouseButtonIsDown) {
  for (Mouse button : {Mouse::Left, Mouse::Right, Mouse::Middle}) {
    SCOPED_TRACE(static_cast<int>(button));
    driver->PressButton(C::Button1, button);
    EXPECT_TRUE(State.Out1On);
    EXPECT_TRUE(driver->Checked(C::CheckBox1));
    driver->ReleaseButton(C::Button1, button);
    EXPECT_FALSE(State.Out1On);
    EXPECT_FALSE(driver->Checked(C::CheckBox1));
  }
}

// "DLL Version" shows the library's version text, at most 255 bytes of it.
TEST_F(Controls, DllVersionShowsTheLibrarysText) {
  const std::string exactly255(255, 'v');
  const std::string longer(300, 'w');
  struct Row {
    const char* pointer;
    std::string shown;
  };
  const Row rows[] = {
      {nullptr, ""},
      {"Simulated Module 1.0", "Simulated Module 1.0"},
      {exactly255.c_str(), exactly255},
      {longer.c_str(), longer.substr(0, 255)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.shown.size());
    device.version = row.pointer;
    platform.messages.clear();
    TakeCalls();
    driver->Click(C::Button12);
    EXPECT_EQ(TakeCalls(), (Calls{"DLLVer"}));
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0], row.shown);
  }
}

TEST_F(Controls, RadioButtonsOfThePanelTakeTheTickFromEachOther) {
  driver->Click(C::RadioButton2);
  EXPECT_TRUE(driver->Form().Checked(C::RadioButton2));
  EXPECT_FALSE(driver->Form().Checked(C::RadioButton1));
  EXPECT_FALSE(driver->Checked(C::RadioButton1));
  driver->Form().SetChecked(C::RadioButton1, true);
  EXPECT_TRUE(driver->Checked(C::RadioButton1));
  EXPECT_FALSE(driver->Checked(C::RadioButton2));
}

TEST_F(Controls, CaptionFixedClientAreaAndMenuBar) {
  EXPECT_EQ(driver->Caption(), "Kestrova Test Module 2.00");
  EXPECT_EQ(driver->ClientWidth(), 565);
  EXPECT_EQ(driver->ClientHeight(), 507);
  EXPECT_FALSE(driver->Resizable());
  EXPECT_EQ(driver->MenuBarCaptions(), (std::vector<std::string>{"&Settings", "&Display", "&Results"}));
}

const Calls kRecordMic1 = {"Tx 201 0", "Rx 201", "Get 8000"};

TEST_F(Controls, TimerTickRecordsOnlyWithRecordContinuouslyTicked) {
  device.rxResult = [](int function) { return function == 201 || function == 202 ? 32000 : 0; };
  EXPECT_TRUE(driver->TimerRunning());
  TakeCalls();
  driver->TimerTick();
  EXPECT_TRUE(TakeCalls().empty()) << "Record Continuously is clear";
  driver->Click(C::RecordCont);
  driver->TimerTick();
  EXPECT_EQ(TakeCalls(), kRecordMic1);
  EXPECT_EQ(driver->PixelsDifferingFromTheCanvas(), 0) << "the recording is shown";
  driver->Click(C::RecordCont);
  // The system's own ticks may come while the click is delivered (Windows
  // delivers them with the click's messages): the box is clear only after it.
  TakeCalls();
  driver->TimerTick();
  EXPECT_TRUE(TakeCalls().empty()) << "Record Continuously cleared again";
}

// A tick while the recording's error message is open starts no recording;
// the next tick after it records again.
TEST_F(Controls, TicksDuringTheErrorMessageStartNoRecording) {
  driver->Click(C::RecordCont);
  device.rxResult = [](int) { return 2; };
  // The message box's nested loop delivers ticks; each would click "Record".
  platform.duringMessage = [&] {
    driver->TimerTick();
    driver->TimerTick();
  };
  TakeCalls();
  driver->TimerTick();
  EXPECT_EQ(TakeCalls(), (Calls{"Tx 201 0", "Rx 201"}));
  EXPECT_EQ(platform.messages, std::vector<std::string>{"Error Reading Data..."});
  platform.duringMessage = nullptr;
  driver->TimerTick();
  EXPECT_EQ(TakeCalls(), (Calls{"Tx 201 0", "Rx 201"})) << "the next tick records again";
}

// "Record" records from the microphone whose radio button is chosen, after
// the settling wait.
TEST_F(Controls, RecordButtonAndMicrophoneChoice) {
  device.rxResult = [](int function) { return function == 201 || function == 202 ? 32000 : 0; };
  TakeCalls();
  driver->Click(C::Button3);
  EXPECT_EQ(TakeCalls(), kRecordMic1);
  ASSERT_FALSE(platform.sleeps.empty());
  EXPECT_EQ(platform.sleeps.back(), 50);
  driver->Click(C::RadioButton2);
  ASSERT_TRUE(driver->Checked(C::RadioButton2));
  driver->Click(C::Button3);
  EXPECT_EQ(TakeCalls(), (Calls{"Tx 202 0", "Rx 202", "Get 8000"}));
}

// ---- Menus and mnemonics.

class Menus : public OperatorFixture {};

TEST_F(Menus, CommandsRunTheirHandlersAndRewriteCaptions) {
  struct Row {
    Control item;
    std::function<void()> arrange;
    std::function<void(D&)> check;
    bool sendsNothing;
  };
  const Row rows[] = {
      {C::All1, [] {},
       [](D& d) {
         EXPECT_EQ(State.DistortionMode, 1);
         EXPECT_EQ(d.Text(C::DistortionCalculation1), "&Distortion Calculation: Total (TDC)");
       },
       true},
      // Either mode command brings the sensitivity caption up to date.
      {C::Harmonic1, [] { State.Sensitivity = 2000.0; },
       [](D& d) {
         EXPECT_EQ(State.DistortionMode, 0);
         EXPECT_EQ(d.Text(C::DistortionCalculation1), "&Distortion Calculation: Harmonic (THD)");
         EXPECT_EQ(d.Text(C::Microphone1), "&Microphone Sensitivity: 2000.0000 V/Pa");
         EXPECT_EQ(d.Text(C::StimulusSamplingRate1), "Sampling Rate:    24000 Hz");
       },
       true},
      {C::Harmonic1, [] {},
       [](D& d) { EXPECT_EQ(d.Text(C::DistortionCalculation1), "&Distortion Calculation: Harmonic (THD)"); }, true},
      {C::ShowTable1, [] {},
       [](D& d) {
         EXPECT_TRUE(d.Shown(C::Panel3));
         EXPECT_EQ(d.Form().Of(C::Panel3).left, 20);
       },
       true},
      {C::ShowLastSpectra1, [] {}, [](D& d) { EXPECT_TRUE(d.Shown(C::Panel3)); }, true},
      {C::Exit1, [] {}, [](D& d) { EXPECT_FALSE(d.WindowShown()); }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(LayoutOf(row.item).name);
    row.arrange();
    TakeCalls();
    driver->ChooseMenu(row.item);
    row.check(*driver);
    if (row.sendsNothing) {
      EXPECT_TRUE(TakeCalls().empty());
    }
  }
}

TEST_F(Menus, EveryMenuCaptionAsTheLayoutHasIt) {
  // Captions the program rewrites at start-up are left out.
  for (Control item : MenuOrder()) {
    if (item == C::StimulusSamplingRate1 || item == C::Microphone1 || item == C::DistortionCalculation1) continue;
    const char* caption = LayoutOf(item).caption;
    if (std::string_view(caption) == "-") continue;
    EXPECT_EQ(driver->Text(item), caption) << LayoutOf(item).name;
  }
}

// ---- The result panel: shown, closed with "OK", and the keys typed next.

class ResultPanel : public OperatorFixture {};

TEST_F(ResultPanel, OkMovesTheFocusOnAndKeysStillWork) {
  struct Row {
    const char* name;
    std::function<void(D&)> close;
  };
  const Row rows[] = {
      {"OK clicked", [](D& d) { d.Click(C::Button7); }},
      {"OK pressed with Space", [](D& d) {
         d.Focus(C::Button7);
         d.Press(Key::Space);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    driver->ChooseMenu(C::ShowTable1);
    ASSERT_TRUE(driver->Shown(C::Panel3));
    row.close(*driver);
    EXPECT_FALSE(driver->Shown(C::Panel3));
    // The focus is on a control the operator can reach: the stop after the
    // result panel's, round to the first.
    ASSERT_EQ(driver->Focused(), C::Edit1);
    TakeCalls();
    // Keys typed now reach it, and the window still answers.
    driver->Press(Key::SelectAll);
    driver->Type("2000");
    EXPECT_EQ(driver->Text(C::Edit1), "2000");
    EXPECT_EQ(TakeCalls(), Join({Frequency(111, "D0 07 00 00"), Transfer(kOff, kOff)}));
    driver->CloseBox();
    EXPECT_FALSE(driver->WindowShown());
  }
}

// The FFT table's command places the panel over the plots and lists every
// bin; the sweep's command refills it in place; "OK" hides it where it is,
// and the plots show again. None of it talks to the device.
TEST_F(ResultPanel, PlacedOverThePlotsListedRefilledAndClosedWithOk) {
  EXPECT_FALSE(driver->Shown(C::Panel3));
  EXPECT_EQ(driver->PlaceOf(C::Panel3).left, 560);
  TakeCalls();
  driver->ChooseMenu(C::ShowTable1);
  EXPECT_TRUE(driver->Shown(C::Panel3));
  EXPECT_EQ(driver->PlaceOf(C::Panel3), (Place{20, 8, 473, 377}));
  std::vector<std::string> lines = driver->ListItems(C::ListBox1);
  ASSERT_EQ(lines.size(), 4096u);
  EXPECT_EQ(lines[0], "   0.00 Hz     0.00dB SPL");
  driver->ChooseMenu(C::ShowLastSpectra1);
  lines = driver->ListItems(C::ListBox1);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Results From Multifrquency Sweep: ");
  EXPECT_EQ(lines[1], "Click        0.00 dB SPL   Dif:     0 dB");
  driver->Click(C::Button7);
  EXPECT_FALSE(driver->Shown(C::Panel3));
  EXPECT_EQ(driver->PlaceOf(C::Panel3).left, 20) << "OK leaves the panel where it was";
  EXPECT_EQ(driver->PixelsDifferingFromTheCanvas(), 0) << "hiding the panel repaints";
  EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(ResultPanel, AFocusedZoomButtonHiddenHandsTheFocusOn) {
  driver->Focus(C::Button9);
  driver->Form().SetVisible(C::Button9, false);
  EXPECT_EQ(driver->Focused(), C::Button10);
  EXPECT_FALSE(driver->Shown(C::Button9));
}

}  // namespace
