// The toolkit-free window's own interface, with a recording front end: the
// change rule every front end relies on (a write that really changes a value
// runs its handler before it returns, an unchanged write or a report of the
// value already held runs nothing), the event table, what an expose and the
// result panel report to the front end and in which order, the focus moved
// before a control hides, Tab from outside the order, and closing run once.
// What an operator meets is in the window behaviour tables
// (tests/test_window_*.cpp), which run on this window too.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/KesvoTest1.h"
#include "core/MeasurementState.h"
#include "tests/FakeDevice.h"
#include "tests/HeadlessWindow.h"
#include "testing/RecordingPlatform.h"
#include "tests/TrafficText.h"

namespace {

using namespace traffic;

class WindowLayer : public HeadlessWindowTest {};

// Each write and report, what the device saw and what the front end was told.
TEST_F(WindowLayer, TheChangeRule) {
  struct Row {
    const char* name;
    std::function<void(TAudioANC&)> act;
    Calls traffic;
    std::vector<std::string> shown;
  };
  const Row rows[] = {
      {"ProgramWritesNewText", [](TAudioANC& w) { w.SetText(Control::Edit1, "1500"); },
       Join({Frequency(111, "DC 05 00 00"), Transfer(kOff, kOff)}), {"Edit1 text 1500"}},
      {"ProgramWritesSameText", [](TAudioANC& w) { w.SetText(Control::Edit1, "1000"); }, {}, {}},
      {"OperatorTypesNewText", [](TAudioANC& w) { w.OperatorChangedText(Control::Edit3, "1500"); },
       Join({Frequency(112, "DC 05 00 00"), Transfer(kOff, kOff)}), {}},
      {"OperatorReportsTheHeldText",
       [](TAudioANC& w) { w.OperatorChangedText(Control::Edit3, "1000"); }, {}, {}},
      {"ProgramTicksBox", [](TAudioANC& w) { w.SetChecked(Control::CheckBox1, true); },
       Transfer(kLevel0, kOff), {"CheckBox1 checked", "SpeedButton1 hidden", "SpeedButton3 shown"}},
      {"ProgramTicksTickedBox",
       [](TAudioANC& w) {
         w.SetChecked(Control::CheckBox1, true);
         w.SetChecked(Control::CheckBox1, true);
         w.OperatorChecked(Control::CheckBox1, true);
       },
       Transfer(kLevel0, kOff), {"CheckBox1 checked", "SpeedButton1 hidden", "SpeedButton3 shown"}},
      {"ProgramMovesBarBeyondItsRange",
       [](TAudioANC& w) { w.SetPosition(Control::BinBar, 9000); }, {},
       {"BinBar position 4096"}},
      {"ProgramMovesBarBelowItsRangeAtZero",
       [](TAudioANC& w) { w.SetPosition(Control::BinBar, -5); }, {}, {}},
      {"OperatorMovesIntensityBar",
       [](TAudioANC& w) { w.OperatorScrolled(Control::ScrollBar2, 2); },
       Transfer(kOff, kOff), {"Edit4 text 98"}},
      {"OperatorReportsTheHeldPosition",
       [](TAudioANC& w) { w.OperatorScrolled(Control::ScrollBar2, 0); }, {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fresh();
    row.act(*window);
    EXPECT_EQ(TakeCalls(), row.traffic);
    EXPECT_EQ(frontEnd.shown, row.shown);
  }
}

TEST_F(WindowLayer, ARadioButtonTakesTheTickFromItsGroup) {
  window->OperatorChecked(Control::RadioButton2, true);
  EXPECT_FALSE(window->Checked(Control::RadioButton1));
  EXPECT_TRUE(window->Checked(Control::RadioButton2));
  window->OperatorChecked(Control::RadioButton1, false);  // the toolkit's report of the loser
  EXPECT_TRUE(window->Checked(Control::RadioButton2));
  window->SetChecked(Control::RadioButton1, true);
  EXPECT_FALSE(window->Checked(Control::RadioButton2));
  EXPECT_EQ(frontEnd.shown, (std::vector<std::string>{"RadioButton1 unchecked", "RadioButton1 checked",
                                                      "RadioButton2 unchecked"}))
      << "the window tells the front end about every radio button that changed";
  EXPECT_TRUE(TakeCalls().empty());
}

// Which events a front end reports for a control of each kind (the window's
// own for Form); a row for any other pair could never run its handler.
bool FrontEndReports(Control control, WindowEvent event) {
  using E = WindowEvent;
  if (control == Control::Form) {
    return event == E::Create || event == E::Show || event == E::Paint || event == E::Close ||
           event == E::MouseDown || event == E::MouseUp;
  }
  const ComponentLayout& layout = LayoutOf(control);
  switch (layout.kind) {
    case ComponentKind::Edit:
    case ComponentKind::VerticalScrollBar:
    case ComponentKind::HorizontalScrollBar:
      return event == E::Change;
    case ComponentKind::CheckBox:
      return event == E::Click;
    case ComponentKind::PushButton:
      return event == E::Click || event == E::MouseDown || event == E::MouseUp;
    case ComponentKind::MenuItem:
      return event == E::Click && std::string(layout.caption) != "-";
    case ComponentKind::Timer:
      return event == E::Timer;
    default:  // labels, panels, pictures, radio buttons, the list, menus, dialogs
      return false;
  }
}

TEST_F(WindowLayer, TheEventTableNamesEachHandlerOnceAndEachCanRun) {
  std::set<std::string> names;
  std::set<std::pair<Control, WindowEvent>> events;
  for (const EventRow& row : TAudioANC::EventTable()) {
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    EXPECT_TRUE(events.insert({row.control, row.event}).second) << row.name;
    EXPECT_NE(row.handler == nullptr, row.pointHandler == nullptr) << row.name;
    EXPECT_TRUE(FrontEndReports(row.control, row.event))
        << row.name << ": no front end reports this event for this control";
    if (row.control != Control::Form) {
      const std::string expected = std::string(LayoutOf(row.control).name);
      EXPECT_EQ(std::string(row.name).rfind(expected, 0), 0u) << row.name;
    }
  }
  EXPECT_FALSE(events.count({Control::RecordCont, WindowEvent::Click}));
}

TEST_F(WindowLayer, AnExposeRedrawsFromTheStateWithoutTraffic) {
  window->canvas().SetBrushColor(kRed);
  window->canvas().FillRect(0, 0, 565, 507);
  window->Exposed();
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_EQ(window->canvas().Pixel(500, 5), MakeRgb(240, 240, 240)) << "erased";
  EXPECT_EQ(window->canvas().Pixel(10, 240), kRed) << "the time plot's frame";
  EXPECT_TRUE(window->Visible(Control::StartBar)) << "the spectrum shows its scroll row";
  EXPECT_EQ(frontEnd.canvasCopies, 0) << "the front end copies after an expose itself";
}

// The result panel's place and lines reach the front end before it shows,
// so it never shows at its old place or with old lines; hiding it repaints.
// (Where it lies and what it lists is a row of the window behaviour tables.)
TEST_F(WindowLayer, TheResultPanelIsPlacedAndFilledBeforeItShows) {
  window->OperatorClicked(Control::ShowTable1);
  EXPECT_EQ(frontEnd.shown,
            (std::vector<std::string>{"Panel3 at 20,8", "ListBox1 lines 4096", "Panel3 shown"}));
  EXPECT_EQ(window->ListLines().size(), 4096u);
  frontEnd.shown.clear();
  window->OperatorClicked(Control::Button7);
  EXPECT_EQ(frontEnd.shown, (std::vector<std::string>{"Panel3 hidden"}));
  EXPECT_EQ(frontEnd.canvasCopies, 1) << "hiding the panel repaints";
}

TEST_F(WindowLayer, ExitAsksTheFrontEndToCloseAndClosingRunsOnce) {
  window->SetChecked(Control::CheckBox2, true);
  device.Clear();
  window->OperatorClicked(Control::Exit1);
  EXPECT_EQ(frontEnd.closes, 1);
  window->Closing();
  window->Closing();
  EXPECT_EQ(TakeCalls(), Join({Transfer(kOff, kOff), {"Close"}}));
  EXPECT_EQ(frontEnd.timerStops, 1);
  EXPECT_EQ(platform.sleeps, (std::vector<int>{100, 100}));
}

}  // namespace

namespace {

// The keyboard focus never stays on a control that is hidden: it moves on to
// the next reachable stop of the tab order first, wrapping round.
TEST_F(WindowLayer, HidingTheFocusedControlMovesTheFocusOnFirst) {
  struct Case {
    const char* name;
    Control focused;
    std::function<void(TAudioANC&)> hide;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"OK on the result panel", Control::Button7, [](TAudioANC& w) { w.OperatorClicked(Control::Button7); },
       {"Edit1 focused", "Panel3 hidden"}},
      {"the list of the result panel", Control::ListBox1,
       [](TAudioANC& w) { w.SetVisible(Control::Panel3, false); }, {"Edit1 focused", "Panel3 hidden"}},
      {"a zoom button", Control::Button9, [](TAudioANC& w) { w.SetVisible(Control::Button9, false); },
       {"Button10 focused", "Button9 hidden"}},
      {"focus elsewhere stays", Control::Edit3, [](TAudioANC& w) { w.SetVisible(Control::Panel3, false); },
       {"Panel3 hidden"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    window->OperatorClicked(Control::ShowTable1);
    frontEnd.shown.clear();
    frontEnd.focused = c.focused;
    c.hide(*window);
    ASSERT_GE(frontEnd.shown.size(), c.shown.size());
    EXPECT_EQ(std::vector<std::string>(frontEnd.shown.begin(), frontEnd.shown.begin() + c.shown.size()), c.shown);
  }
}

// Tab from where no stop is: from no focus the first stop, from a picture
// (no stop) backwards the last shown one. (The walks themselves are rows of
// the window behaviour tables.)
TEST_F(WindowLayer, TabFromOutsideTheOrderStartsAtItsEnds) {
  EXPECT_EQ(window->NextTabStop(Control::Form, true), Control::Edit1);
  EXPECT_EQ(window->NextTabStop(Control::SpeedButton1, false), Control::Button11);
  EXPECT_EQ(window->NextTabStop(Control::Edit1, false), Control::Button11);
  window->OperatorClicked(Control::ShowTable1);
  EXPECT_EQ(window->NextTabStop(Control::Button11, true), Control::ListBox1);
  EXPECT_EQ(window->NextTabStop(Control::Button13, true), Control::Edit1);
}

}  // namespace
