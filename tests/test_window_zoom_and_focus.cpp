// The window's behaviour as an operator meets it (one of the files of the
// window behaviour tables, run on every front end): zoom and cursor, a whole
// Tab walk against the layout's table, and presses that labels and panels
// keep.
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

// Every stop shows that it holds the focus: its picture once Tab has moved
// the focus to it differs from its picture while the stop before held it.
// The result panel covers the spectrum's scroll bars: its own stops are
// walked with it shown, the others with it hidden.
TEST_F(TabOrderWalk, EveryStopShowsAMarkWhileItHoldsTheFocus) {
  for (const bool inPanel : {false, true}) {
    if (inPanel) driver->ChooseMenu(C::ShowTable1);
    driver->Focus(C::Button11);  // the last stop outside the panel
    for (Control stop : TabOrder()) {
      if ((LayoutOf(stop).parent == C::Panel3) != inPanel) continue;
      SCOPED_TRACE(LayoutOf(stop).name);
      const std::vector<uint32_t> without = driver->ControlPixels(stop);
      driver->Press(Key::Tab);
      ASSERT_EQ(driver->Focused(), stop);
      const std::vector<uint32_t> with = driver->ControlPixels(stop);
      EXPECT_EQ(with.size(), without.size());
      if (!with.empty()) {  // a screen shows it
        EXPECT_NE(with, without);
      }
    }
  }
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

}  // namespace
