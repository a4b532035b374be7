// The device connection through the real window: start-up, output push,
// version text, captions and close.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <climits>

#include "core/DeviceConnection.h"
#include "tests/TrafficText.h"
#include "tests/WindowFixture.h"

namespace {

using traffic::Calls;
using traffic::Join;
using traffic::kFull;
using traffic::kLevel0;
using traffic::kOff;
using traffic::Transfer;

TEST(StartUp, TrafficStateAndControls) {
  ResetMeasurementState();
  FakeDevice device;
  RecordingPlatform platform;
  platform.currentDirectory = "/home/lab/bench";
  QtMainWindow window;
  EXPECT_TRUE(device.calls.empty()) << "nothing is sent before the window is shown";
  window.show();

  EXPECT_EQ(device.calls, Join({{"Initialize 47 /home/lab/bench/Sample020_CalibrationModule.OUT"},
                                Transfer(kOff, kOff)}));
  EXPECT_EQ(platform.sleeps, (std::vector<int>{100}));
  EXPECT_TRUE(platform.messages.empty());

  EXPECT_EQ(QtEdit(window, Control::Edit2)->text(), "0");
  EXPECT_EQ(QtEdit(window, Control::Edit4)->text(), "0");
  EXPECT_EQ(QtEdit(window, Control::Edit1)->text(), "1000");
  EXPECT_EQ(QtEdit(window, Control::Edit3)->text(), "1000");
  EXPECT_EQ(QtBar(window, Control::ScrollBar1)->value(), 0) << "the scroll bars keep their form position";
  EXPECT_EQ(QtBar(window, Control::ScrollBar2)->value(), 0);
  EXPECT_FALSE(QtPicture(window, Control::SpeedButton1)->isHidden());
  EXPECT_TRUE(QtPicture(window, Control::SpeedButton3)->isHidden());
  EXPECT_FALSE(QtPicture(window, Control::SpeedButton2)->isHidden());
  EXPECT_TRUE(QtPicture(window, Control::SpeedButton4)->isHidden());

  EXPECT_EQ(State.FullScaleCounts, 32768.0);
  EXPECT_EQ(State.FullScaleVolts, 10.0);
  EXPECT_EQ(State.SampleRate, 24000.0);
  EXPECT_EQ(State.FftSize, 8192);
  EXPECT_EQ(State.BinWidth, 2.9296875);
  EXPECT_EQ(State.WorkDir, "/home/lab/bench");
  EXPECT_EQ(State.Sensitivity, 5.0);
  EXPECT_EQ(State.SpectrumZoom, 1);
  EXPECT_EQ(State.TimeZoom, 1);
  EXPECT_EQ(State.Freq1, 1000.0);
  EXPECT_EQ(State.Freq2, 1000.0);
  EXPECT_EQ(State.Level1, 0);
  EXPECT_EQ(State.Level2, 0);
  EXPECT_FALSE(State.Updating);
  EXPECT_EQ(State.AudioANC, &window.form());
  EXPECT_NE(State.DeviceLibHandle, nullptr) << "the simulated module lies beside the tests";

  EXPECT_EQ(window.Action(Control::StimulusSamplingRate1)->text(), "Sampling Rate:    24000 Hz");
  EXPECT_EQ(window.Action(Control::Microphone1)->text(), "&Microphone Sensitivity: 5.0000 V/Pa");
  EXPECT_EQ(window.Action(Control::DistortionCalculation1)->text(), "&Distortion Calculation: Harmonic (THD)");
  ResetMeasurementState();
}

TEST(StartUp, CalibrationPathArgument) {
  auto root = CalibrationPathArgument("/");
  EXPECT_EQ(root[0], 33);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(root.data() + 1), root[0]),
            "//Sample020_CalibrationModule.OUT");

  std::string longDirectory = "/" + std::string(300, 'd');
  auto cut = CalibrationPathArgument(longDirectory);
  EXPECT_EQ(cut[0], 255);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(cut.data() + 1), 255),
            longDirectory.substr(0, 255));

  // 223 bytes of directory plus the 32-byte name is exactly 255: nothing cut.
  std::string exact = "/" + std::string(222, 'e');
  auto whole = CalibrationPathArgument(exact);
  EXPECT_EQ(whole[0], 255);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(whole.data() + 1), 255),
            exact + "/Sample020_CalibrationModule.OUT");
}

class Connection : public WindowFixture {};

