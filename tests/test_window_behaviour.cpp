// The window's behaviour as an operator meets it, written once and run on
// every front end that is built and on the toolkit-free window (the driver
// of OpenWindow is the program's: Qt, Windows or headless): the channel
// controls' device traffic, the frequency text rule, the preset buttons, the
// "Output" buttons with every mouse button, the scroll bars, presses that
// labels and panels keep, "Record" and the microphone, "DLL Version", menus
// and their captions, the result panel placed, listed and closed and the
// keys typed after it, zoom and cursor, a whole Tab walk against the layout's
// table, exposes and repaints, the timer, start-up and closing, plan runs, a
// recording of the simulated module, and the window's icon.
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
#include "core/MeasurementState.h"
#include "plan/PlanResults.h"
#include "plan/ResultsLog.h"
#include "plan/TestPlan.h"
#include "tests/OperatorDriver.h"
#include "tests/CanvasQueries.h"
#include "testing/FileText.h"
#include "testing/ScratchDirectory.h"
#include "tests/SimulatedModuleBinding.h"
#include "tests/TrafficText.h"

namespace {

using namespace traffic;
using D = OperatorDriver;
using C = Control;

// ---- The channel controls' traffic: each row an operator action on the
// real controls from a stated start, and the exact device calls it causes.

struct TrafficRow {
  const char* name;
  std::function<void(D&)> arrange;
  std::function<void(D&)> act;
  Calls calls;
  std::function<void(D&)> check;
};

void Nothing(D&) {}

// GoogleTest names a failing row by its name.
void PrintTo(const TrafficRow& row, std::ostream* out) { *out << row.name; }

const TrafficRow kTrafficRows[] = {
    {"TickBox", Nothing, [](D& d) { d.Click(C::CheckBox1); }, Transfer(kLevel0, kOff),
     [](D& d) {
       EXPECT_TRUE(State.Out1On);
       EXPECT_FALSE(d.Shown(C::SpeedButton1));
       EXPECT_TRUE(d.Shown(C::SpeedButton3));
     }},
    {"SpaceOnFocusedBox", Nothing,
     [](D& d) {
       d.Focus(C::CheckBox2);
       d.Press(Key::Space);
     },
     Transfer(kOff, kLevel0), [](D&) { EXPECT_TRUE(State.Out2On); }},
    {"TypeFrequencyIntoEmptiedEdit", [](D& d) { Empty(d, C::Edit1); }, [](D& d) { TypeInto(d, C::Edit1, "1500"); },
     Join({Frequency(111, "DC 05 00 00"), Transfer(kOff, kOff)}),
     [](D& d) {
       EXPECT_EQ(d.Text(C::Edit1), "1500");
       EXPECT_EQ(State.Freq1, 1500.0);
     }},
    {"TypeFrequencyChannel2", [](D& d) { Empty(d, C::Edit3); }, [](D& d) { TypeInto(d, C::Edit3, "1500"); },
     Join({Frequency(112, "DC 05 00 00"), Transfer(kOff, kOff)}),
     [](D&) {
       EXPECT_EQ(State.Freq2, 1500.0);
       EXPECT_EQ(State.Freq1, 1000.0);
     }},
    // Ctrl+A selects the whole text: what is typed next replaces it.
    {"SelectAllThenTypeReplacesTheFrequency", Nothing,
     [](D& d) {
       d.Focus(C::Edit1);
       d.Press(Key::SelectAll);
       d.Type("1015");
     },
     // "1" and "10" are refused (below 250), "101" too, "1015" is sent.
     Join({Frequency(111, "F7 03 00 00"), Transfer(kOff, kOff)}),
     [](D& d) { EXPECT_EQ(d.Text(C::Edit1), "1015"); }},
    {"TypeRefusedFrequencies", Nothing,
     [](D& d) {
       TypeInto(d, C::Edit1, " ");  // "1000 ": trailing space
       Empty(d, C::Edit1);
       TypeInto(d, C::Edit1, "249.9");  // below 250 all the way
       Empty(d, C::Edit1);
       TypeInto(d, C::Edit1, "250,0");  // accepted at "250", refused after the comma
     },
     Join({Frequency(111, "FA 00 00 00"), Transfer(kOff, kOff)}),
     [](D& d) { EXPECT_EQ(d.Text(C::Edit1), "250,0"); }},
    {"TypeIntensityIntoEmptiedEdit",
     [](D& d) {
       d.Click(C::CheckBox1);
       Empty(d, C::Edit2);
     },
     [](D& d) { TypeInto(d, C::Edit2, "85"); }, Join({Transfer(kLevel8, kOff), Transfer(kLevel85, kOff)}),
     [](D& d) {
       EXPECT_EQ(State.Level1, 85);
       EXPECT_EQ(d.Position(C::ScrollBar1), 15);
     }},
    {"TypeIntensityOutOfRangeStaysAsTyped", [](D& d) { Empty(d, C::Edit2); },
     [](D& d) { TypeInto(d, C::Edit2, "-20"); },
     // "-" reads 0 (the bar is already at the bottom), then "-2", "-20"
     Join({Transfer(kOff, kOff), Transfer(kOff, kOff), Transfer(kOff, kOff)}),
     [](D& d) {
       EXPECT_EQ(State.Level1, -20);
       EXPECT_EQ(d.Position(C::ScrollBar1), 100);
       EXPECT_EQ(d.Text(C::Edit2), "-20");
     }},
    {"ThreeArrowClicksFromPosition10",
     [](D& d) {
       d.Click(C::CheckBox1);
       d.Form().SetPosition(C::ScrollBar1, 10);
     },
     [](D& d) {
       for (int i = 0; i < 3; ++i) d.Scroll(C::ScrollBar1, ScrollStep::LineDown);
     },
     Join({Transfer(kLevel89, kOff), Transfer(kLevel88, kOff), Transfer(kLevel87, kOff)}),
     [](D& d) {
       EXPECT_EQ(d.Text(C::Edit2), "87");
       EXPECT_EQ(d.Position(C::ScrollBar1), 13);
     }},
    {"BarMoveToTheTextAlreadyInTheEdit", Nothing, [](D& d) { d.Scroll(C::ScrollBar1, ScrollStep::Bottom); }, {},
     [](D& d) {
       EXPECT_EQ(d.Position(C::ScrollBar1), 100);
       EXPECT_EQ(d.Text(C::Edit2), "0");
       EXPECT_EQ(State.Level1, 0);
     }},
    {"FirstArrowClickAfterStartUp", [](D& d) { d.Click(C::CheckBox1); },
     [](D& d) { d.Scroll(C::ScrollBar1, ScrollStep::LineDown); }, Transfer(kFull, kOff),
     [](D& d) {
       EXPECT_EQ(State.Level1, 99);
       EXPECT_EQ(d.Text(C::Edit2), "99");
     }},
    // The scroll bars are stops of the tab order: Tab from channel 2's
    // intensity edit reaches channel 1's bar, and Down lowers the level.
    {"TabToTheBarThenDown", [](D& d) { d.Click(C::CheckBox1); },
     [](D& d) {
       d.Focus(C::Edit4);
       d.Press(Key::Tab);
       d.Press(Key::Down);
     },
     Transfer(kFull, kOff),
     [](D& d) {
       EXPECT_EQ(d.Focused(), C::ScrollBar1);
       EXPECT_EQ(d.Position(C::ScrollBar1), 1);
       EXPECT_EQ(d.Text(C::Edit2), "99");
     }},
    {"PresetButtonFirstPress", Nothing, [](D& d) { d.Click(C::Button5); },
     Join({Frequency(111, "FA 00 00 00"), Transfer(kOff, kOff)}),
     [](D& d) {
       EXPECT_EQ(d.Text(C::Edit1), "250");
       EXPECT_EQ(d.Text(C::Edit3), "1000");
     }},
    {"PresetButtonChannel2", [](D& d) { d.Click(C::Button5); }, [](D& d) { d.Click(C::Button6); },
     Join({Frequency(112, "FA 00 00 00"), Transfer(kOff, kOff)}),
     [](D& d) {
       EXPECT_EQ(d.Text(C::Edit3), "250");
       EXPECT_EQ(State.Preset1, 1);
       EXPECT_EQ(State.Preset2, 1);
     }},
    // Both toolkits report a replacement of the selection by the same text
    // as a change; it is none, and nothing may be sent.
    {"RetypingTheSameTextSendsNothing", Nothing,
     [](D& d) {
       d.Focus(C::Edit2);
       d.Press(Key::SelectAll);
       d.Type("0");  // "0" over "0"
       d.SetClipboard("1000");
       d.Focus(C::Edit1);
       d.Press(Key::SelectAll);
       d.Press(Key::Paste);  // "1000" over "1000"
     },
     {},
     [](D& d) {
       EXPECT_EQ(d.Text(C::Edit2), "0");
       EXPECT_EQ(d.Text(C::Edit1), "1000");
     }},
    {"ClearTheTickedBox", [](D& d) { d.Click(C::CheckBox1); }, [](D& d) { d.Click(C::CheckBox1); },
     Transfer(kOff, kOff), [](D& d) { EXPECT_TRUE(d.Shown(C::SpeedButton1)); }},
    {"EmptyingTheIntensityEditReadsLevel0", [](D& d) { PasteOver(d, C::Edit2, "50"); },
     [](D& d) { Empty(d, C::Edit2); }, Transfer(kOff, kOff),
     [](D& d) {
       EXPECT_EQ(State.Level1, 0);
       EXPECT_EQ(d.Position(C::ScrollBar1), 100);
     }},
    {"Intensity150StaysAsPastedBarAtTheTop", [](D& d) { d.Click(C::CheckBox1); },
     [](D& d) { PasteOver(d, C::Edit2, "150"); }, Transfer(kFull, kOff),
     [](D& d) {
       EXPECT_EQ(State.Level1, 150);
       EXPECT_EQ(d.Position(C::ScrollBar1), 0);
       EXPECT_EQ(d.Text(C::Edit2), "150");
     }},
    {"IntensityMinus20StaysAsPastedBarAtTheBottom", [](D& d) { d.Click(C::CheckBox1); },
     [](D& d) { PasteOver(d, C::Edit2, "-20"); }, Transfer(kLevelMinus20, kOff),
     [](D& d) {
       EXPECT_EQ(State.Level1, -20);
       EXPECT_EQ(d.Position(C::ScrollBar1), 100);
       EXPECT_EQ(d.Text(C::Edit2), "-20");
     }},
    {"Intensity70000KeepsItsLow16Bits", Nothing, [](D& d) { PasteOver(d, C::Edit2, "70000"); },
     Transfer(kOff, kOff), [](D&) { EXPECT_EQ(State.Level1, 4464); }},
    {"Channel2TickBoxThenTypeIntensity",
     [](D& d) {
       d.Click(C::CheckBox2);
       Empty(d, C::Edit4);
     },
     [](D& d) { TypeInto(d, C::Edit4, "85"); }, Join({Transfer(kOff, kLevel8), Transfer(kOff, kLevel85)}),
     [](D& d) {
       EXPECT_EQ(State.Level2, 85);
       EXPECT_EQ(State.Level1, 0);
       EXPECT_EQ(d.Position(C::ScrollBar2), 15);
       EXPECT_EQ(d.Position(C::ScrollBar1), 0);
     }},
    {"BothChannelsOnOneTransferCarriesBoth",
     [](D& d) {
       d.Click(C::CheckBox1);
       PasteOver(d, C::Edit2, "70");
     },
     [](D& d) { d.Click(C::CheckBox2); }, Transfer("CD CC CC 3D", kLevel0), Nothing},
    // While the program updates the controls itself (Updating raised), what
    // changes them runs no handler.
    {"RaisedUpdatingEditsAndBarsDoNothing", [](D&) { State.Updating = true; },
     [](D& d) {
       PasteOver(d, C::Edit2, "50");
       PasteOver(d, C::Edit1, "2000");
       d.DragThumb(C::ScrollBar1, {30});
     },
     {},
     [](D& d) {
       State.Updating = false;
       EXPECT_EQ(State.Level1, 0);
       EXPECT_EQ(State.Freq1, 1000.0);
       EXPECT_EQ(d.Text(C::Edit2), "50");
     }},
};

// ---- "Output": a press and a release of any mouse button, never a key.

const Calls kPressAndReleaseClear1 =
    Join({Transfer(kLevel0, kOff), Transfer(kLevel0, kOff), Transfer(kOff, kOff), Transfer(kOff, kOff)});
const Calls kPressAndReleaseClear2 =
    Join({Transfer(kOff, kLevel0), Transfer(kOff, kLevel0), Transfer(kOff, kOff), Transfer(kOff, kOff)});

const TrafficRow kOutputRows[] = {
    {"PressAndReleaseBoxClear", Nothing, [](D& d) { PressAndRelease(d, C::Button1, Mouse::Left); },
     kPressAndReleaseClear1,
     [](D& d) {
       EXPECT_FALSE(d.Checked(C::CheckBox1));
       EXPECT_TRUE(d.Shown(C::SpeedButton1));
       EXPECT_FALSE(d.Shown(C::SpeedButton3));
     }},
    {"PressAndReleaseBoxTicked", [](D& d) { d.Click(C::CheckBox1); },
     [](D& d) { PressAndRelease(d, C::Button1, Mouse::Left); },
     Join({Transfer(kLevel0, kOff), Transfer(kOff, kOff), Transfer(kOff, kOff)}),
     [](D& d) { EXPECT_FALSE(d.Checked(C::CheckBox1)) << "the latch is gone"; }},
    {"PressHeldShowsOutputOn", Nothing, [](D& d) { d.PressButton(C::Button1, Mouse::Left); },
     Join({Transfer(kLevel0, kOff), Transfer(kLevel0, kOff)}),
     [](D& d) {
       EXPECT_TRUE(d.Checked(C::CheckBox1));
       EXPECT_FALSE(d.Shown(C::SpeedButton1));
       EXPECT_TRUE(d.Shown(C::SpeedButton3));
       d.ReleaseButton(C::Button1, Mouse::Left);
     }},
    {"PressWithTheBoxTicked", [](D& d) { d.Click(C::CheckBox1); },
     [](D& d) { d.PressButton(C::Button1, Mouse::Left); }, Transfer(kLevel0, kOff),
     [](D& d) { d.ReleaseButton(C::Button1, Mouse::Left); }},
    {"ReleaseAfterThePress", [](D& d) { d.PressButton(C::Button1, Mouse::Left); },
     [](D& d) { d.ReleaseButton(C::Button1, Mouse::Left); }, Join({Transfer(kOff, kOff), Transfer(kOff, kOff)}),
     [](D& d) {
       EXPECT_FALSE(d.Checked(C::CheckBox1));
       EXPECT_TRUE(d.Shown(C::SpeedButton1));
       EXPECT_FALSE(d.Shown(C::SpeedButton3));
     }},
    // A release whose press went elsewhere (another window had the mouse)
    // still ends the output.
    {"ReleaseWithoutAPress", Nothing, [](D& d) { d.ReleaseButton(C::Button1, Mouse::Left); },
     Transfer(kOff, kOff), Nothing},
    {"PressAndReleaseOutput2BoxClear", Nothing, [](D& d) { PressAndRelease(d, C::Button2, Mouse::Left); },
     kPressAndReleaseClear2,
     [](D& d) {
       EXPECT_FALSE(d.Checked(C::CheckBox2));
       EXPECT_FALSE(d.Checked(C::CheckBox1));
     }},
    {"RightButton", Nothing, [](D& d) { PressAndRelease(d, C::Button2, Mouse::Right); }, kPressAndReleaseClear2,
     Nothing},
    {"MiddleButton", Nothing, [](D& d) { PressAndRelease(d, C::Button1, Mouse::Middle); }, kPressAndReleaseClear1,
     Nothing},
    {"SideButtonX1", Nothing, [](D& d) { PressAndRelease(d, C::Button1, Mouse::X1); }, kPressAndReleaseClear1,
     Nothing},
    {"SideButtonX2", Nothing, [](D& d) { PressAndRelease(d, C::Button2, Mouse::X2); }, kPressAndReleaseClear2,
     Nothing},
    // The second of two quick presses arrives as a double-click: it is a
    // press all the same.
    {"DoubleClickIsTwoPresses", Nothing, [](D& d) { d.DoubleClickButton(C::Button1, Mouse::Left); },
     Join({kPressAndReleaseClear1, kPressAndReleaseClear1}), Nothing},
    {"DoubleClickWithASideButton", Nothing, [](D& d) { d.DoubleClickButton(C::Button2, Mouse::X1); },
     Join({kPressAndReleaseClear2, kPressAndReleaseClear2}), Nothing},
    // The focus moves away while the left button holds "Output", another
    // button goes down and up, then the left one: the mouse is free again,
    // and a click on "fn" is a click on "fn".
    {"MouseFreeAfterButtonsHeldAcrossAFocusChange",
     [](D& d) {
       d.PressButton(C::Button1, Mouse::Left);
       d.Focus(C::Edit2);
       PressAndRelease(d, C::Button1, Mouse::Middle);
       d.ReleaseButton(C::Button1, Mouse::Left);
     },
     [](D& d) { d.Click(C::Button5); }, Join({Frequency(111, "FA 00 00 00"), Transfer(kOff, kOff)}),
     [](D& d) { EXPECT_EQ(d.Text(C::Edit1), "250"); }},
    {"KeysOnAFocusedOutputButtonDoNothing", Nothing,
     [](D& d) {
       d.Focus(C::Button1);
       d.Press(Key::Space);
       d.Press(Key::Return);
       d.Focus(C::Button2);
       d.Press(Key::Space);
       d.Press(Key::Return);
     },
     {},
     [](D& d) {
       EXPECT_FALSE(State.Out1On);
       EXPECT_FALSE(d.Checked(C::CheckBox1));
       EXPECT_FALSE(State.Out2On);
     }},
};

// ---- The keyboard focus: an edit entered by Tab, Shift+Tab or the program
// has its whole text selected, a click leaves the caret where it lands, and
// the control that held the focus holds it again when the window comes back
// from a message box or another program's window.

const Calls kFrequency1At2000 = Join({Frequency(111, "D0 07 00 00"), Transfer(kOff, kOff)});
const Calls kFrequency2At2000 = Join({Frequency(112, "D0 07 00 00"), Transfer(kOff, kOff)});

// A click of the left button `x` pixels right of a control's left edge,
// half-way down.
void ClickInside(D& d, C control, int x) {
  int left = x, top = LayoutOf(control).height / 2;
  for (C c = control; c != C::Form; c = LayoutOf(c).parent) {
    left += d.Form().Of(c).left;
    top += d.Form().Of(c).top;
  }
  d.ClickAt(left, top, Mouse::Left);
}

void Typed2000(C edit, D& d) {
  EXPECT_EQ(d.Focused(), edit);
  EXPECT_EQ(d.Text(edit), "2000");
}

const TrafficRow kKeyboardFocusRows[] = {
    // The focus is on channel 1's frequency when the window opens.
    {"TypedAtStartReplacesTheFrequency", Nothing, [](D& d) { d.Type("2000"); }, kFrequency1At2000,
     [](D& d) { Typed2000(C::Edit1, d); }},
    {"TabIntoAnEditSelectsItsText", [](D& d) { d.Focus(C::Edit1); },
     [](D& d) {
       d.Press(Key::Tab);
       d.Type("2000");
     },
     kFrequency2At2000, [](D& d) { Typed2000(C::Edit3, d); }},
    {"ShiftTabIntoAnEditSelectsItsText", [](D& d) { d.Focus(C::Button5); },
     [](D& d) {
       d.Press(Key::BackTab);
       d.Type("2000");
     },
     kFrequency2At2000, [](D& d) { Typed2000(C::Edit3, d); }},
    // "OK" hides the result panel with the focus on it: the focus goes round
    // to channel 1's frequency.
    {"FocusMovedOffAHiddenButtonSelectsTheEdit",
     [](D& d) {
       d.ChooseMenu(C::ShowTable1);
       d.Focus(C::Button7);
     },
     [](D& d) {
       d.Press(Key::Space);
       d.Type("2000");
     },
     kFrequency1At2000, [](D& d) { Typed2000(C::Edit1, d); }},
    // A click right of the text puts the caret after it, one at the left
    // edge before it.
    {"AClickRightOfTheTextPutsTheCaretAfterIt", Nothing,
     [](D& d) {
       ClickInside(d, C::Edit3, LayoutOf(C::Edit3).width - 5);
       d.Type("5");
     },
     Join({Frequency(112, "15 27 00 00"), Transfer(kOff, kOff)}), [](D& d) { EXPECT_EQ(d.Text(C::Edit3), "10005"); }},
    {"AClickAtTheLeftEdgePutsTheCaretBeforeTheText", Nothing,
     [](D& d) {
       ClickInside(d, C::Edit3, 3);
       d.Type("5");
     },
     Join({Frequency(112, "38 C7 00 00"), Transfer(kOff, kOff)}), [](D& d) { EXPECT_EQ(d.Text(C::Edit3), "51000"); }},
    {"CaretKeptAcrossAMessageBox",
     [](D& d) {
       d.Focus(C::Edit1);
       d.Press(Key::End);
     },
     [](D& d) {
       d.GoAwayAndBack(Away::MessageBox);
       d.Type("7");
     },
     Join({Frequency(111, "17 27 00 00"), Transfer(kOff, kOff)}), [](D& d) {
       EXPECT_EQ(d.Focused(), C::Edit1);
       EXPECT_EQ(d.Text(C::Edit1), "10007");
     }},
    {"CaretKeptAcrossAMenu",
     [](D& d) {
       d.Focus(C::Edit4);
       d.Press(Key::End);
     },
     [](D& d) {
       d.GoAwayAndBack(Away::Menu);
       d.Type("5");
     },
     Transfer(kOff, kOff), [](D& d) {
       EXPECT_EQ(d.Focused(), C::Edit4);
       EXPECT_EQ(d.Text(C::Edit4), "05");
     }},
    {"CaretKeptAcrossAnotherWindow",
     [](D& d) {
       d.Focus(C::Edit3);
       d.Press(Key::End);
     },
     [](D& d) {
       d.GoAwayAndBack(Away::OtherWindow);
       d.Type("7");
     },
     Join({Frequency(112, "17 27 00 00"), Transfer(kOff, kOff)}), [](D& d) {
       EXPECT_EQ(d.Focused(), C::Edit3);
       EXPECT_EQ(d.Text(C::Edit3), "10007");
     }},
    {"LatchBoxKeepsTheFocusAcrossAMessageBox", [](D& d) { d.Focus(C::CheckBox1); },
     [](D& d) {
       d.GoAwayAndBack(Away::MessageBox);
       d.Press(Key::Space);
     },
     Transfer(kLevel0, kOff), [](D& d) {
       EXPECT_EQ(d.Focused(), C::CheckBox1);
       EXPECT_TRUE(State.Out1On);
     }},
};

class ChannelTraffic : public OperatorFixture, public ::testing::WithParamInterface<TrafficRow> {};

TEST_P(ChannelTraffic, ExactDeviceCalls) {
  const TrafficRow& row = GetParam();
  row.arrange(*driver);
  TakeCalls();
  row.act(*driver);
  EXPECT_EQ(TakeCalls(), row.calls);
  row.check(*driver);
  // The output flags follow the boxes whenever no handler runs.
  EXPECT_EQ(State.Out1On, driver->Checked(C::CheckBox1));
  EXPECT_EQ(State.Out2On, driver->Checked(C::CheckBox2));
}

std::string RowName(const ::testing::TestParamInfo<TrafficRow>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(OperatorActions, ChannelTraffic, ::testing::ValuesIn(kTrafficRows), RowName);
INSTANTIATE_TEST_SUITE_P(OutputButtons, ChannelTraffic, ::testing::ValuesIn(kOutputRows), RowName);
INSTANTIATE_TEST_SUITE_P(KeyboardFocus, ChannelTraffic, ::testing::ValuesIn(kKeyboardFocusRows), RowName);

// ---- The frequency edit's text rule: each text pasted over channel 1's
// frequency, what is sent (or nothing, for a refused text), what is stored.

struct FrequencyRow {
  const char* text;
  const char* payload;  // null: refused, nothing sent
  double stored;        // Freq1 afterwards
};

void PrintTo(const FrequencyRow& row, std::ostream* out) { *out << '"' << row.text << '"'; }

const FrequencyRow kFrequencyRows[] = {
    {"250", "FA 00 00 00", 250.0},
    {"249.9", nullptr, 249.9},
    {"249.5", nullptr, 249.5},
    {"250.4", "FA 00 00 00", 250.4},
    {"250.5", "FA 00 00 00", 250.5},  // half to even
    {"1e3", "E8 03 00 00", 1000.0},
    {" 250", "FA 00 00 00", 250.0},
    {"250 ", nullptr, 250.0},
    {"250,0", nullptr, 250.0},
    {"1000.5", "E8 03 00 00", 1000.5},
    {"1001.5", "EA 03 00 00", 1001.5},
    {"4294967295", "FF FF FF FF", 4294967295.0},
    {"4294967295.5", nullptr, 4294967295.5},  // rounds to 2^32
    {"4294967296", nullptr, 4294967296.0},
    {"1e999", nullptr, INFINITY},
    {"-1000", nullptr, -1000.0},
    {"12.5x", nullptr, 125.0},
    {"", nullptr, 0.0},
};

class FrequencyText : public OperatorFixture, public ::testing::WithParamInterface<FrequencyRow> {};

TEST_P(FrequencyText, AcceptedAndRounded) {
  const FrequencyRow& row = GetParam();
  TakeCalls();
  PasteOver(*driver, C::Edit1, row.text);
  Calls expected;
  if (row.payload) expected = Join({Frequency(111, row.payload), Transfer(kOff, kOff)});
  EXPECT_EQ(TakeCalls(), expected);
  EXPECT_EQ(State.Freq1, row.stored);
  EXPECT_EQ(driver->Text(C::Edit1), row.text);
}

INSTANTIATE_TEST_SUITE_P(PastedOverTheFrequency, FrequencyText, ::testing::ValuesIn(kFrequencyRows),
                         [](const ::testing::TestParamInfo<FrequencyRow>& info) {
                           return "Text" + std::to_string(info.index);
                         });

// ---- The preset buttons ("fn"): eleven frequencies in turn, per channel.

class Presets : public OperatorFixture {};

TEST_F(Presets, CycleOfElevenFromStartThenAgain) {
  const struct {
    const char* text;
    const char* payload;
  } cycle[] = {
      {"250", "FA 00 00 00"},  {"500", "F4 01 00 00"},  {"750", "EE 02 00 00"},
      {"1000", "E8 03 00 00"}, {"1500", "DC 05 00 00"}, {"2000", "D0 07 00 00"},
      {"3000", "B8 0B 00 00"}, {"4000", "A0 0F 00 00"}, {"6000", "70 17 00 00"},
      {"8000", "40 1F 00 00"}, {"10000", "10 27 00 00"}, {"250", "FA 00 00 00"},
  };
  int press = 0;
  for (const auto& step : cycle) {
    ++press;
    SCOPED_TRACE("press " + std::to_string(press));
    TakeCalls();
    driver->Click(C::Button5);
    EXPECT_EQ(driver->Text(C::Edit1), step.text);
    EXPECT_EQ(TakeCalls(), Join({Frequency(111, step.payload), Transfer(kOff, kOff)}));
    EXPECT_EQ(State.Preset1, press <= 11 ? press : press - 11);
  }
  EXPECT_EQ(State.Preset2, 0);
  EXPECT_EQ(driver->Text(C::Edit3), "1000");
}

TEST_F(Presets, TextAlreadyInTheEditSendsNothingButAdvances) {
  driver->Click(C::Button5);              // "250"
  PasteOver(*driver, C::Edit1, "500");  // typed by hand
  TakeCalls();
  driver->Click(C::Button5);  // "500" again
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_EQ(State.Preset1, 2);
  driver->Click(C::Button5);
  EXPECT_EQ(driver->Text(C::Edit1), "750");
}

TEST_F(Presets, ChannelsAreIndependent) {
  driver->Click(C::Button5);
  driver->Click(C::Button5);
  TakeCalls();
  driver->Click(C::Button6);
  EXPECT_EQ(TakeCalls(), Join({Frequency(112, "FA 00 00 00"), Transfer(kOff, kOff)}));
  EXPECT_EQ(State.Preset1, 2);
  EXPECT_EQ(State.Preset2, 1);
  EXPECT_EQ(driver->Text(C::Edit1), "500");
  EXPECT_EQ(driver->Text(C::Edit3), "250");
  EXPECT_EQ(State.Freq1, 500.0);
  EXPECT_EQ(State.Freq2, 250.0);
}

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

// ---- Plan runs from the window: each under a unit's serial number, logged,
// the verdict first, stopped with Esc and deaf to other input meanwhile.

// A plan of a recording and a sweep, its first step's name outside ASCII;
// on the fake module every recording is silent, so checks fail.
const char* const kWindowPlan =
    "plan: Window run\n"
    "step: Mikrofon 1 bei 1 kHz \xE2\x80\x93 Pr\xC3\xBC" "fung\n"
    "  chn1: 1000 Hz, 90 dB, on\n"
    "  chn2: off\n"
    "  record: mic1\n"
    "  expect peak frequency: 990 to 1010 Hz\n"
    "  expect peak level: 80 to 100 dB SPL\n"
    "  expect level at 3000 Hz: at most 60 dB SPL\n"
    "step: Mic1 response\n"
    "  sweep: chn1, mic1\n"
    "  expect response: within 3 dB of 1000 Hz\n";

class PlanRuns : public OperatorFixture {
 protected:
  void SetUp() override {
    OperatorFixture::SetUp();
    // Recordings deliver a block (of silence).
    device.rxResult = [](int function) { return function == 201 || function == 202 ? 32000 : 0; };
    planPath = (scratch.path / "window.plan").string();
    WriteFile(planPath, kWindowPlan);
    // The window is taken as shown in the scratch folder, beside its
    // calibration file (a run without one is refused).
    State.WorkDir = scratch.path.string();
    WriteFile(scratch.path / "Sample020_CalibrationModule.OUT", "calibration\n");
    TestPlan plan;
    PlanError error;
    ASSERT_TRUE(LoadTestPlan(planPath, plan, error)) << PlanErrorText(planPath, error);
    logPath = PlanLogPath(planPath, plan);
    driver->dialogs.planPath = planPath;
  }
  std::string Log() const { return ReadFile(logPath); }
  static int Count(const std::vector<std::string>& calls, const std::string& call) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
  }
  static int Count(const std::string& text, const std::string& part) {
    int found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
    return found;
  }
  // A run of the plan on one unit from "Run Test Plan...".
  void RunOn(const std::string& unit) {
    driver->dialogs.serials.push_back(unit);
    driver->ChooseMenu(C::RunPlan1);
  }

  ScratchDirectory scratch{"window_plan"};
  std::string planPath, logPath;
};

TEST_F(PlanRuns, TheSerialDialogRefusesAnEmptyOrInvisibleSerialAndCancelSendsNothing) {
  driver->dialogs.serials = {std::string(), std::string("SN\x01" "7"), std::nullopt};
  TakeCalls();
  driver->ChooseMenu(C::RunPlan1);
  EXPECT_EQ(driver->dialogs.serialsAsked, 3u) << "asked again after each refusal";
  EXPECT_EQ(platform.messages.size(), 2u);
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_FALSE(std::ifstream(logPath).good()) << "no run, no log";
  EXPECT_FALSE(driver->Shown(C::Panel3));

  // An empty serial first, then a good one: the run is logged under it.
  platform.messages.clear();
  driver->dialogs.serials = {std::string(), std::string("SN-0001")};
  driver->dialogs.serialsAsked = 0;
  driver->ChooseMenu(C::RunPlan1);
  EXPECT_EQ(platform.messages.size(), 1u);
  const std::string log = Log();
  EXPECT_EQ(Count(log, std::string(kPlanReportHeader) + "\n"), 1);
  EXPECT_EQ(Count(log, ",SN-0001,Window run,"), 5) << log;
  EXPECT_EQ(Count(log, ",SN-0001,Window run,,verdict,,,,FAIL,"), 1) << log;
}

TEST_F(PlanRuns, RunPlanAgainAsksOnlyForTheNextSerial) {
  RunOn("SN-0001");
  // Were the plan asked for again, the answer would cancel.
  driver->dialogs.planPath = std::string();
  driver->dialogs.serials.push_back(std::string("SN-0002"));
  TakeCalls();
  driver->ChooseMenu(C::RunPlanAgain1);
  EXPECT_EQ(Count(TakeCalls(), "Tx 201 0"), 1 + 11) << "the plan ran again";
  const std::string log = Log();
  EXPECT_EQ(Count(log, "time,unit,plan,"), 1) << "the header once";
  EXPECT_EQ(Count(log, ",verdict,,,,FAIL,"), 2);
  EXPECT_EQ(Count(log, ",SN-0002,Window run,,verdict,"), 1) << log;
  ASSERT_GE(driver->ListItems(C::ListBox1).size(), 2u);
  EXPECT_EQ(driver->ListItems(C::ListBox1)[1], "Unit: SN-0002");
}

TEST_F(PlanRuns, ThePanelShowsVerdictPlanUnitAndLogFirstThenTheFailuresUncut) {
  RunOn("SN-0001");
  ASSERT_TRUE(driver->Shown(C::Panel3));
  const std::vector<std::string> shown = driver->ListItems(C::ListBox1);
  // The screen shows the window's lines as they are, names outside ASCII
  // included.
  EXPECT_EQ(shown, driver->Form().ListLines());
  ASSERT_GE(shown.size(), 6u);
  EXPECT_EQ(shown[0], "FAIL  Window run");
  EXPECT_EQ(shown[1], "Unit: SN-0001");
  EXPECT_EQ(shown[2].substr(0, 6), "Log:  ");
  std::string logShown;
  size_t at = 2;
  for (; at < shown.size() && shown[at] != "Failed checks:"; ++at) logShown += shown[at].substr(6);
  EXPECT_EQ(logShown, logPath) << "the log's path, wrapped where it is long";
  ASSERT_LT(at + 2, shown.size());
  EXPECT_EQ(shown[at + 1], "  Mikrofon 1 bei 1 kHz \xE2\x80\x93 Pr\xC3\xBC" "fung");
  EXPECT_EQ(shown[at + 2].substr(0, 18), "    peak frequency");
  // Every line fits, and the verdict down to the first failure shows
  // without scrolling.
  EXPECT_EQ(driver->ListLinesCut(C::ListBox1), 0);
  EXPECT_GT(driver->ListRowsShown(C::ListBox1), static_cast<int>(at + 2));
}

TEST_F(PlanRuns, EscDuringTheSweepAbortsAfterTheRecordingAndSilencesTheOutputs) {
  bool pressed = false;
  driver->dialogs.whileRunning = [&](int) {
    // In the sweep, after its third recording (the first step made one).
    if (!pressed && Count(device.calls, "Tx 201 0") == 1 + 3) {
      driver->Press(Key::Escape);
      pressed = true;
    }
  };
  TakeCalls();
  RunOn("SN-0001");
  ASSERT_TRUE(pressed);
  const std::vector<std::string> calls = TakeCalls();
  EXPECT_EQ(Count(calls, "Tx 201 0"), 1 + 3) << "no recording after Esc";
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()), Transfer(kOff, kOff)) << "ends silent";
  EXPECT_FALSE(State.Out1On);
  EXPECT_FALSE(State.Out2On);
  EXPECT_FALSE(driver->Checked(C::CheckBox1));
  EXPECT_EQ(driver->ListItems(C::ListBox1).at(0), "ABORTED  Window run");
  EXPECT_EQ(Count(Log(), ",SN-0001,Window run,,verdict,,,,ABORTED,"), 1) << Log();
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_FALSE(driver->Shown(C::StepLabel1));
}

