// The window's behaviour as an operator meets it (one of the files of the
// window behaviour tables, run on every front end): plan runs from the
// window.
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
  EXPECT_EQ(Count(log, "time,unit,plan,step,check,measured,low,high,verdict\n"), 1);
  EXPECT_EQ(Count(log, ",SN-0001,Window run,"), 5) << log;
  EXPECT_EQ(Count(log, ",SN-0001,Window run,,verdict,,,,FAIL\n"), 1) << log;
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
  EXPECT_EQ(Count(log, ",verdict,,,,FAIL\n"), 2);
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
  EXPECT_EQ(Count(Log(), ",SN-0001,Window run,,verdict,,,,ABORTED\n"), 1) << Log();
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
  EXPECT_EQ(Count(Log(), ",SN-0001,Window run,,verdict,,,,ABORTED\n"), 1) << Log();
}

}  // namespace
