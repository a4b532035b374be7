// The channel handlers driven through the real toolkit-free window, whose
// change rule runs them: setting an edit's text, a check box or a scroll bar
// runs the matching handler before the setter returns, and only when the
// value really changes; the intensity bars clamp to 0..100. The operator's
// actions arrive through the window's Operator... entry points.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/KesvoTest1.h"
#include "core/DeviceConnection.h"
#include "core/MeasurementState.h"
#include "core/Platform.h"
#include "app/Controls.h"
#include "stimulus/ChannelControls.h"
#include "tests/FakeDevice.h"
#include "tests/HeadlessWindow.h"
#include "testing/RecordingPlatform.h"
#include "tests/TrafficText.h"

namespace {

// A started window: the show sequence has run and its traffic is cleared.
struct Session {
  FakeDevice device;
  RecordingPlatform platform;
  RecordingFrontEnd frontEnd;
  GlyphAtlas glyphs;
  std::unique_ptr<TAudioANC> window = StartedWindow(frontEnd, glyphs);
  Session() { device.Clear(); }
  ~Session() {
    window.reset();
    ResetMeasurementState();
  }
  void Press(int channel) { window->OperatorMouseDown(channel == 1 ? Control::Button1 : Control::Button2); }
  void Release(int channel) { window->OperatorMouseUp(channel == 1 ? Control::Button1 : Control::Button2); }
  // A click on the channel's "fn" button.
  void Preset(int channel) { window->OperatorClicked(channel == 1 ? Control::Button5 : Control::Button6); }
  // Keys typed at the end of an edit (one change each), the edit emptied, a
  // click on a scroll bar's lower arrow, a click on a check box.
  void Type(Control edit, std::string_view keys) {
    for (char key : keys) window->OperatorChangedText(edit, window->Text(edit) + key);
  }
  void Empty(Control edit) { window->OperatorChangedText(edit, ""); }
  void ClickLowerArrow(Control bar) { window->OperatorScrolled(bar, window->Position(bar) + 1); }
  void Tick(Control box) { window->OperatorChecked(box, !window->Checked(box)); }
};

using namespace traffic;

struct TrafficRow {
  const char* name;
  std::function<void(Session&)> arrange;
  std::function<void(Session&)> act;
  Calls calls;
  std::function<void(Session&)> check;
};

void Nothing(Session&) {}

const TrafficRow kTrafficRows[] = {
    {"tick box 1", Nothing, [](Session& s) { s.Tick(Control::CheckBox1); },
     Transfer(kLevel0, kOff),
     [](Session& s) {
       EXPECT_TRUE(State.Out1On);
       EXPECT_FALSE(s.window->Visible(Control::SpeedButton1));
       EXPECT_TRUE(s.window->Visible(Control::SpeedButton3));
     }},
    {"clear box 1", [](Session& s) { s.Tick(Control::CheckBox1); },
     [](Session& s) { s.Tick(Control::CheckBox1); }, Transfer(kOff, kOff), Nothing},
    {"press Output 1, box clear", Nothing, [](Session& s) { s.Press(1); },
     Join({Transfer(kLevel0, kOff), Transfer(kLevel0, kOff)}),
     [](Session& s) {
       EXPECT_TRUE(s.window->Checked(Control::CheckBox1));
       EXPECT_FALSE(s.window->Visible(Control::SpeedButton1));
       EXPECT_TRUE(s.window->Visible(Control::SpeedButton3));
     }},
    {"press Output 1, box ticked", [](Session& s) { s.Tick(Control::CheckBox1); },
     [](Session& s) { s.Press(1); }, Transfer(kLevel0, kOff), Nothing},
    {"release Output 1, box ticked", [](Session& s) { s.Press(1); },
     [](Session& s) { s.Release(1); }, Join({Transfer(kOff, kOff), Transfer(kOff, kOff)}),
     [](Session& s) {
       EXPECT_FALSE(s.window->Checked(Control::CheckBox1));
       EXPECT_TRUE(s.window->Visible(Control::SpeedButton1));
       EXPECT_FALSE(s.window->Visible(Control::SpeedButton3));
     }},
    {"release Output 1, box clear", Nothing, [](Session& s) { s.Release(1); },
     Transfer(kOff, kOff), Nothing},
    {"press and release Output 1, box clear", Nothing,
     [](Session& s) {
       s.Press(1);
       s.Release(1);
     },
     Join({Transfer(kLevel0, kOff), Transfer(kLevel0, kOff), Transfer(kOff, kOff),
           Transfer(kOff, kOff)}),
     Nothing},
    {"press and release Output 1, box ticked: the latch is gone",
     [](Session& s) { s.Tick(Control::CheckBox1); },
     [](Session& s) {
       s.Press(1);
       s.Release(1);
     },
     Join({Transfer(kLevel0, kOff), Transfer(kOff, kOff), Transfer(kOff, kOff)}),
     [](Session& s) { EXPECT_FALSE(s.window->Checked(Control::CheckBox1)); }},
    {"type 85 into emptied intensity edit",
     [](Session& s) {
       s.Tick(Control::CheckBox1);
       s.Empty(Control::Edit2);
     },
     [](Session& s) { s.Type(Control::Edit2, "85"); },
     Join({Transfer(kLevel8, kOff), Transfer(kLevel85, kOff)}),
     [](Session& s) {
       EXPECT_EQ(State.Level1, 85);
       EXPECT_EQ(s.window->Position(Control::ScrollBar1), 15);
     }},
    {"emptying the intensity edit reads level 0",
     [](Session& s) { s.window->SetText(Control::Edit2, "50"); },
     [](Session& s) { s.Empty(Control::Edit2); }, Transfer(kOff, kOff),
     [](Session& s) {
       EXPECT_EQ(State.Level1, 0);
       EXPECT_EQ(s.window->Position(Control::ScrollBar1), 100);
     }},
    {"intensity 150 stays as typed, bar at the top",
     [](Session& s) { s.Tick(Control::CheckBox1); },
     [](Session& s) { s.window->SetText(Control::Edit2, "150"); }, Transfer(kFull, kOff),
     [](Session& s) {
       EXPECT_EQ(State.Level1, 150);
       EXPECT_EQ(s.window->Position(Control::ScrollBar1), 0);
       EXPECT_EQ(s.window->Text(Control::Edit2), "150");
     }},
    {"intensity -20 stays as typed, bar at the bottom",
     [](Session& s) { s.Tick(Control::CheckBox1); },
     [](Session& s) { s.window->SetText(Control::Edit2, "-20"); },
     Transfer(kLevelMinus20, kOff),
     [](Session& s) {
       EXPECT_EQ(State.Level1, -20);
       EXPECT_EQ(s.window->Position(Control::ScrollBar1), 100);
       EXPECT_EQ(s.window->Text(Control::Edit2), "-20");
     }},
    {"intensity 70000 keeps its low 16 bits", Nothing,
     [](Session& s) { s.window->SetText(Control::Edit2, "70000"); }, Transfer(kOff, kOff),
     [](Session&) { EXPECT_EQ(State.Level1, 4464); }},
    {"three arrow clicks from position 10",
     [](Session& s) {
       s.Tick(Control::CheckBox1);
       s.window->SetPosition(Control::ScrollBar1, 10);
     },
     [](Session& s) {
       for (int i = 0; i < 3; ++i) s.ClickLowerArrow(Control::ScrollBar1);
     },
     Join({Transfer(kLevel89, kOff), Transfer(kLevel88, kOff), Transfer(kLevel87, kOff)}),
     [](Session& s) { EXPECT_EQ(s.window->Text(Control::Edit2), "87"); }},
    {"bar moved to the text already in the edit", Nothing,
     [](Session& s) { s.window->SetPosition(Control::ScrollBar1, 100); }, {},
     [](Session&) { EXPECT_EQ(State.Level1, 0); }},
    {"first arrow click after start-up",
     [](Session& s) { s.Tick(Control::CheckBox1); },
     [](Session& s) { s.ClickLowerArrow(Control::ScrollBar1); }, Transfer(kFull, kOff),
     [](Session& s) {
       EXPECT_EQ(State.Level1, 99);
       EXPECT_EQ(s.window->Text(Control::Edit2), "99");
     }},
    {"type 1500 into emptied frequency edit",
     [](Session& s) { s.Empty(Control::Edit1); },
     [](Session& s) { s.Type(Control::Edit1, "1500"); },
     Join({Frequency(111, "DC 05 00 00"), Transfer(kOff, kOff)}),
     [](Session&) { EXPECT_EQ(State.Freq1, 1500.0); }},
    {"channel 2: type 1500 into emptied frequency edit",
     [](Session& s) { s.Empty(Control::Edit3); },
     [](Session& s) { s.Type(Control::Edit3, "1500"); },
     Join({Frequency(112, "DC 05 00 00"), Transfer(kOff, kOff)}),
     [](Session&) {
       EXPECT_EQ(State.Freq2, 1500.0);
       EXPECT_EQ(State.Freq1, 1000.0);
     }},
    {"channel 2: tick box, type 85 into emptied intensity edit",
     [](Session& s) {
       s.Tick(Control::CheckBox2);
       s.Empty(Control::Edit4);
     },
     [](Session& s) { s.Type(Control::Edit4, "85"); },
     Join({Transfer(kOff, kLevel8), Transfer(kOff, kLevel85)}),
     [](Session& s) {
       EXPECT_EQ(State.Level2, 85);
       EXPECT_EQ(State.Level1, 0);
       EXPECT_EQ(s.window->Position(Control::ScrollBar2), 15);
       EXPECT_EQ(s.window->Position(Control::ScrollBar1), 0);
     }},
    {"channel 2: press and release Output 2, box clear", Nothing,
     [](Session& s) {
       s.Press(2);
       s.Release(2);
     },
     Join({Transfer(kOff, kLevel0), Transfer(kOff, kLevel0), Transfer(kOff, kOff),
           Transfer(kOff, kOff)}),
     [](Session& s) { EXPECT_FALSE(s.window->Checked(Control::CheckBox1)); }},
    {"both channels on: one transfer carries both",
     [](Session& s) {
       s.Tick(Control::CheckBox1);
       s.window->SetText(Control::Edit2, "70");
     },
     [](Session& s) { s.Tick(Control::CheckBox2); }, Transfer("CD CC CC 3D", kLevel0),
     Nothing},
    {"raised Updating: edits and bars do nothing",
     [](Session&) { State.Updating = true; },
     [](Session& s) {
       s.window->SetText(Control::Edit2, "50");
       s.window->SetText(Control::Edit1, "2000");
       s.window->SetPosition(Control::ScrollBar1, 30);
     },
     {},
     [](Session& s) {
       State.Updating = false;
       EXPECT_EQ(State.Level1, 0);
       EXPECT_EQ(State.Freq1, 1000.0);
       EXPECT_EQ(s.window->Text(Control::Edit2), "50");
     }},
};

TEST(ChannelControls, TrafficPerOperatorAction) {
  for (const auto& row : kTrafficRows) {
    SCOPED_TRACE(row.name);
    Session s;
    row.arrange(s);
    s.device.Clear();
    row.act(s);
    EXPECT_EQ(s.device.calls, row.calls);
    row.check(s);
    // The output flags follow the boxes whenever no handler runs.
    EXPECT_EQ(State.Out1On, s.window->Checked(Control::CheckBox1));
    EXPECT_EQ(State.Out2On, s.window->Checked(Control::CheckBox2));
  }
}

struct FrequencyCase {
  const char* text;
  const char* payload;  // null: refused, nothing sent
  double stored;        // Freq1 afterwards
};

const FrequencyCase kFrequencyCases[] = {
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

TEST(ChannelControls, FrequencyEditAcceptsAndRounds) {
  for (const auto& c : kFrequencyCases) {
    SCOPED_TRACE(c.text);
    Session s;
    s.window->SetText(Control::Edit1, c.text);
    Calls expected;
    if (c.payload) expected = Join({Frequency(111, c.payload), Transfer(kOff, kOff)});
    EXPECT_EQ(s.device.calls, expected);
    EXPECT_EQ(State.Freq1, c.stored);
    EXPECT_EQ(s.window->Text(Control::Edit1), c.text);
  }
}

TEST(FrequencyPresets, TextForEveryIndex) {
  struct {
    int16_t index;
    const char* text;
    int16_t after;
  } const cases[] = {
      {1, "250", 1},    {2, "500", 2},    {3, "750", 3},      {4, "1000", 4},
      {5, "1500", 5},   {6, "2000", 6},   {7, "3000", 7},     {8, "4000", 8},
      {9, "6000", 9},   {10, "8000", 10}, {11, "10000", 11},  {12, "250", 1},
      {0, "250", 1},    {-1, "250", 1},   {32767, "250", 1},  {-32768, "250", 1},
  };
  for (const auto& c : cases) {
    int16_t index = c.index;
    EXPECT_EQ(PresetFrequencyText(index), c.text) << c.index;
    EXPECT_EQ(index, c.after) << c.index;
  }
}

TEST(FrequencyPresets, CycleOfElevenFromStartThenAgain) {
  Session s;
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
    s.device.Clear();
    s.Preset(1);
    EXPECT_EQ(s.window->Text(Control::Edit1), step.text);
    EXPECT_EQ(s.device.calls, Join({Frequency(111, step.payload), Transfer(kOff, kOff)}));
    EXPECT_EQ(State.Preset1, press <= 11 ? press : press - 11);
  }
  EXPECT_EQ(State.Preset2, 0);
  EXPECT_EQ(s.window->Text(Control::Edit3), "1000");
}

TEST(FrequencyPresets, TextAlreadyInTheEditSendsNothingButAdvances) {
  Session s;
  s.Preset(1);                                        // "250"
  s.window->OperatorChangedText(Control::Edit1, "500");  // typed by hand
  s.device.Clear();
  s.Preset(1);  // "500" again
  EXPECT_TRUE(s.device.calls.empty());
  EXPECT_EQ(State.Preset1, 2);
  s.Preset(1);
  EXPECT_EQ(s.window->Text(Control::Edit1), "750");
}

TEST(FrequencyPresets, ChannelsAreIndependent) {
  Session s;
  s.Preset(1);
  s.Preset(1);
  s.device.Clear();
  s.Preset(2);
  EXPECT_EQ(s.device.calls, Join({Frequency(112, "FA 00 00 00"), Transfer(kOff, kOff)}));
  EXPECT_EQ(State.Preset1, 2);
  EXPECT_EQ(State.Preset2, 1);
  EXPECT_EQ(s.window->Text(Control::Edit1), "500");
  EXPECT_EQ(s.window->Text(Control::Edit3), "250");
  EXPECT_EQ(State.Freq1, 500.0);
  EXPECT_EQ(State.Freq2, 250.0);
}

}  // namespace