TEST_F(PlanRuns, WhileAPlanRunsOnlyEscIsAnswered) {
  RunOn("SN-0001");
  TakeCalls();
  RunOn("SN-0002");
  const std::vector<std::string> undisturbed = TakeCalls();
  driver->Click(C::Button7);
  driver->Click(C::RecordCont);
  driver->Focus(C::Edit1);
  TakeCalls();
  std::vector<std::string> shownDuringRun;
  driver->dialogs.whileRunning = [&](int) {
    shownDuringRun.push_back(driver->Text(C::StepLabel1));
    if (shownDuringRun.size() > 1) return;
    // Keys into the focused edit, a click on a latch and on "Record", Tab,
    // Return and a tick of the timer with "Record Continuously" ticked.
    driver->Type("5");
    driver->Press(Key::Tab);
    driver->Click(C::CheckBox2);
    driver->Click(C::Button3);
    driver->Press(Key::Return);
    driver->TimerTick();
  };
  RunOn("SN-0003");
  EXPECT_EQ(TakeCalls(), undisturbed) << "the same traffic as a run nobody touched";
  EXPECT_EQ(driver->Text(C::Edit1), "1000");
  EXPECT_FALSE(driver->Checked(C::CheckBox2));
  EXPECT_EQ(driver->ListItems(C::ListBox1).at(0), "FAIL  Window run") << "not stopped";
  // The step shows while it runs.
  for (const char* step : {"Step 1 of 2: Mikrofon 1 bei 1 kHz \xE2\x80\x93 Pr\xC3\xBC" "fung", "Step 2 of 2: Mic1 response"}) {
    EXPECT_NE(std::find_if(shownDuringRun.begin(), shownDuringRun.end(),
                           [&](const std::string& text) { return text.rfind(step, 0) == 0; }),
              shownDuringRun.end())
        << step;
  }
}

