// The window's behaviour as an operator meets it (one of the files of the
// window behaviour tables, written once and run on every front end through
// the driver of OpenWindow: Qt, Windows or headless): the channel controls'
// device traffic, the "Output" buttons with every mouse button, the keyboard
// focus entering an edit, the frequency text rule and the preset buttons.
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

}  // namespace
