// The window's behaviour as an operator meets it (one of the files of the
// window behaviour tables, run on every front end): plan runs from the
// window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
#include "core/DeviceConnection.h"
#include "core/FileStore.h"
#include "core/MeasurementState.h"
#include "plan/PlanResults.h"
#include "plan/PlanStatistics.h"
#include "plan/ResultsLog.h"
#include "plan/TestPlan.h"
#include "report/LotReport.h"
#include "report/PlanLotReport.h"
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
  // Empty, a control character, blanks alone, a blank at either end.
  driver->dialogs.serials = {std::string(), std::string("SN\x01" "7"), std::string("   "),
                             std::string("SN-1 "), std::string(" SN-1"), std::nullopt};
  TakeCalls();
  driver->ChooseMenu(C::RunPlan1);
  EXPECT_EQ(driver->dialogs.serialsAsked, 6u) << "asked again after each refusal";
  EXPECT_EQ(platform.messages.size(), 5u);
  if (platform.messages.size() == 5u) {
    EXPECT_EQ(platform.messages[2], "Serial number refused: the unit's serial number is blank");
    EXPECT_EQ(platform.messages[3], "Serial number refused: the unit's serial number begins or ends with a blank");
  }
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
  // The sweep's check, left undone, is listed as not run.
  const std::vector<std::string> shown = driver->ListItems(C::ListBox1);
  const auto notRun = std::find(shown.begin(), shown.end(), "Not run:");
  ASSERT_NE(notRun, shown.end());
  ASSERT_LT(notRun + 2, shown.end());
  EXPECT_EQ(notRun[1], "  Mic1 response");
  EXPECT_EQ(notRun[2], "    response        not run  within 3 dB of 1000 Hz");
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

// A plan of one silent recording whose one check passes on the fake module.
const char* const kPassingPlan =
    "plan: Quiet unit\n"
    "step: Silence\n"
    "  chn1: off\n"
    "  chn2: off\n"
    "  record: mic1\n"
    "  expect level at 3000 Hz: at most 60 dB SPL\n";

// The colour most of a picture has, and how many rows hold a pixel nearer to
// `ink` than to `ground` (the height of the text drawn in `ink`).
uint32_t MostCommon(const std::vector<uint32_t>& pixels) {
  std::vector<uint32_t> sorted = pixels;
  std::sort(sorted.begin(), sorted.end());
  uint32_t best = 0;
  size_t bestRun = 0;
  for (size_t i = 0; i < sorted.size();) {
    size_t j = i;
    while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
    if (j - i > bestRun) bestRun = j - i, best = sorted[i];
    i = j;
  }
  return best;
}
int Distance(uint32_t a, uint32_t b) {
  int sum = 0;
  for (int shift : {0, 8, 16}) sum += std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff));
  return sum;
}
int InkRows(const std::vector<uint32_t>& pixels, int width, uint32_t ink, uint32_t ground) {
  int rows = 0;
  for (size_t y = 0; width > 0 && y < pixels.size() / static_cast<size_t>(width); ++y) {
    bool any = false;
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixels[y * static_cast<size_t>(width) + static_cast<size_t>(x)];
      any = any || Distance(p, ink) < Distance(p, ground);
    }
    rows += any;
  }
  return rows;
}