TEST_F(PlanRuns, PlanStatisticsListsTheSummaryOfTheChosenLog) {
  RunOn("SN-0001");
  RunOn("SN-0002");
  driver->dialogs.logPath = logPath;
  TakeCalls();
  driver->ChooseMenu(C::PlanStatistics1);
  EXPECT_TRUE(TakeCalls().empty()) << "a summary needs no module";
  ASSERT_TRUE(driver->Shown(C::Panel3));
  const std::vector<std::string> shown = driver->ListItems(C::ListBox1);
  EXPECT_EQ(shown, driver->Form().ListLines());
  std::string all;
  for (const std::string& line : shown) all += line + "\n";
  EXPECT_NE(all.find("Window run"), std::string::npos) << all;
  EXPECT_EQ(driver->ListLinesCut(C::ListBox1), 0);
  // A file that is not a results log: one message, the panel unchanged.
  driver->dialogs.logPath = planPath;
  driver->ChooseMenu(C::PlanStatistics1);
  EXPECT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(driver->ListItems(C::ListBox1), shown);
}

TEST_F(PlanRuns, ClosingTheWindowDuringARunStopsItFirst) {
  bool closed = false;
  driver->dialogs.whileRunning = [&](int) {
    if (!closed && Count(device.calls, "Tx 201 0") == 1 + 2) {
      driver->CloseBox();
      closed = true;
    }
  };
  TakeCalls();
  RunOn("SN-0001");
  const std::vector<std::string> calls = TakeCalls();
  EXPECT_EQ(Count(calls, "Tx 201 0"), 1 + 2);
  EXPECT_FALSE(driver->WindowShown());
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "Close");
  EXPECT_FALSE(State.Out1On);
  EXPECT_EQ(Count(Log(), ",SN-0001,Window run,,verdict,,,,ABORTED,"), 1) << Log();
}

