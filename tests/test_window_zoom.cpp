// Zoom, scroll, cursor and the result panel through the real window.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QFrame>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <string>

#include "core/Platform.h"
#include "tests/SimulatedModuleBinding.h"
#include "tests/WindowFixture.h"

namespace {

class Zoom : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    TakeCalls();  // the start-up traffic
    startBar = QtBar(*window, Control::StartBar);
    binBar = QtBar(*window, Control::BinBar);
    panel = QtPanel(*window, Control::Panel3);
    list = QtList(*window, Control::ListBox1);
  }
  void Click(Control button) { QtButton(*window, button)->click(); }

  void Drag(int x0, int x1, int y = 100) {
    QTest::mousePress(window->client(), Qt::LeftButton, {}, QPoint(x0, y));
    QTest::mouseRelease(window->client(), Qt::LeftButton, {}, QPoint(x1, y));
  }

  QScrollBar *startBar = nullptr, *binBar = nullptr;
  QFrame* panel = nullptr;
  QListWidget* list = nullptr;
};

TEST_F(Zoom, DragRightZoomsIntoTheDraggedRange) {
  Drag(115, 125);  // bins 1000 to 1100
  EXPECT_EQ(State.AnchorBin, 1000);
  EXPECT_EQ(binBar->value(), 1050);
  EXPECT_EQ(startBar->value(), 1000);
  EXPECT_EQ(State.SpectrumZoom, 10);
  // At zoom 10, 10 pixels are 10 bins: one more drag of 2 pixels is 2 bins
  // only (no zoom), then a drag of 20 pixels doubles the zoom.
  Drag(100, 102);
  EXPECT_EQ(State.SpectrumZoom, 10);
  EXPECT_EQ(binBar->value(), 1085);
  Drag(100, 120);
  EXPECT_EQ(State.SpectrumZoom, 20);
  EXPECT_EQ(startBar->value(), 1085);
  EXPECT_TRUE(TakeCalls().empty()) << "zooming never talks to the device";
}

TEST_F(Zoom, DragLeftHalvesTheZoomAndKeepsTheStart) {
  State.SpectrumZoom = 10;
  startBar->setValue(500);
  Drag(300, 280);  // bins 785 to 765
  EXPECT_EQ(State.SpectrumZoom, 5);
  EXPECT_EQ(binBar->value(), 765);
  EXPECT_EQ(startBar->value(), 500);
}

TEST_F(Zoom, ExactlyTenBinsChangesOnlyTheCursor) {
  Drag(115, 116);  // 1000 -> 1010
  EXPECT_EQ(State.SpectrumZoom, 1);
  EXPECT_EQ(startBar->value(), 0);
  EXPECT_EQ(binBar->value(), 1000);
  Drag(115, 114);  // 1000 -> 990
  EXPECT_EQ(State.SpectrumZoom, 1);
  EXPECT_EQ(binBar->value(), 1000);
}

TEST_F(Zoom, PressesOutsideTheAreaAreIgnored) {
  Drag(115, 125, 100);
  ASSERT_EQ(State.SpectrumZoom, 10);
  // A press outside keeps the anchor; the release inside compares with it.
  QTest::mousePress(window->client(), Qt::LeftButton, {}, QPoint(10, 100));
  EXPECT_EQ(State.AnchorBin, 1000);
  EXPECT_EQ(binBar->value(), 1050);
  QTest::mouseRelease(window->client(), Qt::LeftButton, {}, QPoint(40, 100));  // bin 1025
  EXPECT_EQ(State.SpectrumZoom, 20) << "1025 is more than 10 bins right of anchor 1000";
  EXPECT_EQ(binBar->value(), 1012);  // 12.5 goes to 12
  for (QPoint p : {QPoint(450, 100), QPoint(100, 50), QPoint(100, 170)}) {
    QTest::mousePress(window->client(), Qt::RightButton, {}, p);
    EXPECT_EQ(State.AnchorBin, 1000);
  }
}