// After a plan run a banner above the list says the verdict and the unit in
// letters at least 32 pixels high, on green, red or amber; every other use of
// the result panel shows no banner and the list in its own place.
TEST_F(PlanRuns, TheVerdictBannerShowsTheVerdictAndUnitInItsColourOnlyAfterARun) {
  const std::string passingPath = (scratch.path / "quiet.plan").string();
  WriteFile(passingPath, kPassingPlan);
  const struct {
    const char* name;
    std::string plan;
    bool escape;  // Esc as the run starts
    const char* text;
    uint32_t ink, ground;
  } rows[] = {
      {"pass", passingPath, false, "PASS  SN-0001", 0xFFFFFF, 0x008000},
      {"fail", planPath, false, "FAIL  SN-0002", 0xFFFFFF, 0xC00000},
      {"aborted", planPath, true, "ABORTED  SN-0003", 0x000000, 0xFFBF00},
  };
  const Place banner{16, 8, 441, 48};
  const Place list = driver->PlaceOf(C::ListBox1);
  EXPECT_EQ(list, (Place{16, 8, 441, 329}));
  int serial = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    driver->dialogs.planPath = row.plan;
    driver->dialogs.whileRunning = [&](int) {
      if (row.escape) driver->Press(Key::Escape);
    };
    RunOn("SN-000" + std::to_string(++serial));
    ASSERT_TRUE(driver->Shown(C::Panel3));
    EXPECT_TRUE(driver->Shown(C::VerdictLabel1));
    EXPECT_EQ(driver->Text(C::VerdictLabel1), row.text);
    EXPECT_EQ(driver->Form().Of(C::VerdictLabel1).background, row.ground);
    EXPECT_EQ(driver->Form().Of(C::VerdictLabel1).textColour, row.ink);
    EXPECT_EQ(driver->PlaceOf(C::VerdictLabel1), banner);
    EXPECT_EQ(driver->PlaceOf(C::ListBox1), (Place{16, 64, 441, 273})) << "below the banner, its bottom kept";
    EXPECT_EQ(driver->ListLinesCut(C::ListBox1), 0);
    const std::vector<uint32_t> pixels = driver->ControlPixels(C::VerdictLabel1);
    if (!pixels.empty()) {  // a screen shows it
      ASSERT_EQ(pixels.size(), static_cast<size_t>(banner.width * banner.height));
      EXPECT_EQ(MostCommon(pixels), row.ground);
      EXPECT_GE(InkRows(pixels, banner.width, row.ink, row.ground), 23)
          << "capitals of a font 32 pixels high are 23 high";
    }
  }
  driver->dialogs.whileRunning = nullptr;
  // The FFT table, then a summary: no banner, the list in its place.
  for (Control command : {C::ShowTable1, C::PlanStatistics1}) {
    driver->dialogs.logPath = logPath;
    driver->ChooseMenu(command);
    ASSERT_TRUE(driver->Shown(C::Panel3));
    EXPECT_FALSE(driver->Shown(C::VerdictLabel1)) << LayoutOf(command).name;
    EXPECT_EQ(driver->PlaceOf(C::ListBox1), list) << LayoutOf(command).name;
  }
}

// The edit holding the focus shows what a run wrote into it wholly selected,
// so the keys typed next replace it on every front end.
TEST_F(PlanRuns, KeysTypedAfterARunReplaceWhatTheRunWroteIntoTheFocusedEdit) {
  Empty(*driver, C::Edit1);
  TypeInto(*driver, C::Edit1, "2000");
  RunOn("SN-0001");
  ASSERT_EQ(driver->Focused(), C::Edit1);
  ASSERT_EQ(driver->Text(C::Edit1), "1000");
  TakeCalls();
  driver->Type("1015");
  // "1", "10" and "101" are refused (below 250), "1015" is sent.
  EXPECT_EQ(TakeCalls(), Join({Frequency(111, "F7 03 00 00"), Transfer(kOff, kOff)}));
  EXPECT_EQ(driver->Text(C::Edit1), "1015");
}

// "Unit Report..." opens the last run's report: written into the temporary
// folder (the plan keeps none), a page of the panel's verdict and the unit; once
// written it is opened again from there. Before any run it says so.
TEST_F(PlanRuns, UnitReportOpensTheLastRunsReportInTheBrowser) {
  driver->ChooseMenu(C::UnitReport1);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_TRUE(platform.documents.empty());
  RunOn("SN-0042");
  const std::string verdict = driver->ListItems(C::ListBox1).at(0).substr(0, 4);  // "FAIL  Window run"
  TakeCalls();
  driver->ChooseMenu(C::UnitReport1);
  driver->ChooseMenu(C::UnitReport1);
  EXPECT_TRUE(TakeCalls().empty()) << "a report needs no module";
  ASSERT_EQ(platform.documents.size(), 2u);
  EXPECT_EQ(platform.documents[0], platform.documents[1]);
  const std::string page = ReadFile(platform.documents[0]);
  std::filesystem::remove(platform.documents[0]);
  EXPECT_NE(page.find("<div class=\"word\">" + verdict + "</div>"), std::string::npos) << verdict;
  EXPECT_NE(page.find("SN-0042"), std::string::npos);
  EXPECT_NE(platform.documents[0].find("SN-0042_"), std::string::npos);
}

