// Test plans: the reader (the sample plans, malformed plans and their
// messages), the runner's device traffic against the independent traffic
// model of an operator doing the same by hand, the figures it reads, the
// report rows, and "Run Test Plan..." on the toolkit-free window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/KesvoTest1.h"
#include "app/PlanRunner.h"
#include "plan/TestPlan.h"
#include "core/MeasurementState.h"
#include "tests/FakeDevice.h"
#include "tests/RecordingFrontEnd.h"
#include "testing/RecordingPlatform.h"
#include "tests/TrafficModel.h"

namespace {

namespace fs = std::filesystem;
using traffic_model::Model;

// The example every release must accept, exactly as operators were given it.
const char* const kExample =
    "# End-of-line check of one module, microphone 1\n"
    "plan: End-of-line check\n"
    "step: Mic1 at 1 kHz\n"
    "  chn1: 1000 Hz, 90 dB, on\n"
    "  chn2: off\n"
    "  record: mic1\n"
    "  expect peak frequency: 990 to 1010 Hz\n"
    "  expect peak level: 80 to 100 dB SPL\n"
    "  expect level at 3000 Hz: at most 60 dB SPL\n"
    "  expect thd: at most 5 %\n"
    "step: Mic1 response\n"
    "  chn1: 90 dB\n"
    "  sweep: chn1, mic1\n"
    "  expect response: within 3 dB of 1000 Hz\n";

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file of its own in the system's temporary directory, removed at the end.
struct TempFile {
  explicit TempFile(const std::string& name) {
    static int counter = 0;
    path = fs::temp_directory_path() /
           ("kesvo-plan-" + std::to_string(counter++) + "-" +
            std::to_string(reinterpret_cast<uintptr_t>(this)) + "-" + name);
    fs::remove(path);
  }
  ~TempFile() {
    std::error_code ignored;
    fs::remove(path, ignored);
  }
  void Write(const std::string& text) const { std::ofstream(path, std::ios::binary) << text; }
  fs::path path;
};

TEST(TestPlanReader, TheExampleReadsAsWritten) {
  TestPlan plan;
  PlanError error;
  ASSERT_TRUE(ParseTestPlan(kExample, plan, error)) << error.line << ": " << error.message;
  EXPECT_EQ(plan.name, "End-of-line check");
  ASSERT_EQ(plan.steps.size(), 2u);

  const PlanStep& first = plan.steps[0];
  EXPECT_EQ(first.name, "Mic1 at 1 kHz");
  EXPECT_EQ(first.line, 3);
  ASSERT_EQ(first.settings.size(), 2u);
  EXPECT_EQ(first.settings[0].channel, 1);
  EXPECT_EQ(first.settings[0].frequencyText, "1000");
  EXPECT_EQ(first.settings[0].levelText, "90");
  EXPECT_TRUE(first.settings[0].setsLatch && first.settings[0].latched);
  EXPECT_EQ(first.settings[1].channel, 2);
  EXPECT_TRUE(first.settings[1].frequencyText.empty() && first.settings[1].levelText.empty());
  EXPECT_TRUE(first.settings[1].setsLatch && !first.settings[1].latched);
  EXPECT_EQ(first.action, PlanStep::Action::Record);
  EXPECT_EQ(first.microphone, 1);

  struct Expected {
    PlanQuantity quantity;
    const char* check;
    bool hasLow, hasHigh;
    double low, high;
    const char* limits;
  };
  const Expected expected[] = {
      {PlanQuantity::PeakFrequency, "peak frequency", true, true, 990, 1010, "990 to 1010 Hz"},
      {PlanQuantity::PeakLevel, "peak level", true, true, 80, 100, "80 to 100 dB SPL"},
      {PlanQuantity::LevelAt, "level at 3000 Hz", false, true, 0, 60, "at most 60 dB SPL"},
      {PlanQuantity::Thd, "thd", false, true, 0, 5, "at most 5 %"},
  };
  ASSERT_EQ(first.expectations.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const PlanExpectation& e = first.expectations[i];
    SCOPED_TRACE(expected[i].check);
    EXPECT_EQ(e.quantity, expected[i].quantity);
    EXPECT_EQ(e.check, expected[i].check);
    EXPECT_EQ(e.hasLow, expected[i].hasLow);
    EXPECT_EQ(e.hasHigh, expected[i].hasHigh);
    if (e.hasLow) {
      EXPECT_EQ(e.low, expected[i].low);
    }
    EXPECT_EQ(e.high, expected[i].high);
    EXPECT_EQ(e.limits, expected[i].limits);
  }
  EXPECT_EQ(first.expectations[2].frequency, 3000);

  const PlanStep& second = plan.steps[1];
  EXPECT_EQ(second.action, PlanStep::Action::Sweep);
  EXPECT_EQ(second.sweepChannel, 1);
  EXPECT_EQ(second.microphone, 1);
  ASSERT_EQ(second.settings.size(), 1u);
  EXPECT_EQ(second.settings[0].levelText, "90");
  EXPECT_FALSE(second.settings[0].setsLatch);
  ASSERT_EQ(second.expectations.size(), 1u);
  const PlanExpectation& response = second.expectations[0];
  EXPECT_EQ(response.quantity, PlanQuantity::Response);
  EXPECT_EQ(response.frequency, 1000);
  EXPECT_EQ(response.low, -3);
  EXPECT_EQ(response.high, 3);
}

// Every plan shipped in plans/ reads; the end-of-line sample is the example.
TEST(TestPlanReader, TheSamplePlansRead) {
  int plans = 0;
  for (const auto& entry : fs::directory_iterator(KESVO_PLANS_DIR)) {
    if (entry.path().extension() != ".plan") continue;
    ++plans;
    TestPlan plan;
    PlanError error;
    EXPECT_TRUE(LoadTestPlan(entry.path().string(), plan, error))
        << PlanErrorText(entry.path().string(), error);
  }
  EXPECT_GE(plans, 2);
  EXPECT_EQ(ReadText(fs::path(KESVO_PLANS_DIR) / "end-of-line.plan"), kExample);
}

TEST(TestPlanReader, OtherAcceptedForms) {
  const std::string text =
      "\xEF\xBB\xBFplan: Grenzwerte \xC3\xBC\x62\x65rall\r\n"  // byte order mark, CRLF, UTF-8
      "step: Both, \"quoted\"\r\n"
      "\tchn2: on, 12 dB, 1.5e3 Hz\r\n"
      "  sweep: chn2, mic2\n"
      "  expect response: within 0.5 dB of 250 Hz\n"
      "step: Mic2\n"
      "  record: mic2\n"
      "  # a comment inside a step\n"
      "  expect tdc: at least 0.1 %\n"
      "  expect time peak: -10 to -10 dB SPL\n"
      "  expect level at 0 Hz: at most 1e2 dB SPL";  // no final line break
  TestPlan plan;
  PlanError error;
  ASSERT_TRUE(ParseTestPlan(text, plan, error)) << error.line << ": " << error.message;
  EXPECT_EQ(plan.name, "Grenzwerte \xC3\xBC\x62\x65rall");
  ASSERT_EQ(plan.steps.size(), 2u);
  EXPECT_EQ(plan.steps[0].name, "Both, \"quoted\"");
  EXPECT_EQ(plan.steps[0].settings[0].frequencyText, "1.5e3");
  EXPECT_EQ(plan.steps[0].sweepChannel, 2);
  EXPECT_EQ(plan.steps[0].expectations[0].limits, "within 0.5 dB of 250 Hz");
  EXPECT_EQ(plan.steps[1].expectations[0].limits, "at least 0.1 %");
  EXPECT_EQ(plan.steps[1].expectations[2].limits, "at most 100 dB SPL");
}

TEST(TestPlanReader, MalformedPlansAreRefusedWithTheLineAndTheReason) {
  const std::string head = "plan: P\nstep: S\n";
  const std::string recorded = head + "record: mic1\n";
  struct Case {
    const char* name;
    std::string text;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"UnknownStatement", recorded + "expect peak: 1 to 2 Hz\n", 4, "unknown expectation \"peak\""},
      {"UnknownKeyword", head + "measure: mic1\n", 3, "unknown statement \"measure\""},
      {"NoColon", head + "record mic1\n", 3, "unknown statement \"record mic1\" (no \":\")"},
      {"MissingUnit", recorded + "expect peak level: 80 to 100\n", 4,
       "missing unit: expected \"dB SPL\""},
      {"WrongUnit", recorded + "expect peak frequency: 1 to 2 kHz\n", 4,
       "unit must be \"Hz\", not \"kHz\""},
      {"MissingChannelUnit", head + "chn1: 1000\nrecord: mic1\n", 3,
       "missing unit after \"1000\": \"Hz\" or \"dB\""},
      {"LimitsReversed", recorded + "expect peak level: 100 to 80 dB SPL\n", 4,
       "limits reversed: 100 is above 80"},
      {"FrequencyBelow250", head + "chn1: 200 Hz\nrecord: mic1\n", 3,
       "frequency 200 Hz is below 250 Hz"},
      {"FrequencyBeyondThePayload", head + "chn2: 5e9 Hz\nrecord: mic1\n", 3,
       "frequency 5e9 Hz is too high"},
      {"IntensityAboveTheCap", head + "chn1: 91 dB\nrecord: mic1\n", 3,
       "intensity must be a whole number from 0 to 90 dB, not \"91\""},
      {"StepWithoutRecording", head + "chn1: on\nstep: T\nrecord: mic1\n", 2,
       "step \"S\" has no \"record:\" or \"sweep:\""},
      {"LastStepWithoutRecording", recorded + "step: T\n", 4,
       "step \"T\" has no \"record:\" or \"sweep:\""},
      {"EmptyPlan", "# nothing\n\nplan: P\n", 3, "the plan has no steps"},
      {"EmptyFile", "", 1, "the plan has no steps"},
      {"NulByte", recorded + std::string("expect thd: at most 5 %\0\n", 25), 4, "NUL byte"},
      {"OverlongLine", head + "record: mic1\n# " + std::string(1100, 'x') + "\n", 4,
       "line longer than 1024 bytes"},
      {"NotUtf8", head + "record: mic1 \xC3\x28\n", 3, "not UTF-8 text"},
      {"ControlCharacter", head + "record:\x1b mic1\n", 3, "control character 27 in the line"},
      {"NoPlanName", "step: S\nrecord: mic1\n", 1, "\"plan:\" must come before the first step"},
      {"SecondPlanName", recorded + "plan: Q\n", 4, "\"plan:\" must come once, before the first step"},
      {"SettingAfterRecording", recorded + "chn1: on\n", 4,
       "settings come before the step's \"record:\" or \"sweep:\""},
      {"ExpectationBeforeRecording", head + "expect thd: at most 5 %\n", 3,
       "expectations come after the step's \"record:\" or \"sweep:\""},
      {"TwoRecordings", recorded + "record: mic2\n", 4, "a step records or sweeps once"},
      {"ThdAndTdc", recorded + "expect thd: at most 5 %\nexpect tdc: at most 5 %\n", 5,
       "a step measures either thd or tdc, not both"},
      {"ResponseOfARecording", recorded + "expect response: within 3 dB of 1000 Hz\n", 4,
       "\"response\" needs a \"sweep:\" step"},
      {"PeakOfASweep", head + "sweep: chn1, mic1\nexpect peak level: 1 to 2 dB SPL\n", 4,
       "a sweep step can only expect \"response\""},
      {"ReferenceNotSwept", head + "sweep: chn1, mic1\nexpect response: within 3 dB of 1100 Hz\n", 4,
       "1100 Hz is not a sweep frequency"},
      {"UnknownMicrophone", head + "record: mic3\n", 3, "expected \"mic1\" or \"mic2\", not \"mic3\""},
      {"NotANumber", recorded + "expect thd: at most five %\n", 4, "\"five\" is not a number"},
      {"NumberWithComma", recorded + "expect thd: at most 0,5 %\n", 4, "\"0,5\" is not a number"},
      {"InfiniteLimit", recorded + "expect thd: at most 1e999 %\n", 4, "\"1e999\" is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlan plan;
    PlanError error;
    EXPECT_FALSE(ParseTestPlan(c.text, plan, error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_EQ(error.message, c.message);
  }
}

TEST(TestPlanReader, FilesAreLimitedAndErrorsNameTheFileAndLine) {
  TestPlan plan;
  PlanError error;
  EXPECT_FALSE(ParseTestPlan(std::string(kMaxPlanBytes + 1, '#'), plan, error));
  EXPECT_EQ(PlanErrorText("big.plan", error), "big.plan: larger than 1048576 bytes");

  TempFile missing("missing.plan");
  EXPECT_FALSE(LoadTestPlan(missing.path.string(), plan, error));
  EXPECT_EQ(error.message, "no such file");

  TempFile bad("bad.plan");
  bad.Write("plan: P\nstep: S\nrecord: mic1\nexpect thd: 5 %\n");
  EXPECT_FALSE(LoadTestPlan(bad.path.string(), plan, error));
  EXPECT_EQ(PlanErrorText("bad.plan", error),
            "bad.plan:4: expected \"<low> to <high> %\", \"at most <high> %\" or \"at least <low> %\"");
}

// ---------------------------------------------------------------- running

// The toolkit-free window on a FakeDevice that answers every recording with
// a full block and the amplitudes' read-back with 8 bytes, and the traffic
// model shown in the same directory.
class PlanRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMeasurementState();
    device.rxResult = [this](int function) {
      if (function == 101) return 8;
      return function == 201 || function == 202 ? recordBytes : 0;
    };
    window = StartedWindow(frontEnd, glyphs);
    model = Model();
    model.Show(platform.currentDirectory);
    model.levelAt = [](int32_t, double) { return 0.0; };
    device.Clear();
    platform.sleeps.clear();
    model.effects.Clear();
  }
  void TearDown() override {
    window.reset();
    ResetMeasurementState();
  }

  static TestPlan Parse(const std::string& text) {
    TestPlan plan;
    PlanError error;
    EXPECT_TRUE(ParseTestPlan(text, plan, error)) << error.line << ": " << error.message;
    return plan;
  }

  // What an operator does by hand for the step, told to the model: types each
  // stated text over the edit's text, clicks a latch box whose state must
  // change, picks the distortion mode and the microphone, then clicks
  // "Record" or runs the sweep (for which only the swept channel is latched,
  // channel 1 also when neither is).
  void OperatorDoes(const PlanStep& step) {
    using traffic_model::Edit;
    for (const PlanChannelSetting& s : step.settings) {
      const int ch = s.channel;
      if (!s.frequencyText.empty()) model.Paste(ch == 1 ? Edit::kEdit1 : Edit::kEdit3, s.frequencyText, true);
      if (!s.levelText.empty()) model.Paste(ch == 1 ? Edit::kEdit2 : Edit::kEdit4, s.levelText, true);
      if (s.setsLatch && model.Latched(ch) != s.latched) model.ToggleLatch(ch);
    }
    model.ChooseMicrophone(step.microphone);
    if (step.action == PlanStep::Action::Record) {
      for (const PlanExpectation& e : step.expectations) {
        if (e.quantity == PlanQuantity::Thd) model.DistortionMode(0);
        if (e.quantity == PlanQuantity::Tdc) model.DistortionMode(1);
      }
      model.Record(0);
    } else {
      const int other = step.sweepChannel == 1 ? 2 : 1;
      if (model.Latched(other)) model.ToggleLatch(other);
      if (step.sweepChannel == 2 && !model.Latched(2)) model.ToggleLatch(2);
      model.Sweep(recordBytes > 0 ? 11 : 0, 0);
    }
  }

  FakeDevice device;
  RecordingPlatform platform;
  RecordingFrontEnd frontEnd;
  GlyphAtlas glyphs;
  std::unique_ptr<TAudioANC> window;
  Model model;
  int recordBytes = 32000;
};

TEST_F(PlanRun, TheDeviceSeesWhatAnOperatorDoingTheSameCauses) {
  const std::string sweepOnChannel2 =
      "plan: Channel 2\n"
      "step: Both latched\n"
      "  chn1: 1500 Hz, 80 dB, on\n"
      "  chn2: 2000 Hz, 70 dB, on\n"
      "  record: mic2\n"
      "  expect tdc: at most 5 %\n"
      "step: Channel 2 swept\n"
      "  sweep: chn2, mic1\n"
      "  expect response: within 3 dB of 1000 Hz\n"
      "step: Channel 1 again, THD\n"
      "  chn1: 0 dB\n"
      "  chn1: 90 dB\n"
      "  record: mic1\n"
      "  expect thd: at most 5 %\n";
  for (const std::string& text : {std::string(kExample), sweepOnChannel2,
                                  ReadText(fs::path(KESVO_PLANS_DIR) / "both-microphones.plan")}) {
    TearDown();
    SetUp();
    const TestPlan plan = Parse(text);
    SCOPED_TRACE(plan.name);
    RunTestPlan(plan, *window);
    for (const PlanStep& step : plan.steps) OperatorDoes(step);
    EXPECT_EQ(device.calls, model.effects.calls);
    EXPECT_EQ(platform.sleeps, model.effects.sleeps);
    EXPECT_EQ(platform.messages, model.effects.messages);
    // The window ends up as the operator would have left it.
    EXPECT_EQ(window->Text(Control::Edit1), model.Text(traffic_model::kEdit1));
    EXPECT_EQ(window->Text(Control::Edit4), model.Text(traffic_model::kEdit4));
    EXPECT_EQ(window->Checked(Control::CheckBox1), model.Latched(1));
    EXPECT_EQ(window->Checked(Control::CheckBox2), model.Latched(2));
  }
}

// Without data every figure is missing: the checks fail and say "none".
TEST_F(PlanRun, ARecordingWithoutDataFailsItsChecks) {
  recordBytes = 0;
  const PlanOutcome outcome = RunTestPlan(Parse(kExample), *window);
  ASSERT_EQ(outcome.checks.size(), 5u);
  for (const PlanCheck& c : outcome.checks) {
    EXPECT_FALSE(c.measured) << c.check;
    EXPECT_FALSE(c.pass) << c.check;
  }
  EXPECT_FALSE(outcome.pass);
  const std::vector<std::string> lines = PlanResultLines(outcome);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[1], "  peak frequency    none  990 to 1010 Hz  FAIL");
  EXPECT_EQ(lines.back(), "FAIL");
  // Each recording showed its message, as the window always does.
  EXPECT_EQ(platform.messages.size(), 2u);
}