TEST_F(Zoom, AnchorBeyondTheScrollRangeIsClamped) {
  Drag(425, 440);  // bins 4100 to 4250
  EXPECT_EQ(State.AnchorBin, 4100);
  EXPECT_EQ(startBar->value(), 4090);
  EXPECT_EQ(binBar->value(), 4096);
  EXPECT_EQ(State.SpectrumZoom, 10);
}

TEST_F(Zoom, NegativeBinKeepsTheAnchorAndClampsTheCursor) {
  binBar->setValue(300);
  QTest::mousePress(window->client(), Qt::LeftButton, {}, QPoint(12, 100));
  EXPECT_EQ(State.AnchorBin, -30);
  EXPECT_EQ(binBar->value(), 0);
}

TEST_F(Zoom, ButtonsZoomBothPlots) {
  for (int i = 0; i < 7; ++i) Click(Control::Button8);
  EXPECT_EQ(State.SpectrumZoom, 40);
  Click(Control::Button9);
  EXPECT_EQ(State.SpectrumZoom, 20);
  Click(Control::Button10);
  Click(Control::Button10);
  EXPECT_EQ(State.TimeZoom, 4);
  Click(Control::Button11);
  Click(Control::Button11);
  Click(Control::Button11);
  EXPECT_EQ(State.TimeZoom, 1);
  EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(Zoom, ResultPanelPlacementAndRefill) {
  EXPECT_TRUE(panel->isHidden());
  EXPECT_EQ(panel->x(), 560);
  window->Action(Control::ShowTable1)->trigger();
  EXPECT_FALSE(panel->isHidden());
  EXPECT_EQ(panel->geometry(), QRect(20, 8, 473, 377));
  ASSERT_EQ(list->count(), 4096);
  EXPECT_EQ(list->item(0)->text(), "   0.00 Hz     0.00dB SPL");
  window->Action(Control::ShowLastSpectra1)->trigger();  // refills in place while open
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text(), "Results From Multifrquency Sweep: ");
  EXPECT_EQ(list->item(1)->text(), "Click        0.00 dB SPL   Dif:     0 dB");
  Click(Control::Button7);
  EXPECT_TRUE(panel->isHidden());
  EXPECT_EQ(panel->x(), 20);
  EXPECT_TRUE(TakeCalls().empty());
}

}  // namespace

namespace {

// After a recording from the simulated module, the FFT table lists the very
// levels whose bars the plot drew.
TEST(TableAgreesWithPlot, LevelLinesMatchTheDrawnBars) {
  SimulatedModuleBinding module;
  ASSERT_TRUE(module.Bound()) << module.Reason();
  RecordingPlatform platform;
  platform.currentDirectory = SystemCurrentDirectory();
  auto window = ShowFreshWindow();
  QtEdit(*window, Control::Edit2)->setText("90");
  QtBox(*window, Control::CheckBox1)->setChecked(true);
  QtButton(*window, Control::Button3)->click();
  ASSERT_TRUE(platform.messages.empty());
  // Zoom 40 from bin 330: one bar every 4 pixels, bins 330 to 432 in view.
  QtBar(*window, Control::StartBar)->setValue(330);
  for (int i = 0; i < 6; ++i) QtButton(*window, Control::Button8)->click();
  ASSERT_EQ(State.SpectrumZoom, 40);
  QtBar(*window, Control::BinBar)->setValue(4000);  // cursor out of view: every bar is blue
  window->Action(Control::ShowTable1)->trigger();
  const QListWidget* list = QtList(*window, Control::ListBox1);
  ASSERT_EQ(list->count(), 4096);
  const Canvas& canvas = window->canvas();
  for (int bin = 330; bin <= 430; ++bin) {
    std::string line = list->item(bin)->text().toStdString();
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
  window->close();
  ResetMeasurementState();
}

}  // namespace