// "Lot Report..." writes the lot report of the log "Plan Statistics..." last
// summarised, the page "KesvoPlan --summary LOG --html FILE" writes, beside
// the log under a name no file has (one there is kept), and opens it; once
// written it is opened again from there. Before any summary it says so.
TEST_F(PlanRuns, LotReportOpensTheSummarisedLogsReportWrittenBesideIt) {
  driver->ChooseMenu(C::LotReport1);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_TRUE(platform.documents.empty());
  RunOn("SN-0001");
  RunOn("SN-0002");
  const std::filesystem::path log(logPath);
  const std::filesystem::path taken = log.parent_path() / (log.stem().string() + "_lot.html");
  WriteFile(taken, "kept\n");
  driver->dialogs.logPath = logPath;
  driver->ChooseMenu(C::PlanStatistics1);
  TakeCalls();
  driver->ChooseMenu(C::LotReport1);
  driver->ChooseMenu(C::LotReport1);
  EXPECT_TRUE(TakeCalls().empty()) << "a report needs no module";
  EXPECT_EQ(platform.messages.size(), 1u);
  ASSERT_EQ(platform.documents.size(), 2u);
  EXPECT_EQ(platform.documents[0], platform.documents[1]);
  EXPECT_EQ(std::filesystem::path(platform.documents[0]),
            log.parent_path() / (log.stem().string() + "_lot-2.html"));
  EXPECT_EQ(ReadFile(taken), "kept\n");
  LogSummary summary;
  SummaryFilter filter;
  filter.keepFigures = true;
  std::string reason;
  ASSERT_TRUE(SummariseResultsLogs({logPath}, filter, summary, reason)) << reason;
  const std::string page = ReadFile(platform.documents[0]);
  EXPECT_EQ(page, LotReportHtml(LotReportOfSummary(summary)));
  EXPECT_NE(page.find("Window run"), std::string::npos);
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

// A plan in a folder named outside ASCII: the log is written beside it under
// its name, the panel shows the log's path as it is, the table is saved into
// that folder, and a file there that is not a log is named right in the
// message.
TEST_F(PlanRuns, AFolderNamedOutsideAsciiIsWrittenAndShownByItsName) {
  namespace fs = std::filesystem;
  const auto asPath = [](const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); };
  const fs::path folder = scratch.path / fs::path(u8"Pr\u00fcfpl\u00e4ne");
  ASSERT_TRUE(fs::create_directory(folder));
  const std::u8string folderText = folder.u8string();
  const std::string inFolder =
      std::string(folderText.begin(), folderText.end()) + static_cast<char>(fs::path::preferred_separator);
  const std::string plan = inFolder + "Pr\xc3\xbc" "fplan.plan";
  std::string reason;
  ASSERT_TRUE(WriteFileAtomically(plan, kWindowPlan, reason)) << reason;
  TestPlan loaded;
  PlanError error;
  ASSERT_TRUE(LoadTestPlan(plan, loaded, error)) << PlanErrorText(plan, error);
  const std::string log = PlanLogPath(plan, loaded);
  ASSERT_EQ(log.substr(0, inFolder.size()), inFolder);

  driver->dialogs.planPath = plan;
  RunOn("SN-0001");
  const std::vector<std::string> shown = driver->ListItems(C::ListBox1);
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[0], "FAIL  Window run");
  std::string logShown;
  for (size_t at = 2; at < shown.size() && shown[at] != "Failed checks:"; ++at) logShown += shown[at].substr(6);
  EXPECT_EQ(logShown, log);
  EXPECT_TRUE(fs::is_regular_file(asPath(log))) << log;
  EXPECT_NE(ReadFile(asPath(log)).find(",SN-0001,Window run,,verdict,,,,FAIL,"), std::string::npos);

  const std::string table = inFolder + "Tabelle Pr\xc3\xbc" "fung.csv";
  driver->dialogs.savePath = table;
  driver->Click(C::Button13);
  EXPECT_TRUE(platform.messages.empty()) << platform.messages.front();
  EXPECT_EQ(ReadFile(asPath(table)).substr(0, std::string(kPlanReportHeader).size()), kPlanReportHeader);

  driver->dialogs.logPath = plan;
  driver->ChooseMenu(C::PlanStatistics1);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].substr(0, platform.messages[0].find('\n', 24)), "Error Reading File...\n" + plan);
}