// ---- Zoom and cursor: drags on the spectrum, the zoom buttons.

class Zoom : public OperatorFixture {
 protected:
  void SetUp() override {
    OperatorFixture::SetUp();
    TakeCalls();  // the start-up traffic
  }
  // A press and release of the left button on the client area.
  void Drag(int x0, int x1, int y = 100) {
    driver->ClientPress(x0, y, Mouse::Left);
    driver->ClientRelease(x1, y, Mouse::Left);
  }
  int Start() { return driver->Position(C::StartBar); }
  int Cursor() { return driver->Position(C::BinBar); }
};

TEST_F(Zoom, DragRightZoomsIntoTheDraggedRange) {
  Drag(115, 125);  // bins 1000 to 1100
  EXPECT_EQ(State.AnchorBin, 1000);
  EXPECT_EQ(Cursor(), 1050);
  EXPECT_EQ(Start(), 1000);
  EXPECT_EQ(State.SpectrumZoom, 10);
  // At zoom 10, 10 pixels are 10 bins: one more drag of 2 pixels is 2 bins
  // only (no zoom), then a drag of 20 pixels doubles the zoom.
  Drag(100, 102);
  EXPECT_EQ(State.SpectrumZoom, 10);
  EXPECT_EQ(Cursor(), 1085);
  Drag(100, 120);
  EXPECT_EQ(State.SpectrumZoom, 20);
  EXPECT_EQ(Start(), 1085);
  EXPECT_TRUE(TakeCalls().empty()) << "zooming never talks to the device";
}