TEST_F(Connection, AmplitudeBytesPerLevel) {
  struct Case {
    int level;
    bool on;
    const char* bytes;
    bool indicatorOn;
  };
  const Case cases[] = {
      {90, true, kFull, true},    {150, true, kFull, true},
      {32767, true, kFull, true}, {70, true, "CD CC CC 3D", true},
      {0, true, kLevel0, true},   {-813, true, "01 00 00 00", true},
      {-814, true, kOff, false},  {-32768, true, kOff, false},
      {90, false, kOff, false},   {0, false, kOff, false},
  };
  for (const Case& c : cases) {
    for (int channel : {1, 2}) {
      State.Level1 = channel == 1 ? c.level : 0;
      State.Level2 = channel == 2 ? c.level : 0;
      State.Out1On = channel == 1 && c.on;
      State.Out2On = channel == 2 && c.on;
      TakeCalls();
      SendOutputState();
      EXPECT_EQ(TakeCalls(), channel == 1 ? Transfer(c.bytes, kOff) : Transfer(kOff, c.bytes))
          << "level " << c.level << " on " << c.on << " channel " << channel;
      QToolButton* off = QtPicture(*window, channel == 1 ? Control::SpeedButton1 : Control::SpeedButton2);
      QToolButton* lit = QtPicture(*window, channel == 1 ? Control::SpeedButton3 : Control::SpeedButton4);
      EXPECT_EQ(off->isHidden(), c.indicatorOn) << "level " << c.level;
      EXPECT_EQ(lit->isHidden(), !c.indicatorOn) << "level " << c.level;
    }
  }
}

TEST_F(Connection, ReadBackFetchesAtMostTheBuffer) {
  const std::pair<int, const char*> cases[] = {
      {0, nullptr},        {2, nullptr},         {3, "Get 1"},          {6, "Get 2"},
      {10, "Get 2"},       {14, "Get 4"},        {8, "Get 2"},          {40000, "Get 10000"},
      {40004, "Get 10000"}, {INT_MAX, "Get 10000"}, {-4, nullptr},      {INT_MIN, nullptr},
  };
  for (auto [bytes, fetch] : cases) {
    device.rxResult = [bytes = bytes](int) { return bytes; };
    TakeCalls();
    SendOutputState();
    Calls expected = Transfer(kOff, kOff);
    if (fetch) expected.push_back(fetch);
    EXPECT_EQ(TakeCalls(), expected) << bytes << " bytes";
  }
}

TEST_F(Connection, VersionText) {
  std::string exactly255(255, 'v');
  std::string longer = std::string(300, 'w');
  struct Case {
    const char* pointer;
    std::string shown;
  };
  const Case cases[] = {
      {nullptr, ""},
      {"Simulated Module 1.0", "Simulated Module 1.0"},
      {exactly255.c_str(), exactly255},
      {longer.c_str(), longer.substr(0, 255)},
  };
  for (const Case& c : cases) {
    device.version = c.pointer;
    platform.messages.clear();
    TakeCalls();
    QtButton(*window, Control::Button12)->click();
    EXPECT_EQ(TakeCalls(), (Calls{"DLLVer"}));
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0], c.shown);
  }
  // The text is never read past its 255th byte, so an unterminated buffer of
  // exactly 255 bytes is safe.
  char unterminated[255];
  std::fill(std::begin(unterminated), std::end(unterminated), 'u');
  EXPECT_EQ(DeviceVersionText(unterminated), std::string(255, 'u'));
}

TEST_F(Connection, DistortionModeCommandsRewriteCaptions) {
  TakeCalls();
  window->Action(Control::All1)->trigger();
  EXPECT_EQ(State.DistortionMode, 1);
  EXPECT_EQ(window->Action(Control::DistortionCalculation1)->text(), "&Distortion Calculation: Total (TDC)");
  // The sensitivity caption is brought up to date by either command.
  State.Sensitivity = 2000.0;
  window->Action(Control::Harmonic1)->trigger();
  EXPECT_EQ(State.DistortionMode, 0);
  EXPECT_EQ(window->Action(Control::DistortionCalculation1)->text(), "&Distortion Calculation: Harmonic (THD)");
  EXPECT_EQ(window->Action(Control::Microphone1)->text(), "&Microphone Sensitivity: 2000.0000 V/Pa");
  EXPECT_EQ(window->Action(Control::StimulusSamplingRate1)->text(), "Sampling Rate:    24000 Hz");
  window->Action(Control::Harmonic1)->trigger();
  EXPECT_EQ(window->Action(Control::DistortionCalculation1)->text(), "&Distortion Calculation: Harmonic (THD)");
  EXPECT_TRUE(TakeCalls().empty()) << "mode commands send nothing";
}

TEST_F(Connection, CloseSilencesOutputsWaitsStopsTimerAndCloses) {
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
      TearDown();
      SetUp();
      QtBox(*window, Control::CheckBox1)->setChecked(c.tick1);
      QtBox(*window, Control::CheckBox2)->setChecked(c.tick2);
      TakeCalls();
      platform.sleeps.clear();
      if (viaExit) {
        window->Action(Control::Exit1)->trigger();
      } else {
        window->close();
      }
      EXPECT_EQ(TakeCalls(), c.traffic) << c.tick1 << c.tick2 << " exit " << viaExit;
      EXPECT_EQ(platform.sleeps, (std::vector<int>{100}));
      EXPECT_FALSE(window->timer()->isActive());
      EXPECT_EQ(window->timer()->interval(), 0);
      EXPECT_FALSE(State.Out1On);
      EXPECT_FALSE(State.Out2On);
    }
  }
}

TEST_F(Connection, TimerRunsFromCreation) {
  EXPECT_TRUE(window->timer()->isActive());
  EXPECT_EQ(window->timer()->interval(), 1000);
}

}  // namespace
