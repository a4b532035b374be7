// The channel controls through the real window: each row is an operator
// action on the real controls (keystrokes into an edit, arrow clicks on a
// scroll bar, mouse buttons on "Output", a tick of the box, a click on "fn")
// from a stated start, and the exact device calls it causes.
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <initializer_list>

#include "tests/TrafficText.h"
#include "tests/WindowFixture.h"

namespace {

using namespace traffic;

// Operator actions on real controls.
void Empty(QLineEdit* edit) {
  // Selecting everything first makes the removal a single text change. Deleting character by
  // character would pass through shorter texts such as "100", each of them a change of its own.
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
}
// Keys are appended: end(false) puts the cursor behind the existing text without selecting it.
// Every key is a change of its own, so "1500" passes through "1", "15" and "150" on the way.
void Type(QLineEdit* edit, const char* keys) {
  edit->setFocus();
  edit->end(false);
  QTest::keyClicks(edit, keys);
}
// The point is in the bar's own coordinates: the middle of its width, three pixels above its
// bottom edge, which is inside the lower arrow.
void ClickLowerArrow(QScrollBar* bar) {
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 3));
}
// The click toggles, so a second Tick would clear the box again.
void Tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton); }
void PressAndRelease(QPushButton* button, Qt::MouseButton mouseButton) {
  QTest::mousePress(button, mouseButton);
  QTest::mouseRelease(button, mouseButton);
}

// One table entry. Calls caused by arrange are discarded, those caused by act must equal calls in
// content and order, and check looks at the state afterwards.
struct Row {
  const char* name;
  std::function<void(QtMainWindow&)> arrange;
  std::function<void(QtMainWindow&)> act;
  Calls calls;
  std::function<void(QtMainWindow&)> check;
};

// Fills the arrange or check slot of a row that needs none; calling an empty std::function would
// throw.
void Nothing(QtMainWindow&) {}