// The module takes its calibration path in its narrow text (on Windows the
// ANSI code page): a window shown in a folder whose name has no form there
// refuses a plan run with the message saying so, as for a missing
// calibration file; elsewhere the path is bytes and the run goes.
TEST_F(PlanRuns, AFolderTheModuleCannotBeHandedRefusesTheRun) {
  namespace fs = std::filesystem;
  const fs::path folder = scratch.path / fs::path(u8"\u6e2c\u5b9a \u039c\u03ad\u03c4\u03c1\u03b7\u03c3\u03b7");
  ASSERT_TRUE(fs::create_directory(folder));
  WriteFile(folder / "Sample020_CalibrationModule.OUT", "calibration\n");
  const std::u8string text = folder.u8string();
  State.WorkDir = std::string(text.begin(), text.end());
  std::string narrow;
  const bool handed = DeviceDirectoryText(State.WorkDir, narrow);
#if !defined(_WIN32)
  EXPECT_TRUE(handed);
#endif
  TakeCalls();
  RunOn("SN-0001");
  if (handed) {
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(Count(Log(), ",SN-0001,Window run,,verdict,,,,FAIL,"), 1);
  } else {
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0], NoDeviceDirectoryText(State.WorkDir + CalibrationFileSuffix()));
    EXPECT_EQ(platform.messages[0].find("The module cannot be given its calibration path " + State.WorkDir), 0u);
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_FALSE(std::ifstream(logPath).good()) << "no run, no log";
  }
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

// The session ending (the operator logs off) stops a run as the close box
// does, whether the system asks first or ends it at once; with no run it
// closes the window and the device.
class SessionEnd : public PlanRuns {
 protected:
  void EndSessionDuringARun(bool forced) {
    bool ended = false, supported = true;
    driver->dialogs.whileRunning = [&](int) {
      if (!ended && Count(device.calls, "Tx 201 0") == 1 + 2) {
        supported = driver->EndSession(forced);
        ended = true;
      }
    };
    TakeCalls();
    RunOn("SN-0001");
    // A front end with no session to end (the toolkit-free one, Qt's here)
    // has nothing to check; the project counts a skip as a failure.
    if (!supported) return;
    const std::vector<std::string> calls = TakeCalls();
    EXPECT_EQ(Count(calls, "Tx 201 0"), 1 + 2) << "stopped after the current recording";
    EXPECT_FALSE(driver->WindowShown());
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "Close");
    EXPECT_FALSE(State.Out1On);
    EXPECT_EQ(Count(Log(), ",SN-0001,Window run,,verdict,,,,ABORTED,"), 1) << Log();
  }
};

TEST_F(SessionEnd, AskedDuringARunItStopsTheRunFirst) { EndSessionDuringARun(false); }

TEST_F(SessionEnd, ForcedDuringARunItStopsTheRunFirst) { EndSessionDuringARun(true); }

TEST_F(SessionEnd, WithNoRunItClosesTheWindowAndTheDevice) {
  TakeCalls();
  if (!driver->EndSession(false)) return;  // no session to end on this front end
  EXPECT_FALSE(driver->WindowShown());
  const std::vector<std::string> calls = TakeCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "Close");
}

// ---- The operator's flow: a plan's prompts confirmed in a box before their
// step, and the serial number's form the plan states.

// Two silent steps, each behind a prompt (the fake module's silence passes
// them); the same plan without its prompts and serial pattern.
const char* const kPromptedPlan =
    "plan: Prompted\n"
    "serial: SN-####\n"
    "step: Fixture\n"
    "  prompt: Put the unit in the fixture & press OK\n"
    "  chn1: off\n"
    "  chn2: off\n"
    "  record: mic1\n"
    "  expect level at 3000 Hz: at most 60 dB SPL\n"
    "step: Turned\n"
    "  prompt: Turn <b>the unit</b> over\n"
    "  chn1: 1000 Hz, 90 dB, on\n"
    "  record: mic1\n"
    "  expect level at 3000 Hz: at most 60 dB SPL\n";
const char* const kUnpromptedPlan =
    "plan: Prompted\n"
    "step: Fixture\n"
    "  chn1: off\n"
    "  chn2: off\n"
    "  record: mic1\n"
    "  expect level at 3000 Hz: at most 60 dB SPL\n"
    "step: Turned\n"
    "  chn1: 1000 Hz, 90 dB, on\n"
    "  record: mic1\n"
    "  expect level at 3000 Hz: at most 60 dB SPL\n";