TEST_F(Zoom, DragLeftHalvesTheZoomAndKeepsTheStart) {
  State.SpectrumZoom = 10;
  driver->DragThumb(C::StartBar, {500});
  Drag(300, 280);  // bins 785 to 765
  EXPECT_EQ(State.SpectrumZoom, 5);
  EXPECT_EQ(Cursor(), 765);
  EXPECT_EQ(Start(), 500);
}

TEST_F(Zoom, ExactlyTenBinsChangesOnlyTheCursor) {
  Drag(115, 116);  // 1000 -> 1010
  EXPECT_EQ(State.SpectrumZoom, 1);
  EXPECT_EQ(Start(), 0);
  EXPECT_EQ(Cursor(), 1000);
  Drag(115, 114);  // 1000 -> 990
  EXPECT_EQ(State.SpectrumZoom, 1);
  EXPECT_EQ(Cursor(), 1000);
}

TEST_F(Zoom, PressesOutsideTheAreaAreIgnored) {
  Drag(115, 125, 100);
  ASSERT_EQ(State.SpectrumZoom, 10);
  // A press outside keeps the anchor; the release inside compares with it.
  driver->ClientPress(10, 100, Mouse::Left);
  EXPECT_EQ(State.AnchorBin, 1000);
  EXPECT_EQ(Cursor(), 1050);
  driver->ClientRelease(40, 100, Mouse::Left);  // bin 1025
  EXPECT_EQ(State.SpectrumZoom, 20) << "1025 is more than 10 bins right of anchor 1000";
  EXPECT_EQ(Cursor(), 1012);  // 12.5 goes to 12
  for (auto [x, y] : {std::pair{450, 100}, std::pair{100, 50}, std::pair{100, 170}}) {
    driver->ClientPress(x, y, Mouse::Right);
    EXPECT_EQ(State.AnchorBin, 1000);
    // Outside the area the release is ignored too; it frees the mouse.
    driver->ClientRelease(x, y, Mouse::Right);
  }
}

