// The device connection through the real window: the calibration path's
// argument, the output push's bytes and indicators, the read-back, the
// version text's bound and the Qt timer. The start-up, "DLL Version", the
// distortion captions and closing are rows of the window behaviour tables.
#include <QTimer>
#include <algorithm>
#include <climits>
#include <iterator>

#include "core/DeviceConnection.h"
#include "tests/TrafficText.h"
#include "tests/WindowFixture.h"

namespace {

using traffic::Calls;
using traffic::kFull;
using traffic::kLevel0;
using traffic::kOff;
using traffic::Transfer;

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
      {90, true, kFull, true},      {150, true, kFull, true},
      {32767, true, kFull, true},   {70, true, "CD CC CC 3D", true},
      {0, true, kLevel0, true},     {-813, true, "01 00 00 00", true},
      {-814, true, kOff, false},    {-32768, true, kOff, false},
      {90, false, kOff, false},     {0, false, kOff, false},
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
      const Control off = channel == 1 ? Control::SpeedButton1 : Control::SpeedButton2;
      const Control lit = channel == 1 ? Control::SpeedButton3 : Control::SpeedButton4;
      EXPECT_EQ(driver->Shown(off), !c.indicatorOn) << "level " << c.level;
      EXPECT_EQ(driver->Shown(lit), c.indicatorOn) << "level " << c.level;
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

// The text is never read past its 255th byte, so an unterminated buffer of
// exactly 255 bytes is safe. ("DLL Version" itself is a row of the window
// behaviour tables.)
TEST(VersionText, ReadAtMost255Bytes) {
  char unterminated[255];
  std::fill(std::begin(unterminated), std::end(unterminated), 'u');
  EXPECT_EQ(DeviceVersionText(unterminated), std::string(255, 'u'));
}

// The Qt timer ticks every second from the window's creation; closing stops
// it and clears its interval. (That closing stops the timer on every front
// end is a row of the window behaviour tables.)
TEST_F(Connection, TheQtTimerTicksEverySecondUntilTheWindowCloses) {
  EXPECT_TRUE(window->timer()->isActive());
  EXPECT_EQ(window->timer()->interval(), 1000);
  driver->CloseBox();
  EXPECT_FALSE(window->timer()->isActive());
  EXPECT_EQ(window->timer()->interval(), 0);
}

}  // namespace