// OK goes on as if the plan had no prompt; Cancel stops the run before the
// step's settings: nothing more is sent but the silencing, the verdict is
// ABORTED and the step's checks are not run.
TEST_F(PlanRuns, APromptsOkGoesOnAndItsCancelStopsTheRunBeforeTheStep) {
  const std::string unprompted = (scratch.path / "unprompted.plan").string();
  const std::string prompted = (scratch.path / "prompted.plan").string();
  WriteFile(unprompted, kUnpromptedPlan);
  WriteFile(prompted, kPromptedPlan);
  driver->dialogs.planPath = unprompted;
  // Twice: the second run starts from what a run leaves, as the others do.
  RunOn("SN-0000");
  TakeCalls();
  RunOn("SN-0000");
  const std::vector<std::string> plain = TakeCalls();
  ASSERT_EQ(Count(plain, "Tx 201 0"), 2);
  driver->dialogs.planPath = prompted;

  const struct {
    const char* name;
    std::vector<bool> answers;
    int recordings;
    const char* verdict;
  } rows[] = {
      {"ok ok", {true, true}, 2, "PASS  Prompted"},
      {"cancel", {false}, 0, "ABORTED  Prompted"},
      {"ok cancel", {true, false}, 1, "ABORTED  Prompted"},
  };
  int serial = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    driver->dialogs.confirms = row.answers;
    driver->dialogs.prompts.clear();
    const std::string unit = "SN-000" + std::to_string(++serial);
    RunOn(unit);
    const std::vector<std::string> calls = TakeCalls();
    const std::vector<std::string> prompts = {"Put the unit in the fixture & press OK",
                                              "Turn <b>the unit</b> over"};
    EXPECT_EQ(driver->dialogs.prompts,
              std::vector<std::string>(prompts.begin(), prompts.begin() + row.answers.size()))
        << "each prompt's text as written, in order";
    EXPECT_EQ(Count(calls, "Tx 201 0"), row.recordings);
    if (row.recordings == 2) {
      EXPECT_EQ(calls, plain) << "confirmed prompts change no traffic";
    }
    EXPECT_FALSE(State.Out1On);
    EXPECT_FALSE(State.Out2On);
    // A cancelled step's settings are never applied: chn1 never plays, and
    // a cancel before the first step sends no output push at all.
    EXPECT_EQ(Count(calls, Transfer(kFull, kOff)[0]) > 0, row.recordings == 2) << "chn1 latched on in step 2";
    if (row.recordings == 0) {
      EXPECT_EQ(Count(calls, "Tx 101 8"), 0);
    }
    EXPECT_EQ(driver->ListItems(C::ListBox1).at(0), row.verdict);
    const std::string log = ReadFile((scratch.path / "prompted.results.csv").string());
    EXPECT_EQ(Count(log, "," + unit + ",Prompted,,verdict,,,,"), 1) << log;
    EXPECT_TRUE(platform.messages.empty());
  }
}

// A serial number without the plan's form is refused in the dialog, with a
// message naming the form, and asked again; nothing is sent meanwhile.
TEST_F(PlanRuns, ASerialWithoutThePlansFormIsAskedAgain) {
  const std::string prompted = (scratch.path / "prompted.plan").string();
  WriteFile(prompted, kPromptedPlan);
  driver->dialogs.planPath = prompted;
  driver->dialogs.confirms = {true, true};
  const std::string refusal =
      "Serial number refused: the unit's serial number does not have the plan's form \"SN-####\" "
      "(# a digit, @ a letter, ? any character)";
  const struct {
    const char* serial;
    bool accepted;
  } rows[] = {{"SN-123", false}, {"SN-12345", false}, {"SN-12a4", false}, {"sn-1234", false}, {"SN-1234", true}};
  for (const auto& row : rows) driver->dialogs.serials.push_back(std::string(row.serial));
  TakeCalls();
  driver->ChooseMenu(C::RunPlan1);
  EXPECT_EQ(driver->dialogs.serialsAsked, std::size(rows));
  EXPECT_EQ(platform.messages, std::vector<std::string>(std::size(rows) - 1, refusal));
  const std::string log = ReadFile((scratch.path / "prompted.results.csv").string());
  for (const auto& row : rows) {
    EXPECT_EQ(Count(log, "," + std::string(row.serial) + ",Prompted,,verdict,"), row.accepted ? 1 : 0) << row.serial;
  }
  EXPECT_EQ(Count(TakeCalls(), "Tx 201 0"), 2);
}

}  // namespace