TEST_F(Zoom, AnchorBeyondTheScrollRangeIsClamped) {
  Drag(425, 440);  // bins 4100 to 4250
  EXPECT_EQ(State.AnchorBin, 4100);
  EXPECT_EQ(Start(), 4090);
  EXPECT_EQ(Cursor(), 4096);
  EXPECT_EQ(State.SpectrumZoom, 10);
}

TEST_F(Zoom, NegativeBinKeepsTheAnchorAndClampsTheCursor) {
  driver->DragThumb(C::BinBar, {300});
  driver->ClientPress(12, 100, Mouse::Left);
  EXPECT_EQ(State.AnchorBin, -30);
  EXPECT_EQ(Cursor(), 0);
  driver->ClientRelease(12, 100, Mouse::Left);  // frees the mouse
}

TEST_F(Zoom, ButtonsZoomBothPlots) {
  for (int i = 0; i < 7; ++i) driver->Click(C::Button8);
  EXPECT_EQ(State.SpectrumZoom, 40);
  driver->Click(C::Button9);
  EXPECT_EQ(State.SpectrumZoom, 20);
  driver->Click(C::Button10);
  driver->Click(C::Button10);
  EXPECT_EQ(State.TimeZoom, 4);
  for (int i = 0; i < 3; ++i) driver->Click(C::Button11);
  EXPECT_EQ(State.TimeZoom, 1);
  EXPECT_TRUE(TakeCalls().empty());
}

// ---- The tab order: the layout's table, exactly.

class TabOrderWalk : public OperatorFixture {};

TEST_F(TabOrderWalk, TabAndShiftTabFollowTheLayoutsTable) {
  driver->ChooseMenu(C::ShowTable1);  // every stop is shown now
  const auto stops = TabOrder();
  driver->Focus(stops.front());
  std::vector<std::string> forward{LayoutOf(driver->Focused()).name};
  for (size_t i = 0; i < stops.size(); ++i) {
    driver->Press(Key::Tab);
    forward.push_back(LayoutOf(driver->Focused()).name);
  }
  std::vector<std::string> expected;
  for (Control c : stops) expected.push_back(LayoutOf(c).name);
  expected.push_back(LayoutOf(stops.front()).name);  // round to the first
  EXPECT_EQ(forward, expected);

  std::vector<std::string> backward;
  for (size_t i = 0; i < stops.size(); ++i) {
    driver->Press(Key::BackTab);
    backward.push_back(LayoutOf(driver->Focused()).name);
  }
  std::vector<std::string> reversed(expected.rbegin() + 1, expected.rend());
  EXPECT_EQ(backward, reversed);
}

// With the result panel hidden, as after start-up, a whole walk from the
// first stop skips the panel's stops, and Shift+Tab from the first stop goes
// round to the last zoom button.
TEST_F(TabOrderWalk, AWholeWalkWithTheResultPanelHidden) {
  driver->Focus(C::Edit1);
  std::vector<std::string> forward{LayoutOf(C::Edit1).name};
  do {
    driver->Press(Key::Tab);
    forward.push_back(LayoutOf(driver->Focused()).name);
  } while (driver->Focused() != C::Edit1 && forward.size() < 100);
  std::vector<std::string> expected;
  for (Control c : TabOrder()) {
    if (LayoutOf(c).parent != C::Panel3) expected.push_back(LayoutOf(c).name);
  }
  expected.push_back(LayoutOf(C::Edit1).name);
  EXPECT_EQ(forward, expected);
  driver->Press(Key::BackTab);
  EXPECT_EQ(driver->Focused(), C::Button11);
}

TEST_F(TabOrderWalk, HiddenStopsAreSkippedAndPicturesTakeNoFocus) {
  // The result panel is hidden: from the last zoom button Tab goes round.
  driver->Focus(C::Button11);
  driver->Press(Key::Tab);
  EXPECT_EQ(driver->Focused(), C::Edit1);
  driver->Press(Key::BackTab);
  EXPECT_EQ(driver->Focused(), C::Button11);
  // A click on a loudspeaker picture leaves the focus where it was.
  driver->Focus(C::Edit3);
  driver->Click(C::SpeedButton1);
  EXPECT_EQ(driver->Focused(), C::Edit3);
}

// ---- Presses that labels and panels keep; the rest reach the client area.

class Presses : public OperatorFixture {
 protected:
  void ClickAt(int x, int y) { driver->ClickAt(x, y, Mouse::Left); }
};