// With no latched channel there is no distortion figure: the check fails.
TEST_F(PlanRun, DistortionNeedsALatchedChannel) {
  device.words.assign(8000, 1000);
  const PlanOutcome outcome = RunTestPlan(
      Parse("plan: P\nstep: S\nchn1: off\nrecord: mic1\nexpect thd: at most 5 %\n"
            "expect time peak: at most 1000 dB SPL\n"),
      *window);
  ASSERT_EQ(outcome.checks.size(), 2u);
  EXPECT_FALSE(outcome.checks[0].measured);
  EXPECT_FALSE(outcome.checks[0].pass);
  EXPECT_TRUE(outcome.checks[1].measured);
  EXPECT_TRUE(outcome.checks[1].pass);
  EXPECT_FALSE(outcome.pass);
}

TEST(PlanReport, RowsLinesAndAppending) {
  PlanOutcome outcome;
  outcome.plan = "Line 3, \"fast\"";
  PlanCheck level;
  level.step = "Mic1";
  level.check = "level at 3000 Hz";
  level.measured = true;
  level.value = 60;
  level.hasHigh = true;
  level.high = 60;
  level.limits = "at most 60 dB SPL";
  level.unit = "dB SPL";
  level.pass = true;
  PlanCheck response;
  response.step = "Sweep";
  response.check = "response";
  response.hasLow = response.hasHigh = true;
  response.low = -2.5;
  response.high = 2.5;
  response.limits = "within 2.5 dB of 1000 Hz";
  response.unit = "dB";
  outcome.checks = {level, response};

  EXPECT_EQ(PlanReportRows(outcome, "2026-12-16T12:00:00Z", "SN 7"),
            "2026-12-16T12:00:00Z,SN 7,\"Line 3, \"\"fast\"\"\",Mic1,level at 3000 Hz,60.00,,60,PASS\n"
            "2026-12-16T12:00:00Z,SN 7,\"Line 3, \"\"fast\"\"\",Sweep,response,,-2.5,2.5,FAIL\n"
            "2026-12-16T12:00:00Z,SN 7,\"Line 3, \"\"fast\"\"\",,verdict,,,,FAIL\n");
  EXPECT_EQ(PlanResultLines(outcome),
            (std::vector<std::string>{"Mic1",
                                      "  level at 3000 Hz  60.00  at most 60 dB SPL  PASS",
                                      "Sweep",
                                      "  response          none  within 2.5 dB of 1000 Hz  FAIL",
                                      "FAIL"}));

  const std::string time = PlanReportTime();
  ASSERT_EQ(time.size(), 20u);
  EXPECT_EQ(time.substr(10, 1), "T");
  EXPECT_EQ(time.back(), 'Z');

  // The header once, when the file is new; later runs only add their rows.
  TempFile report("report.csv");
  std::string reason;
  ASSERT_TRUE(AppendPlanReport(report.path.string(), "a\n", reason)) << reason;
  ASSERT_TRUE(AppendPlanReport(report.path.string(), "b\n", reason)) << reason;
  EXPECT_EQ(ReadText(report.path), std::string(kPlanReportHeader) + "\na\nb\n");
  EXPECT_FALSE(AppendPlanReport((report.path / "not-a-directory.csv").string(), "c\n", reason));
  EXPECT_FALSE(reason.empty());
}