const Row kRows[] = {
    {"TickBox", Nothing, [](QtMainWindow& w) { Tick(w.CheckBox1); }, Transfer(kLevel0, kOff),
     [](QtMainWindow& w) {
       // The box is on at intensity 0, which is a different transfer (kLevel0) from off (kOff).
       // The two pictures swap with it.
       EXPECT_TRUE(State.Out1On);
       EXPECT_TRUE(w.SpeedButton1->isHidden());
       EXPECT_FALSE(w.SpeedButton3->isHidden());
     }},
    {"SpaceOnFocusedBox", Nothing,
     [](QtMainWindow& w) {
       w.CheckBox2->setFocus();
       QTest::keyClick(w.CheckBox2, Qt::Key_Space);
     },
     Transfer(kOff, kLevel0), [](QtMainWindow&) { EXPECT_TRUE(State.Out2On); }},
    {"TypeFrequencyIntoEmptiedEdit", [](QtMainWindow& w) { Empty(w.Edit1); },
     [](QtMainWindow& w) { Type(w.Edit1, "1500"); },
     Join({Frequency(111, "DC 05 00 00"), Transfer(kOff, kOff)}),
     [](QtMainWindow& w) {
       // 1500 is 0x05DC, sent low byte first as DC 05 00 00. The partial texts "1", "15" and "150"
       // lie below 250 and send nothing, so one frequency and one transfer remain.
       EXPECT_EQ(w.Edit1->text(), "1500");
       EXPECT_EQ(State.Freq1, 1500.0);
     }},
    {"TypeFrequencyChannel2", [](QtMainWindow& w) { Empty(w.Edit3); },
     [](QtMainWindow& w) { Type(w.Edit3, "1500"); },
     Join({Frequency(112, "DC 05 00 00"), Transfer(kOff, kOff)}), Nothing},
    {"TypeRefusedFrequencies", Nothing,
     [](QtMainWindow& w) {
       Type(w.Edit1, " ");          // "1000 ": trailing space
       Empty(w.Edit1);
       Type(w.Edit1, "249.9");      // below 250 all the way
       Empty(w.Edit1);
       Type(w.Edit1, "250,0");      // accepted at "250", refused after the comma
     },
     Join({Frequency(111, "FA 00 00 00"), Transfer(kOff, kOff)}),
     [](QtMainWindow& w) { EXPECT_EQ(w.Edit1->text(), "250,0"); }},
    {"TypeIntensityIntoEmptiedEdit",
     [](QtMainWindow& w) {
       // The box is ticked first so that the typed levels show up in the transfers; with the
       // output off they would all read kOff.
       Tick(w.CheckBox1);
       Empty(w.Edit2);
     },
     [](QtMainWindow& w) { Type(w.Edit2, "85"); },
     Join({Transfer(kLevel8, kOff), Transfer(kLevel85, kOff)}),
     [](QtMainWindow& w) {
       // The bar runs opposite to the level: position = 100 - level, so 85 puts it at 15. That
       // move adds no third transfer, because the edit already holds "85".
       EXPECT_EQ(State.Level1, 85);
       EXPECT_EQ(w.ScrollBar1->value(), 15);
     }},
    {"TypeIntensityOutOfRangeStaysAsTyped", [](QtMainWindow& w) { Empty(w.Edit2); },
     [](QtMainWindow& w) { Type(w.Edit2, "-20"); },
     // "-" reads 0 (the bar is already at the bottom), then "-2", "-20"
     Join({Transfer(kOff, kOff), Transfer(kOff, kOff), Transfer(kOff, kOff)}),
     [](QtMainWindow& w) {
       // Level -20 asks for position 120, which clamps to 100, where the bar already stands. With
       // no bar move, nothing writes a level back over the typed "-20".
       EXPECT_EQ(State.Level1, -20);
       EXPECT_EQ(w.ScrollBar1->value(), 100);
       EXPECT_EQ(w.Edit2->text(), "-20");
     }},
    {"ThreeArrowClicksFromPosition10",
     [](QtMainWindow& w) {
       // Position 10 stands for level 90. Reaching it here keeps the traffic of the tick and of
       // the move out of the comparison.
       Tick(w.CheckBox1);
       w.ScrollBar1->setValue(10);
     },
     [](QtMainWindow& w) {
       // The bar steps 10, 11, 12, 13, giving levels 89, 88 and 87 with one transfer each.
       for (int i = 0; i < 3; ++i) ClickLowerArrow(w.ScrollBar1);
     },
     Join({Transfer(kLevel89, kOff), Transfer(kLevel88, kOff), Transfer(kLevel87, kOff)}),
     [](QtMainWindow& w) {
       EXPECT_EQ(w.Edit2->text(), "87");
       EXPECT_EQ(w.ScrollBar1->value(), 13);
     }},
    {"BarMoveToTheTextAlreadyInTheEdit", Nothing,
     [](QtMainWindow& w) { QTest::keyClick(w.ScrollBar1, Qt::Key_End); }, {},
     [](QtMainWindow& w) {
       // The bar starts at 0 and End takes it to 100, which is level 0. The edit already reads
       // "0", so its text does not change and no call follows.
       EXPECT_EQ(w.ScrollBar1->value(), 100);
       EXPECT_EQ(w.Edit2->text(), "0");
     }},
    {"FirstArrowClickAfterStartUp", [](QtMainWindow& w) { Tick(w.CheckBox1); },
     [](QtMainWindow& w) { ClickLowerArrow(w.ScrollBar1); }, Transfer(kFull, kOff),
     [](QtMainWindow& w) {
       // At start-up the bar stands at 0, the place of level 100, while the edit reads "0". The
       // first step down therefore gives 100 - 1 = 99, not a level near 0.
       EXPECT_EQ(State.Level1, 99);
       EXPECT_EQ(w.Edit2->text(), "99");
     }},
    {"PressAndReleaseBoxClear", Nothing,
     [](QtMainWindow& w) { PressAndRelease(w.Button1, Qt::LeftButton); },
     Join({Transfer(kLevel0, kOff), Transfer(kLevel0, kOff), Transfer(kOff, kOff),
           Transfer(kOff, kOff)}),
     [](QtMainWindow& w) {
       // Press and release each send two transfers here, as each also changes the box. With the
       // box already ticked the press changes nothing there and sends only one, as the next row
       // shows.
       EXPECT_FALSE(w.CheckBox1->isChecked());
       EXPECT_FALSE(w.SpeedButton1->isHidden());
       EXPECT_TRUE(w.SpeedButton3->isHidden());
     }},
    {"PressAndReleaseBoxTicked", [](QtMainWindow& w) { Tick(w.CheckBox1); },
     [](QtMainWindow& w) { PressAndRelease(w.Button1, Qt::LeftButton); },
     Join({Transfer(kLevel0, kOff), Transfer(kOff, kOff), Transfer(kOff, kOff)}),
     [](QtMainWindow& w) { EXPECT_FALSE(w.CheckBox1->isChecked()) << "the latch is gone"; }},
    {"PressHeldShowsOutputOn", Nothing,
     [](QtMainWindow& w) { QTest::mousePress(w.Button1, Qt::LeftButton); },
     Join({Transfer(kLevel0, kOff), Transfer(kLevel0, kOff)}),
     [](QtMainWindow& w) {
       EXPECT_TRUE(w.CheckBox1->isChecked());
       EXPECT_TRUE(w.SpeedButton1->isHidden());
       EXPECT_FALSE(w.SpeedButton3->isHidden());
       // The button is let go only after the held state has been checked. The calls of this
       // release come after the comparison and do not count for the row.
       QTest::mouseRelease(w.Button1, Qt::LeftButton);
     }},
    {"RightButtonActsLikeLeft", Nothing,
     [](QtMainWindow& w) { PressAndRelease(w.Button2, Qt::RightButton); },
     Join({Transfer(kOff, kLevel0), Transfer(kOff, kLevel0), Transfer(kOff, kOff),
           Transfer(kOff, kOff)}),
     Nothing},
    {"MiddleButtonActsLikeLeft", Nothing,
     [](QtMainWindow& w) { PressAndRelease(w.Button1, Qt::MiddleButton); },
     Join({Transfer(kLevel0, kOff), Transfer(kLevel0, kOff), Transfer(kOff, kOff),
           Transfer(kOff, kOff)}),
     Nothing},
    {"SpaceOnFocusedOutputButtonDoesNothing", Nothing,
     [](QtMainWindow& w) {
       // A focused push button normally reacts to Space; the output must follow the mouse buttons
       // only.
       w.Button1->setFocus();
       QTest::keyClick(w.Button1, Qt::Key_Space);
     },
     {},
     [](QtMainWindow& w) {
       EXPECT_FALSE(State.Out1On);
       EXPECT_FALSE(w.CheckBox1->isChecked());
     }},
    {"PresetButtonFirstPress", Nothing, [](QtMainWindow& w) { QTest::mouseClick(w.Button5, Qt::LeftButton); },
     Join({Frequency(111, "FA 00 00 00"), Transfer(kOff, kOff)}),
     [](QtMainWindow& w) {
       EXPECT_EQ(w.Edit1->text(), "250");
       EXPECT_EQ(w.Edit3->text(), "1000");
     }},
    {"PresetButtonChannel2", [](QtMainWindow& w) { QTest::mouseClick(w.Button5, Qt::LeftButton); },
     [](QtMainWindow& w) { QTest::mouseClick(w.Button6, Qt::LeftButton); },
     Join({Frequency(112, "FA 00 00 00"), Transfer(kOff, kOff)}),
     [](QtMainWindow& w) {
       // The presets are counted per channel: after Button5 in arrange, channel 2 still begins
       // with its own first preset, 250.
       EXPECT_EQ(w.Edit3->text(), "250");
       EXPECT_EQ(State.Preset1, 1);
       EXPECT_EQ(State.Preset2, 1);
     }},
    // QLineEdit reports a replacement of the selection by the same text as a
    // change; it is none, and nothing may be sent.
    {"RetypingTheSameTextSendsNothing", Nothing,
     [](QtMainWindow& w) {
       w.Edit2->selectAll();
       QTest::keyClick(w.Edit2, Qt::Key_0);  // "0" over "0"
       w.Edit1->selectAll();
       // Pasting replaces the whole selection in one step. Typing "1000" would pass through "1",
       // "10" and "100", which are real changes.
       QApplication::clipboard()->setText("1000");
       QTest::keyClick(w.Edit1, Qt::Key_V, Qt::ControlModifier);  // "1000" over "1000"
     },
     {},
     [](QtMainWindow& w) {
       EXPECT_EQ(w.Edit2->text(), "0");
       EXPECT_EQ(w.Edit1->text(), "1000");
     }},
};

class WindowTraffic : public WindowFixture, public ::testing::WithParamInterface<Row> {};

// The first TakeCalls empties the log of start-up and arrange traffic, so the second returns what
// act alone caused.
TEST_P(WindowTraffic, ExactDeviceCalls) {
  const Row& row = GetParam();
  row.arrange(*window);
  TakeCalls();
  row.act(*window);
  EXPECT_EQ(TakeCalls(), row.calls);
  row.check(*window);
  // Holds for every row, whatever its action: the output flags and the boxes agree at the end.
  EXPECT_EQ(State.Out1On, window->CheckBox1->isChecked());
  EXPECT_EQ(State.Out2On, window->CheckBox2->isChecked());
}

// The row names become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(OperatorActions, WindowTraffic, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