TEST_F(Presses, LabelsAndPanelsKeepTheirPressesAndTheClientAreaGetsTheRest) {
  // The zoom controls show once the spectrum is drawn; "Meas.Bin:" lies at
  // (224, 168), its top rows inside the spectrum's mouse area (y < 170).
  ASSERT_TRUE(driver->Shown(C::Label13));
  const int x = 244, labelTop = LayoutOf(C::Label13).top;
  ClickAt(x, labelTop + 1);
  EXPECT_EQ(driver->Form().Position(C::BinBar), 0) << "the press stayed on the label";
  // The same column just above the label is the client area: the press
  // places the measuring bin there.
  ClickAt(x, labelTop - 10);
  EXPECT_EQ(driver->Form().Position(C::BinBar), (x - 15) * 10);
  // A press on the channel panel, and on a channel label, reaches nothing.
  driver->Form().SetPosition(C::BinBar, 0);
  TakeCalls();
  ClickAt(LayoutOf(C::panel1).left + 520, LayoutOf(C::panel1).top + 140);
  ClickAt(LayoutOf(C::panel1).left + 10, LayoutOf(C::panel1).top + 45);
  EXPECT_EQ(driver->Form().Position(C::BinBar), 0);
  EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(Presses, TheResultPanelLiesAboveTheControlsItCovers) {
  // Shown, the result panel covers the time zoom's scroll bar: a click on
  // the bar's middle lands on the panel's list and leaves the bar alone.
  ASSERT_TRUE(driver->Shown(C::StartBar));
  const ComponentLayout& bar = LayoutOf(C::StartBar);
  const int x = bar.left + bar.width / 2, y = bar.top + bar.height / 2;
  driver->ChooseMenu(C::ShowTable1);
  ASSERT_TRUE(driver->Shown(C::Panel3));
  ClickAt(x, y);
  EXPECT_EQ(driver->Form().Position(C::StartBar), 0);
  // Its OK button lies over the channel panel and takes the click.
  driver->Click(C::Button7);
  ASSERT_FALSE(driver->Shown(C::Panel3)) << "OK lies under the channel panel";
  // Closed, it uncovers the bar, and the same click moves it.
  ClickAt(x, y);
  EXPECT_GT(driver->Form().Position(C::StartBar), 0);
}

// ---- Start-up and closing.

TEST(StartUp, TrafficCaptionsAndControls) {
  ResetMeasurementState();
  FakeDevice device;
  RecordingPlatform platform;
#ifdef _WIN32
  platform.currentDirectory = "C:\\lab\\bench";
  const std::string path = "C:\\lab\\bench\\Sample020_CalibrationModule.OUT";
#else
  platform.currentDirectory = "/home/lab/bench";
  const std::string path = "/home/lab/bench/Sample020_CalibrationModule.OUT";
#endif
  auto driver = OpenWindow(false);
  EXPECT_TRUE(device.calls.empty()) << "nothing is sent before the window is shown";
  driver->Show();

  EXPECT_EQ(device.calls, Join({{"Initialize " + std::to_string(path.size()) + " " + path},
                                Transfer(kOff, kOff)}));
  EXPECT_EQ(platform.sleeps, (std::vector<int>{100}));
  EXPECT_TRUE(platform.messages.empty());
  for (Control edit : {C::Edit1, C::Edit3}) EXPECT_EQ(driver->Text(edit), "1000");
  for (Control edit : {C::Edit2, C::Edit4}) EXPECT_EQ(driver->Text(edit), "0");
  for (Control bar : {C::ScrollBar1, C::ScrollBar2}) EXPECT_EQ(driver->Position(bar), 0);
  EXPECT_TRUE(driver->Shown(C::SpeedButton1));
  EXPECT_FALSE(driver->Shown(C::SpeedButton3));
  EXPECT_TRUE(driver->Shown(C::SpeedButton2));
  EXPECT_FALSE(driver->Shown(C::SpeedButton4));
  EXPECT_FALSE(driver->Shown(C::Panel3));
  EXPECT_TRUE(driver->TimerRunning());
  EXPECT_EQ(driver->Focused(), TabOrder().front());
  EXPECT_EQ(driver->Text(C::StimulusSamplingRate1), "Sampling Rate:    24000 Hz");
  EXPECT_EQ(driver->Text(C::Microphone1), "&Microphone Sensitivity: 5.0000 V/Pa");
  EXPECT_EQ(driver->Text(C::DistortionCalculation1), "&Distortion Calculation: Harmonic (THD)");
  // The measurement state the start-up sets.
  EXPECT_EQ(State.FullScaleCounts, 32768.0);
  EXPECT_EQ(State.FullScaleVolts, 10.0);
  EXPECT_EQ(State.SampleRate, 24000.0);
  EXPECT_EQ(State.FftSize, 8192);
  EXPECT_EQ(State.BinWidth, 2.9296875);
  EXPECT_EQ(State.WorkDir, platform.currentDirectory);
  EXPECT_EQ(State.Sensitivity, 5.0);
  EXPECT_EQ(State.SpectrumZoom, 1);
  EXPECT_EQ(State.TimeZoom, 1);
  EXPECT_EQ(State.Freq1, 1000.0);
  EXPECT_EQ(State.Freq2, 1000.0);
  EXPECT_EQ(State.Level1, 0);
  EXPECT_EQ(State.Level2, 0);
  EXPECT_FALSE(State.Updating);
  EXPECT_EQ(State.AudioANC, &driver->Form());
  EXPECT_NE(State.DeviceLibHandle, nullptr) << "the simulated module lies beside the tests";
  driver.reset();
  ResetMeasurementState();
}

class Closing : public OperatorFixture {};

TEST_F(Closing, SilencesOutputsWaitsStopsTheTimerAndCloses) {
  struct Case {
    bool tick1, tick2;
    Calls traffic;
  };
  const Case cases[] = {
      {false, false, {"Close"}},
      {true, false, Join({Transfer(kOff, kOff), {"Close"}})},
      {false, true, Join({Transfer(kOff, kOff), {"Close"}})},
      {true, true, Join({Transfer(kOff, kLevel0), Transfer(kOff, kOff), {"Close"}})},
  };
  for (const Case& c : cases) {
    for (bool viaExit : {false, true}) {
      SCOPED_TRACE(std::to_string(c.tick1) + std::to_string(c.tick2) + (viaExit ? " Exit" : " close box"));
      TearDown();
      SetUp();
      if (c.tick1) driver->Click(C::CheckBox1);
      if (c.tick2) driver->Click(C::CheckBox2);
      TakeCalls();
      platform.sleeps.clear();
      if (viaExit) {
        driver->ChooseMenu(C::Exit1);
      } else {
        driver->CloseBox();
      }
      EXPECT_EQ(TakeCalls(), c.traffic);
      EXPECT_EQ(platform.sleeps, (std::vector<int>{100}));
      EXPECT_FALSE(driver->TimerRunning());
      EXPECT_FALSE(driver->WindowShown());
      EXPECT_FALSE(State.Out1On);
      EXPECT_FALSE(State.Out2On);
    }
  }
}

// ---- A recording drawn and shown; every expose draws anew.

using plot_test::ColumnsWith;
using plot_test::ShowsText;

// The program on the simulated module, found beside the test program.
class ModuleRecording : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(module.Bound()) << module.Reason();
    platform.currentDirectory = SystemCurrentDirectory();
    driver = OpenWindow();
  }
  void TearDown() override {
    driver.reset();
    ResetMeasurementState();
  }

  SimulatedModuleBinding module;
  RecordingPlatform platform;
  std::unique_ptr<OperatorDriver> driver;
};