// "Run Test Plan..." on the window: a plan with an error shows one message
// and sends nothing; a good one lists its checks, the verdict last, and
// "Save Table..." writes them as a report.
TEST_F(PlanRun, TheWindowRunsTheChosenPlan) {
  TempFile bad("bad.plan");
  bad.Write(std::string(kExample) + "  expect response: 3 dB\n");
  frontEnd.planPath = bad.path.string();
  window->OperatorClicked(Control::RunPlan1);
  EXPECT_TRUE(device.calls.empty());
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0],
            bad.path.string() +
                ":15: expected \"within <dB> dB of <frequency> Hz\"");
  EXPECT_FALSE(window->Visible(Control::Panel3));

  TempFile good("good.plan");
  good.Write(kExample);
  frontEnd.planPath = good.path.string();
  window->OperatorClicked(Control::RunPlan1);
  EXPECT_TRUE(window->Visible(Control::Panel3));
  const std::vector<std::string>& lines = window->ListLines();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "Mic1 at 1 kHz");
  EXPECT_EQ(lines[6], "  response          0.00  within 3 dB of 1000 Hz  PASS");
  // The fake module's blocks are silent: no peak, and a flat response.
  EXPECT_EQ(lines.back(), "FAIL");

  TempFile saved("saved.csv");
  frontEnd.savePath = saved.path.string();
  window->OperatorClicked(Control::Button13);
  const std::string csv = ReadText(saved.path);
  EXPECT_EQ(csv.substr(0, csv.find('\n')), kPlanReportHeader);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 7);
  EXPECT_NE(csv.find(",End-of-line check,,verdict,,,,FAIL\n"), std::string::npos);
}

}  // namespace