// Whether the text has the pattern's form: "#" stands for a digit, "?" for
// any character, everything else for itself.
::testing::AssertionResult HasForm(std::string_view text, std::string_view pattern) {
  bool same = text.size() == pattern.size();
  for (size_t i = 0; same && i < text.size(); ++i) {
    char p = pattern[i], c = text[i];
    same = p == '?' || (p == '#' ? c >= '0' && c <= '9' : c == p);
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << text << "\" is not of the form \"" << pattern << "\"";
}

TEST_F(ModuleRecording, ToneAt1000HzShowsItsPeakAndHarmonicDistortion) {
  SpectrumAnalysis mic1 = RecordTone(*driver, C::RadioButton1);
  ASSERT_TRUE(platform.messages.empty());
  EXPECT_EQ(State.SampleCount, 8000);
  // Bin 341 is 999.02 Hz; amplitude 1.0 reads about 90 dB SPL.
  EXPECT_EQ(mic1.peakBin, 341);
  EXPECT_NEAR(mic1.peakLevel, 90.0, 1.0);
  EXPECT_TRUE(HasForm(mic1.peakLine.View(), "Max. Freq: 999.02Hz SpecAmp:  ##.## TimeAmp:????.## dB SPL"));
  ASSERT_TRUE(mic1.hasDistortionLine);
  // THD of a few tenths of a percent over the 11 harmonics below bin 4096.
  EXPECT_TRUE(HasForm(mic1.distortionLine.View(),
                      "         Freq: 999.02Hz SpecAmp:  ##.##dB SPL (THD:    0.##% Bins:11)"));
  EXPECT_NEAR(mic1.stimulusLevel, 90.0, 1.0);
  EXPECT_GT(mic1.distortion, 0.1);
  EXPECT_LT(mic1.distortion, 1.0);

  // What the window shows: both readouts and the tick of each harmonic
  // (bins 682, 1023, ..., 4092 at x 15 + round(bin / 10)).
  const Canvas& canvas = driver->Form().canvas();
  EXPECT_TRUE(ShowsText(canvas, 15, 25, mic1.peakLine.View()));
  EXPECT_TRUE(ShowsText(canvas, 15, 5, mic1.distortionLine.View()));
  EXPECT_EQ(ColumnsWith(canvas, 41, kWhite),
            (std::vector<int>{83, 117, 151, 185, 220, 254, 288, 322, 356, 390, 424}));
  EXPECT_EQ(driver->PixelsDifferingFromTheCanvas(), 0) << "the screen shows the canvas";

  // Microphone 2 is 6 dB less sensitive (and rolls off gently above 4 kHz).
  SpectrumAnalysis mic2 = RecordTone(*driver, C::RadioButton2);
  EXPECT_EQ(mic2.peakBin, 341);
  EXPECT_NEAR(mic1.peakLevel - mic2.peakLevel, 6.0, 1.0);
  EXPECT_TRUE(ShowsText(canvas, 15, 25, mic2.peakLine.View()));
  EXPECT_EQ(driver->PixelsDifferingFromTheCanvas(), 0);
}

TEST_F(ModuleRecording, EveryExposeAndRepaintRunsFormPaintWithoutTheDevice) {
  RecordTone(*driver, C::RadioButton1);
  Canvas& canvas = driver->Form().canvas();
  const Canvas recorded = canvas;
  FakeDevice spy;  // any call from here on is recorded instead of sent
  // The immediate repaint a handler asks for draws the same pixels.
  driver->Form().RepaintNow();
  EXPECT_TRUE(canvas == recorded) << "immediate repaint";
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind == 0 ? "uncovered" : "shown again");
    // A mark in the plot that FormPaint does not draw: it survives a copy of
    // the canvas, and is gone after the window was drawn anew.
    canvas.SetBrushColor(MakeRgb(1, 2, 3));
    canvas.FillRect(100, 100, 110, 110);
    driver->Form().FlushCanvas();
    EXPECT_EQ(canvas.Pixel(105, 105), MakeRgb(1, 2, 3)) << "a flush only copies";
    driver->Uncover(kind);
    EXPECT_TRUE(canvas == recorded);
    EXPECT_EQ(driver->PixelsDifferingFromTheCanvas(), 0);
  }
  EXPECT_TRUE(spy.calls.empty());
}

// After a recording from the simulated module, the FFT table lists the very
// levels whose bars the plot drew.
TEST_F(ModuleRecording, TheTableListsTheLevelsOfTheDrawnBars) {
  PasteOver(*driver, C::Edit2, "90");
  driver->Click(C::CheckBox1);
  driver->Click(C::Button3);
  ASSERT_TRUE(platform.messages.empty());
  // Zoom 40 from bin 330: one bar every 4 pixels, bins 330 to 432 in view.
  driver->DragThumb(C::StartBar, {330});
  for (int i = 0; i < 6; ++i) driver->Click(C::Button8);
  ASSERT_EQ(State.SpectrumZoom, 40);
  driver->DragThumb(C::BinBar, {4000});  // cursor out of view: every bar is blue
  driver->ChooseMenu(C::ShowTable1);
  const std::vector<std::string> lines = driver->ListItems(C::ListBox1);
  ASSERT_EQ(lines.size(), 4096u);
  const Canvas& canvas = driver->Form().canvas();
  for (int bin = 330; bin <= 430; ++bin) {
    const std::string& line = lines[static_cast<size_t>(bin)];
    // "<frequency> Hz  <level>dB SPL": the level is the 7 characters before "dB".
    size_t db = line.rfind("dB SPL");
    ASSERT_NE(db, std::string::npos) << line;
    double listed = std::stod(line.substr(db - 7, 7));
    EXPECT_NEAR(listed, State.SpectrumIm[bin], 0.005) << line;
    // The bar's top: the highest blue pixel of its column within the frame.
    int x = 15 + (bin - 330) * 4;
    int top = 140;
    for (int y = 139; y >= 0; --y) {
      if (canvas.Pixel(x, y) == kBlue) top = y;
    }
    int height = 100 - static_cast<int>(std::trunc(listed));
    if (height > 99) height = 99;
    // Levels that print as a whole number ending .00 could sit a hair either
    // side of it; every other level's bar is fixed by the listed text.
    if (std::fabs(listed - std::round(listed)) > 0.01) {
      // The bar runs from y 140 towards 40 + h, its end point not painted.
      EXPECT_EQ(top, 40 + height + 1) << "bin " << bin << " " << line;
    }
  }
}

// ---- The program's picture: app/KesvoTest.ico (copied beside the tests).

// The 32 x 32 picture of an icon file with one 32-bit entry, 0xAARRGGBB,
// rows from the top; empty when the file is not of that form.
std::vector<uint32_t> IconFilePixels(const char* path) {
  const std::string file = ReadFile(path);
  const std::vector<unsigned char> bytes(file.begin(), file.end());
  auto u32 = [&bytes](size_t at) {
    return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16) |
           static_cast<uint32_t>(bytes[at + 3]) << 24;
  };
  if (bytes.size() < 22 || bytes[6] != 32 || bytes[7] != 32) return {};
  const size_t image = u32(18);
  const size_t pixels = image + u32(image);  // after the bitmap header
  if (bytes.size() < pixels + 32 * 32 * 4 || (bytes[image + 14] | bytes[image + 15] << 8) != 32) return {};
  std::vector<uint32_t> picture(32 * 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) picture[static_cast<size_t>((31 - y) * 32 + x)] = u32(pixels + (y * 32 + x) * 4);
  }
  return picture;
}

// Fully transparent pixels compare equal whatever colour they carry.
std::vector<uint32_t> Visible(std::vector<uint32_t> pixels) {
  for (uint32_t& p : pixels) {
    if ((p >> 24) == 0) p = 0;
  }
  return pixels;
}

class Icon : public OperatorFixture {};

TEST_F(Icon, TheWindowShowsTheProgramsPicture) {
  // The toolkit-free window has no screen to show a picture on: its driver
  // says so, and there is nothing of this row to check there.
  if (!driver->ShowsIcon()) return;
  const std::vector<uint32_t> picture = IconFilePixels("KesvoTest.ico");
  ASSERT_EQ(picture.size(), 32u * 32u) << "KesvoTest.ico beside the test program";
  const std::vector<uint32_t> shown = driver->IconPixels();
  ASSERT_EQ(shown.size(), picture.size());
  int differing = 0;
  const std::vector<uint32_t> a = Visible(shown), b = Visible(picture);
  for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
  EXPECT_EQ(differing, 0);
}

}  // namespace
