// Test plans: the reader (the sample plans, malformed plans and their
// messages), the runner's device traffic against the independent traffic
// model of an operator doing the same by hand, the figures it reads, the
// report rows, and "Run Test Plan..." on the toolkit-free window.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/KesvoTest1.h"
#include "app/PlanRunner.h"
#include "plan/PlanChecks.h"
#include "plan/ResultsDatabase.h"
#include "plan/ResultsLog.h"
#include "core/ComputerName.h"
#include "core/Sha256.h"
#include "plan/TestPlan.h"
#include "core/MeasurementState.h"
#include "core/Numbers.h"
#include "core/TextRules.h"
#include "tests/FakeDevice.h"
#include "tests/OperatorDriver.h"
#include "testing/RecordingPlatform.h"
#include "tests/TrafficModel.h"
#include "tests/TrafficText.h"
#include "testing/FileText.h"
#include "testing/ScratchDirectory.h"
#include "tests/ModuleWindowTest.h"
#include "dsp/ToneMeasurement.h"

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
    const char* kind;  // the words of the check's row
    const char* check;
    bool hasLow, hasHigh;
    double low, high;
    const char* limits;
  };
  const Expected expected[] = {
      {"peak frequency", "peak frequency", true, true, 990, 1010, "990 to 1010 Hz"},
      {"peak level", "peak level", true, true, 80, 100, "80 to 100 dB SPL"},
      {"level at", "level at 3000 Hz", false, true, 0, 60, "at most 60 dB SPL"},
      {"thd", "thd", false, true, 0, 5, "at most 5 %"},
  };
  ASSERT_EQ(first.expectations.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const PlanExpectation& e = first.expectations[i];
    SCOPED_TRACE(expected[i].check);
    EXPECT_EQ(e.kind, FindCheckKind(expected[i].kind));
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
  EXPECT_EQ(response.kind, FindCheckKind("response"));
  EXPECT_EQ(response.frequency, 1000);
  EXPECT_EQ(response.low, -3);
  EXPECT_EQ(response.high, 3);
}

// Every plan shipped in plans/ reads.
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
}

TEST(TestPlanReader, OtherAcceptedForms) {
  const std::string text =
      "\xEF\xBB\xBFplan: Grenzwerte \xC3\xBC\x62\x65rall\r\n"  // byte order mark, CRLF, UTF-8
      "report: ../logs/line 3.csv\n"
      "station: Line 3, bench 2\n"
      "database: Driver=PostgreSQL Unicode;Server=db:5432;Database=line3\n"
      "on fail: stop\n"
      "serial: SN-####-@?\n"
      "step: Both, \"quoted\"\r\n"
      "  prompt: Put the unit in the fixture <b>&</b> close the lid\n"
      "\tchn2: on, 12 dB, 1.5e3 Hz\r\n"
      "  prompt: Lid closed?\n"
      "  sweep: chn2, mic2\n"
      "  expect response: within 0.5 dB of 250 Hz\n"
      "step: Mic2\n"
      "  record: mic2\n"
      "  # a comment inside a step\n"
      "  expect tdc: at least 0.1 %\n"
      "  expect time peak: -10 to -10 dB SPL\n"
      "  expect level at 0 Hz: at most 1e2 dB SPL\n"
      "  expect tone level at 12000 Hz: at most 1e2 dB SPL\n"
      "# " + std::string(1022, 'x') + "\r\n"  // 1024 bytes and the line ending
      "step: Highest THD\n"  // its second harmonic just below 11994.14 Hz
      "  chn1: 5997 Hz, on\n"
      "  chn2: off\n"
      "  record: mic1\n"
      "  expect thd: at most 1 %\n"
      "step: Peak search boundary\n"  // 293 Hz is bin 100, where the peak search starts
      "  chn1: 293 Hz, on\n"
      "  chn2: off\n"
      "  record: mic1\n"
      "  expect peak frequency: 290 to 296 Hz\n"
      "step: Mic2\n"  // a second step of the same name
      "  record: mic2\n"
      "  expect level at 12000 Hz: at most 1e2 dB SPL";  // no final line break
  TestPlan plan;
  PlanError error;
  ASSERT_TRUE(ParseTestPlan(text, plan, error)) << error.line << ": " << error.message;
  EXPECT_EQ(plan.name, "Grenzwerte \xC3\xBC\x62\x65rall");
  EXPECT_EQ(plan.report, "../logs/line 3.csv");
  EXPECT_EQ(plan.station, "Line 3, bench 2");
  EXPECT_EQ(plan.database, "Driver=PostgreSQL Unicode;Server=db:5432;Database=line3");
  // The plan's fingerprint: its text's SHA-256, byte order mark and all.
  EXPECT_EQ(plan.fingerprint, Sha256Hex(text).substr(0, 16));
  EXPECT_TRUE(plan.stopOnFail);
  ASSERT_EQ(plan.steps.size(), 5u);
  EXPECT_EQ(plan.steps[3].expectations[0].check, "peak frequency");
  EXPECT_EQ(plan.steps[0].name, "Both, \"quoted\"");
  EXPECT_EQ(plan.steps[0].settings[0].frequencyText, "1.5e3");
  EXPECT_EQ(plan.serialPattern, "SN-####-@?");
  EXPECT_EQ(plan.steps[0].prompts,
            (std::vector<std::string>{"Put the unit in the fixture <b>&</b> close the lid", "Lid closed?"}));
  EXPECT_TRUE(plan.steps[1].prompts.empty());
  EXPECT_EQ(plan.steps[0].sweepChannel, 2);
  EXPECT_EQ(plan.steps[0].expectations[0].limits, "within 0.5 dB of 250 Hz");
  EXPECT_EQ(plan.steps[1].expectations[0].limits, "at least 0.1 %");
  EXPECT_EQ(plan.steps[1].expectations[2].limits, "at most 100 dB SPL");
  EXPECT_EQ(plan.steps[1].expectations[3].kind, FindCheckKind("tone level at"));
  EXPECT_EQ(plan.steps[1].expectations[3].check, "tone level at 12000 Hz");
  EXPECT_EQ(plan.steps[1].expectations[3].frequency, 12000);
}

// The statements that state a datasheet: averaged recordings, sweeps at the
// plan's points (written as an operator types them, 2 decimals at most) and
// limit masks whose points follow indented.
TEST(TestPlanReader, DatasheetStatementsRead) {
  TestPlan plan;
  PlanError error;
  ASSERT_TRUE(ParseTestPlan(
      "plan: Datasheet\n"
      "step: Noise\n"
      "  chn1: 1000 Hz, 90 dB, on\n"
      "  chn2: off\n"
      "  record: mic1, average 64\n"
      "  expect thd+n: at most 0.5 %\n"
      "step: Third octaves\n"
      "  sweep: chn1, mic1, 250 to 10000 Hz, 1/3 octave\n"
      "  expect response mask of 1000 Hz:\n"
      "    250 Hz: -2 to 1 dB\n"
      "\n"
      "    # a comment between the points\n"
      "    4000 Hz: at most 1 dB\n"
      "    10000 Hz: at least -3 dB\n"
      "  expect level mask:\n"
      "\t250 Hz: 84 to 96 dB SPL\n"
      "\t10000 Hz: at least 80 dB SPL\n"
      "  expect response: within 3 dB of 1000 Hz\n"
      "step: Listed\n"
      "  sweep: chn2, mic2, at 250, 1234.567, 11994 Hz\n"
      "  expect level mask:\n"
      "    250 Hz: at least 1 dB SPL\n"
      "    300 Hz: at least 1 dB SPL\n"
      "step: Octaves and finer\n"
      "  sweep: chn1, mic1, 250 to 1000 Hz, 1 octave\n"
      "  expect response mask of 500 Hz:\n"
      "    250 Hz: -1 to 1 dB\n"
      "    1000 Hz: -1 to 1 dB\n"
      "step: 1/96\n"
      "  sweep: chn1, mic1, 250 to 2000 Hz, 1/96 octave\n"
      "  expect response: within 3 dB of 1000 Hz\n"
      "step: Last\n"
      "  record: mic1\n"
      "  expect thd+n: at most 1 %\n",
      plan, error))
      << error.line << ": " << error.message;
  ASSERT_EQ(plan.steps.size(), 6u);
  EXPECT_EQ(plan.steps[0].average, 64);
  EXPECT_EQ(plan.steps[0].expectations[0].kind, FindCheckKind("thd+n"));
  // 250 x 2^(k/3) below 10000 Hz (k = 0 to 15), then 10000: 17 points.
  const std::vector<std::string> thirds = {"250",     "314.98",  "396.85",  "500",     "629.96", "793.7",
                                           "1000",    "1259.92", "1587.4",  "2000",    "2519.84", "3174.8",
                                           "4000",    "5039.68", "6349.6",  "8000",    "10000"};
  EXPECT_EQ(plan.steps[1].sweepTexts, thirds);
  ASSERT_EQ(plan.steps[1].sweepFrequencies.size(), 17u);
  EXPECT_EQ(plan.steps[1].sweepFrequencies[1], 314.98);
  const PlanExpectation& response = plan.steps[1].expectations[0];
  EXPECT_EQ(response.check, "response mask of 1000 Hz");
  EXPECT_TRUE(response.hasReference);
  EXPECT_EQ(response.frequency, 1000);
  ASSERT_EQ(response.mask.size(), 3u);
  EXPECT_EQ(response.mask[1].line, 13);
  EXPECT_TRUE(response.mask[1].hasHigh && !response.mask[1].hasLow);
  EXPECT_TRUE(response.mask[2].hasLow && !response.mask[2].hasHigh);
  EXPECT_EQ(response.mask[2].low, -3);
  const PlanExpectation& level = plan.steps[1].expectations[1];
  EXPECT_FALSE(level.hasReference);
  ASSERT_EQ(level.mask.size(), 2u);
  EXPECT_EQ(level.mask[0].low, 84);
  EXPECT_EQ(level.mask[0].high, 96);
  EXPECT_EQ(plan.steps[2].sweepTexts, (std::vector<std::string>{"250", "1234.57", "11994"}));
  EXPECT_EQ(plan.steps[3].sweepTexts, (std::vector<std::string>{"250", "500", "1000"}));
  EXPECT_EQ(plan.steps[4].sweepTexts.size(), 289u);
  // The swept channel is left latched at the last point, so a later step's
  // distortion check follows it.
  EXPECT_EQ(plan.steps[5].average, 1);
  EXPECT_TRUE(plan.steps[5].sweepTexts.empty());
}

TEST(TestPlanReader, MalformedPlansAreRefusedWithTheLineAndTheReason) {
  const std::string head = "plan: P\nstep: S\n";
  const std::string recorded = head + "record: mic1\n";
  // A tone the distortion figures can follow: record at line 5.
  const std::string toned = head + "chn1: 1000 Hz, on\nchn2: off\nrecord: mic1\n";
  const char* const kPasswordRefused =
      "the database's connection text holds a password (PWD= or Password=): name a DSN whose ODBC "
      "configuration holds the credentials (the text is not shown)";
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
      {"ThdAndTdc", toned + "expect thd: at most 5 %\nexpect tdc: at most 5 %\n", 7,
       "a step measures either thd or tdc, not both"},
      {"ResponseOfARecording", recorded + "expect response: within 3 dB of 1000 Hz\n", 4,
       "\"response\" needs a \"sweep:\" step"},
      {"PeakOfASweep", head + "sweep: chn1, mic1\nexpect peak level: 1 to 2 dB SPL\n", 4,
       "a sweep step can only expect \"response\", \"response mask of F Hz\" or \"level mask\""},
      {"ReferenceNotSwept", head + "sweep: chn1, mic1\nexpect response: within 3 dB of 1100 Hz\n", 4,
       "1100 Hz is not a sweep frequency"},
      {"UnknownMicrophone", head + "record: mic3\n", 3, "expected \"mic1\" or \"mic2\", not \"mic3\""},
      {"NotANumber", toned + "expect thd: at most five %\n", 6, "\"five\" is not a number"},
      {"NumberWithComma", toned + "expect thd: at most 0,5 %\n", 6, "\"0,5\" is not a number"},
      {"InfiniteLimit", toned + "expect thd: at most 1e999 %\n", 6, "\"1e999\" is not a number"},
      {"NumberTooLong", recorded + "expect time peak: at most 1" + std::string(40, '0') + " dB SPL\n", 4,
       "the number \"100000000000\"... is too long (more than 32 characters)"},
      // What cannot be measured.
      {"NoCheck", recorded, 3, "the plan checks nothing: it has no \"expect\" line"},
      {"LevelAboveTheTop", recorded + "expect level at 12001 Hz: at most 60 dB SPL\n", 4,
       "12001 Hz lies above the spectrum's top (12000 Hz)"},
      {"ToneLevelAboveTheTop", recorded + "expect tone level at 12001 Hz: at most 60 dB SPL\n", 4,
       "12001 Hz lies above the spectrum's top (12000 Hz)"},
      {"ToneLevelWithoutItsUnit", recorded + "expect tone level at 1000: 80 to 100 dB SPL\n", 4,
       "missing unit: expected \"tone level at 1000 Hz\""},
      {"ThdWithoutAMeasurableHarmonic",
       head + "chn1: 5998 Hz, on\nchn2: off\nrecord: mic1\nexpect thd: at most 5 %\n", 6,
       "thd of a tone at 5998 Hz: harmonics are measured up to 2 bins below the spectrum's top "
       "(11994.14 Hz), and the second lies at 11996 Hz"},
      {"ThdFollowsChannel2WhenBothAreLatched",
       head + "chn1: 1000 Hz, on\nchn2: 5998 Hz, on\nrecord: mic1\nexpect thd: at most 5 %\n", 6,
       "thd of a tone at 5998 Hz: harmonics are measured up to 2 bins below the spectrum's top "
       "(11994.14 Hz), and the second lies at 11996 Hz"},
      {"PeakBelowTheSearch",
       head + "chn1: 250 Hz, on\nchn2: off\nrecord: mic1\nexpect peak frequency: 240 to 260 Hz\n", 6,
       "peak frequency cannot see chn1's tone at 250 Hz: the peak search starts at 293 Hz"},
      {"FrequencyNeverStated",
       head + "chn1: on\nchn2: off\nrecord: mic1\nexpect peak level: 80 to 100 dB SPL\n", 6,
       "peak level depends on the tones played, but the plan never states chn1's frequency: "
       "add \"chn1: <frequency> Hz\""},
      {"LatchNeverStated", head + "chn1: 1000 Hz, on\nrecord: mic1\nexpect tdc: at most 5 %\n", 5,
       "tdc depends on the tones played, but the plan never says whether chn2 is on: "
       "add \"chn2: on\" or \"chn2: off\""},
      {"DistortionWithoutATone", head + "chn1: off\nchn2: off\nrecord: mic1\nexpect thd: at most 5 %\n",
       6, "thd needs a latched channel"},
      // Latched tones the checks cannot follow, at or above 2 bins below the
      // spectrum's top.
      {"PeakOfAToneAboveTheTop",
       head + "chn1: 20000 Hz, 90 dB, on\nchn2: off\nrecord: mic1\nexpect peak frequency: 19990 to 20010 Hz\n",
       6, "peak frequency cannot follow chn1's tone at 20000 Hz: tones are measured below 11994.14 Hz "
          "(2 bins below the spectrum's top)"},
      {"ThdPlusNoiseOfAToneAtTheTop",
       head + "chn1: 1000 Hz, on\nchn2: 11994.15 Hz, on\nrecord: mic1\nexpect thd+n: at most 1 %\n", 6,
       "thd+n cannot follow chn2's tone at 11994.15 Hz: tones are measured below 11994.14 Hz "
       "(2 bins below the spectrum's top)"},
      {"TdcOfTheOtherChannelsToneAboveTheTop",
       head + "chn1: 12000 Hz, on\nchn2: 1000 Hz, on\nrecord: mic1\nexpect tdc: at most 1 %\n", 6,
       "tdc cannot follow chn1's tone at 12000 Hz: tones are measured below 11994.14 Hz "
       "(2 bins below the spectrum's top)"},
      {"ToneLevelAtALatchedToneAtTheTop",
       head + "chn1: 11995 Hz, on\nrecord: mic1\nexpect tone level at 11995 Hz: at least 80 dB SPL\n", 5,
       "tone level at 11995 Hz cannot follow chn1's tone at 11995 Hz: tones are measured below "
       "11994.14 Hz (2 bins below the spectrum's top)"},
      {"ThdPlusNoiseWithoutATone", head + "chn1: off\nchn2: off\nrecord: mic1\nexpect thd+n: at most 1 %\n",
       6, "thd+n needs a latched channel"},
      // Names that show as nothing or reorder the line.
      {"PlanNameOfZeroWidthSpaces", "plan: \xE2\x80\x8B\xE2\x80\x8B \xE2\x80\x8B\n", 1,
       "the plan's name shows as nothing: only \"\\u{200B}\""},
      {"StepNameOfInvisibleCharacters", "plan: P\nstep: \xE2\x81\xA0\xEF\xBB\xBF\n", 2,
       "the step's name shows as nothing: only \"\\u{2060}\\u{FEFF}\""},
      {"StepNameWithARightToLeftOverride", "plan: P\nstep: Mic1 \xE2\x80\xAEok\n", 2,
       "the step's name holds the bidirectional control \"\\u{202E}\""},
      {"PlanNameWithAnIsolate", "plan: \xE2\x81\xA6P\xE2\x81\xA9\n", 1,
       "the plan's name holds the bidirectional control \"\\u{2066}\""},
      // Averaged recordings.
      {"AverageOfNone", head + "record: mic1, average 0\n", 3,
       "the average must be a whole number of recordings from 1 to 64, not \"0\""},
      {"AverageAboveTheCap", head + "record: mic1, average 65\n", 3,
       "the average must be a whole number of recordings from 1 to 64, not \"65\""},
      {"AverageWithoutACount", head + "record: mic1, averaged\n", 3,
       "expected \"record: mic1, average <count>\", not \"averaged\""},
      // Sweeps at the plan's points.
      {"SweepStartBelow250", head + "sweep: chn1, mic1, 200 to 1000 Hz, 1/3 octave\n", 3,
       "sweep point 200 Hz is below 250 Hz"},
      {"SweepEndAtTheTop", head + "sweep: chn1, mic1, 250 to 12000 Hz, 1 octave\n", 3,
       "sweep point 12000 Hz is not below 11994.14 Hz, 2 bins below the spectrum's top, where tones "
       "are measured"},
      {"SweepEndFarAboveTheTop", head + "sweep: chn1, mic1, 250 to 1e300 Hz, 1/3 octave\n", 3,
       "sweep point 12699.21 Hz is not below 11994.14 Hz, 2 bins below the spectrum's top, where tones "
       "are measured"},
      {"SweepStepNotAnOctaveFraction", head + "sweep: chn1, mic1, 250 to 1000 Hz, 2/3 octave\n", 3,
       "the sweep's step must be \"1 octave\" or \"1/<n> octave\" with n from 1 to 96, not \"2/3\""},
      {"SweepBackwards", head + "sweep: chn1, mic1, 1000 to 250 Hz, 1 octave\n", 3,
       "the sweep's start 1000 Hz is not below its end 250 Hz"},
      {"SweepPointsNotRising", head + "sweep: chn1, mic1, at 250, 1000, 500 Hz\n", 3,
       "sweep points must rise: 500 Hz follows 1000 Hz"},
      {"SweepOfMoreThan300Points", head + "sweep: chn1, mic1, 250 to 2200 Hz, 1/96 octave\n", 3,
       "the sweep has more than 300 points"},
      {"SweepListWithoutItsUnit", head + "sweep: chn1, mic1, at 250, 500\n", 3,
       "expected \"at <frequency>, <frequency>, ... Hz\""},
      // Limit masks.
      {"MaskPointsNotRising", head + "sweep: chn1, mic1\nexpect level mask:\n  1000 Hz: at least 1 dB SPL\n"
       "  500 Hz: at least 1 dB SPL\n", 6, "mask points must rise in frequency: 500 Hz follows 1000 Hz"},
      {"MaskLimitsReversed", head + "sweep: chn1, mic1\nexpect response mask of 1000 Hz:\n  250 Hz: 1 to -2 dB\n",
       5, "limits reversed: 1 is above -2"},
      {"MaskPointInTheWrongUnit", head + "sweep: chn1, mic1\nexpect level mask:\n  250 Hz: at least 80 dB\n",
       5, "unit must be \"dB SPL\", not \"dB\""},
      {"MaskOfOnePoint", head + "sweep: chn1, mic1\nexpect level mask:\n  250 Hz: at least 80 dB SPL\n", 4,
       "the mask \"level mask\" needs at least two points, each \"<frequency> Hz: <limits>\" on a line "
       "of its own, indented under it"},
      {"MaskPointsNotIndented", head + "sweep: chn1, mic1\nexpect level mask:\n250 Hz: at least 80 dB SPL\n", 4,
       "the mask \"level mask\" needs at least two points, each \"<frequency> Hz: <limits>\" on a line "
       "of its own, indented under it"},
      {"MaskNoSweepFrequencyFallsWithin",
       head + "sweep: chn1, mic1, at 250, 500 Hz\nexpect level mask:\n  600 Hz: at least 1 dB SPL\n"
              "  900 Hz: at least 1 dB SPL\nstep: T\nrecord: mic1\n", 4,
       "no sweep frequency lies within the mask \"level mask\" (600 to 900 Hz)"},
      {"MaskReferenceNotSwept", head + "sweep: chn1, mic1, 250 to 1000 Hz, 1 octave\n"
       "expect response mask of 300 Hz:\n", 4, "300 Hz is not a sweep frequency"},
      {"ResponseReferenceNotAPlanPoint", head + "sweep: chn1, mic1, at 250, 500 Hz\n"
       "expect response: within 1 dB of 1000 Hz\n", 4, "1000 Hz is not a sweep frequency"},
      {"MaskWithLimitsOnItsOwnLine", head + "sweep: chn1, mic1\nexpect level mask: at least 1 dB SPL\n", 4,
       "the mask's points follow on lines of their own, indented under \"expect level mask:\"; nothing "
       "after the colon"},
      {"MaskOfARecording", recorded + "expect level mask:\n", 4, "\"level mask\" needs a \"sweep:\" step"},
      // Statements before the steps.
      {"ReportAfterAStep", recorded + "report: r.csv\n", 4,
       "\"report:\" must come once, before the first step"},
      {"ReportTwice", "plan: P\nreport: a.csv\nreport: b.csv\n", 3,
       "\"report:\" must come once, before the first step"},
      {"ReportWithoutAFile", "plan: P\nreport:\n", 2,
       "the results log's file name is missing after \"report:\""},
      {"OnFailGoOn", "plan: P\non fail: go on\n", 2, "expected \"on fail: stop\", not \"go on\""},
      {"StationTwice", "plan: P\nstation: A\nstation: B\n", 3,
       "\"station:\" must come once, before the first step"},
      {"StationAfterAStep", recorded + "station: A\n", 4,
       "\"station:\" must come once, before the first step"},
      {"StationWithoutAName", "plan: P\nstation:  \n", 2,
       "the station's name is missing after \"station:\""},
      {"StationOf65Bytes", "plan: P\nstation: " + std::string(65, 's') + "\n", 2,
       "the station's name is longer than 64 bytes"},
      {"DatabaseTwice", "plan: P\ndatabase: DSN=a\ndatabase: DSN=b\n", 3,
       "\"database:\" must come once, before the first step"},
      {"DatabaseAfterAStep", recorded + "database: DSN=a\n", 4,
       "\"database:\" must come once, before the first step"},
      {"DatabaseWithoutAName", "plan: P\ndatabase:\n", 2,
       "the database's connection text is empty: name it as DSN=NAME"},
      {"DatabaseNotKeyValue", "plan: P\ndatabase: line3\n", 2,
       "the database's connection text \"line3\" is not DSN=NAME nor KEY=VALUE pairs"},
      // A password, in any case and place, is refused and not shown.
      {"DatabaseWithPwd", "plan: P\ndatabase: DSN=a;UID=u;PWD=s3cr3t\n", 2, kPasswordRefused},
      {"DatabaseWithPassword", "plan: P\ndatabase: password = s3cr3t;DSN=a\n", 2, kPasswordRefused},
      {"DatabaseWithPwdInBraces", "plan: P\ndatabase: DSN={a;Pwd=s3cr3t}\n", 2, kPasswordRefused},
      {"OnFailAfterAStep", recorded + "on fail: stop\n", 4,
       "\"on fail:\" must come once, before the first step"},
      // The operator's flow: prompts inside a step before its action, one
      // serial pattern in the head.
      {"PromptAfterTheRecording", recorded + "prompt: Close the lid\n", 4,
       "a prompt comes before the step's \"record:\" or \"sweep:\""},
      {"PromptOutsideAStep", "plan: P\nprompt: Close the lid\n", 2, "\"prompt:\" must be inside a step"},
      {"PromptWithoutText", head + "prompt:\nrecord: mic1\n", 3,
       "the prompt's text is missing after \"prompt:\""},
      {"PromptOfNothingVisible", head + "prompt: \xE2\x80\x8B\nrecord: mic1\n", 3,
       "the prompt's name shows as nothing: only \"\\u{200B}\""},
      {"SerialTwice", "plan: P\nserial: SN-#\nserial: SN-##\n", 3,
       "\"serial:\" must come once, before the first step"},
      {"SerialAfterAStep", recorded + "serial: SN-#\n", 4, "\"serial:\" must come once, before the first step"},
      {"SerialWithoutPattern", "plan: P\nserial:  \n", 2, "the serial number's pattern is missing after \"serial:\""},
      {"SerialOf65Bytes", "plan: P\nserial: " + std::string(65, '#') + "\n", 2,
       "the serial number's pattern is longer than 64 bytes"},
      // Line ends and characters one cannot see.
      {"CrOnlyLineEnds", "plan: P\rstep: S\rrecord: mic1\r", 1,
       "a line ends with CR alone: line ends must be LF or CR LF"},
      {"LineOf1025BytesWithCrLf", recorded + "# " + std::string(1023, 'x') + "\r\n", 4,
       "line longer than 1024 bytes"},
      {"SecondByteOrderMark", "\xEF\xBB\xBF\xEF\xBB\xBFplan: P\n", 1,
       "unknown statement \"\\u{FEFF}plan\""},
      {"ZeroWidthSpaceInAKeyword", head + "record\xE2\x80\x8B: mic1\n", 3,
       "unknown statement \"record\\u{200B}\""},
      {"TabInAKeyword", head + "recor\td: mic1\n", 3, "unknown statement \"recor\\td\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlan plan;
    PlanError error;
    EXPECT_FALSE(ParseTestPlan(c.text, plan, error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_EQ(error.message, c.message);
    // A refused connection text's password shows nowhere.
    EXPECT_EQ(error.message.find("s3cr3t"), std::string::npos);
  }
}

// "#" a digit, "@" a letter, "?" any one character (one outside ASCII
// too), anything else itself; the whole serial, no more, no less.
TEST(TestPlanReader, ASerialMustHaveThePlansForm) {
  const struct {
    const char* pattern;
    const char* serial;
    bool matches;
  } rows[] = {
      {"SN-######", "SN-012345", true},     {"SN-######", "SN-01234", false},
      {"SN-######", "SN-0123456", false},   {"SN-######", "SN-01234A", false},
      {"SN-######", "sn-012345", false},    {"@@-#?", "Ab-7x", true},
      {"@@-#?", "A1-7x", false},            {"@@-#?", "\xC3\x84" "b-7x", false},
      {"@@-#?", "Ab-7\xC3\xBC", true},     {"@@-#?", "Ab-7", false},
      {"#", "\xD9\xA3", false},             {"Pr\xC3\xBC" "f #", "Pr\xC3\xBC" "f 3", true},
      {"", "anything at all", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.pattern) + " / " + row.serial);
    TestPlan plan;
    plan.serialPattern = row.pattern;
    std::string reason;
    EXPECT_EQ(CheckPlanSerial(plan, row.serial, reason), row.matches);
    if (!row.matches) {
      EXPECT_EQ(reason, "the unit's serial number does not have the plan's form \"" + std::string(row.pattern) +
                            "\" (# a digit, @ a letter, ? any character)");
    }
  }
}

TEST(TestPlanReader, FilesAreLimitedAndErrorsNameTheFileAndLine) {
  TestPlan plan;
  PlanError error;
  EXPECT_FALSE(ParseTestPlan(std::string(kMaxPlanBytes + 1, '#'), plan, error));
  EXPECT_EQ(PlanErrorText("big.plan", error), "big.plan: larger than 1048576 bytes");

  ScratchDirectory scratch("plan");
  EXPECT_FALSE(LoadTestPlan(scratch.File("missing.plan"), plan, error));
  EXPECT_EQ(error.message, "no such file");

  const std::string bad = scratch.File("bad.plan");
  WriteFile(bad, "plan: P\nstep: S\nrecord: mic1\nexpect time peak: 5 dB SPL\n");
  EXPECT_FALSE(LoadTestPlan(bad, plan, error));
  EXPECT_EQ(PlanErrorText("bad.plan", error),
            "bad.plan:4: expected \"<low> to <high> dB SPL\", \"at most <high> dB SPL\" or "
            "\"at least <low> dB SPL\"");

  // Anything but a regular file is refused without being opened: a FIFO
  // would block the reader until someone writes to it.
  EXPECT_FALSE(LoadTestPlan(scratch.path.string(), plan, error));
  EXPECT_EQ(error.message, "not a regular file");
#ifndef _WIN32
  const std::string fifo = scratch.File("fifo.plan");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(LoadTestPlan(fifo, plan, error));
  EXPECT_EQ(error.message, "not a regular file");
#endif
}

// ---------------------------------------------------------------- running

// The toolkit-free window, through the headless operator driver, on a
// FakeDevice that answers every recording with a full block and the
// amplitudes' read-back with 8 bytes, and the traffic model shown in the same
// directory.
class PlanRun : public OperatorFixture {
 protected:
  void SetUp() override {
    device.rxResult = [this](int function) {
      if (function == 101) return 8;
      return function == 201 || function == 202 ? recordBytes : 0;
    };
    OperatorFixture::SetUp();
    model = Model();
    model.Show(platform.currentDirectory);
    model.levelAt = [](int32_t, double) { return 0.0; };
    device.Clear();
    platform.sleeps.clear();
    model.effects.Clear();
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
        if (e.kind->distortionMode >= 0) model.DistortionMode(e.kind->distortionMode);
      }
      for (int i = 0; i < step.average; ++i) model.Record(0);
    } else if (!step.sweepTexts.empty()) {
      const int other = step.sweepChannel == 1 ? 2 : 1;
      if (model.Latched(other)) model.ToggleLatch(other);
      if (!model.Latched(step.sweepChannel)) model.ToggleLatch(step.sweepChannel);
      for (const std::string& text : step.sweepTexts) {
        model.Paste(step.sweepChannel == 1 ? Edit::kEdit1 : Edit::kEdit3, text, true);
        model.Record(0);
      }
    } else {
      const int other = step.sweepChannel == 1 ? 2 : 1;
      if (model.Latched(other)) model.ToggleLatch(other);
      if (step.sweepChannel == 2 && !model.Latched(2)) model.ToggleLatch(2);
      model.Sweep(recordBytes > 0 ? 11 : 0, 0);
    }
  }

  // A run first reads the device library's version text once, as "DLL
  // Version" does (without its message box), for the log's module column.
  void OperatorStartsTheRun() { model.effects.calls.push_back("DLLVer"); }

  // At the end of every run both latches are cleared: the last output push
  // sends zeros.
  void OperatorEndsTheRun() {
    for (int ch : {1, 2}) {
      if (model.Latched(ch)) model.ToggleLatch(ch);
    }
  }

  // The window the plans run on.
  TAudioANC& Window() { return driver->Form(); }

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
  // Averaged recordings and a sweep at the plan's points, on channel 2 with
  // channel 1 latched before: three "Record" clicks, then one per point
  // typed into channel 2's frequency edit.
  const std::string datasheet =
      "plan: Datasheet\n"
      "step: Averaged\n"
      "  chn1: 1000 Hz, 90 dB, on\n"
      "  chn2: off\n"
      "  record: mic1, average 3\n"
      "  expect thd+n: at most 1 %\n"
      "step: Points\n"
      "  sweep: chn2, mic2, at 250, 1234.5, 4000 Hz\n"
      "  expect level mask:\n"
      "    250 Hz: 80 to 100 dB SPL\n"
      "    4000 Hz: at least 70 dB SPL\n";
  for (const std::string& text : {std::string(kExample), sweepOnChannel2, datasheet,
                                  ReadFile(fs::path(KESVO_PLANS_DIR) / "both-microphones.plan")}) {
    TearDown();
    SetUp();
    const TestPlan plan = Parse(text);
    SCOPED_TRACE(plan.name);
    RunTestPlan(plan, Window(), "SN 1");
    OperatorStartsTheRun();
    for (const PlanStep& step : plan.steps) OperatorDoes(step);
    OperatorEndsTheRun();
    EXPECT_EQ(device.calls, model.effects.calls);
    EXPECT_EQ(platform.sleeps, model.effects.sleeps);
    EXPECT_EQ(platform.messages, model.effects.messages);
    // The window ends up as the operator would have left it.
    EXPECT_EQ(driver->Text(Control::Edit1), model.Text(traffic_model::kEdit1));
    EXPECT_EQ(driver->Text(Control::Edit4), model.Text(traffic_model::kEdit4));
    EXPECT_EQ(driver->Checked(Control::CheckBox1), model.Latched(1));
    EXPECT_EQ(driver->Checked(Control::CheckBox2), model.Latched(2));
  }
}

// Without data every figure is missing: the checks fail, say "none" and
// why, and no message box stops the run.
TEST_F(PlanRun, ARecordingWithoutDataFailsItsChecksWithoutAMessage) {
  recordBytes = 0;
  const PlanOutcome outcome = RunTestPlan(Parse(kExample), Window(), "SN 1");
  ASSERT_EQ(outcome.checks.size(), 5u);
  for (const PlanCheck& c : outcome.checks) {
    EXPECT_FALSE(c.measured) << c.check;
    EXPECT_FALSE(c.pass) << c.check;
    EXPECT_EQ(c.reason, "no data") << c.check;
  }
  EXPECT_EQ(outcome.verdict, PlanVerdict::Fail);
  const std::vector<std::string> lines = PlanResultLines(outcome);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "Mic1 at 1 kHz");
  EXPECT_EQ(lines[1], "  peak frequency    none  990 to 1010 Hz  FAIL (no data)");
  EXPECT_EQ(lines.back(), "FAIL");
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_FALSE(Window().PlanRunning());
  // Outside a plan the window still shows its message.
  driver->Click(Control::Button3);
  EXPECT_EQ(platform.messages, std::vector<std::string>{"Error Reading Data..."});
}

// A check is judged on the figure as shown (2 decimals): limits equal to the
// shown figure pass, though the figure itself has more decimals.
TEST_F(PlanRun, EqualLimitsAtTheShownFigurePass) {
  // A 1000 Hz tone: its peak is bin 341, 999.0234375 Hz, shown as 999.02.
  for (int k = 0; k < 8000; ++k) {
    device.words.push_back(static_cast<int32_t>(2000000 * std::sin(2 * 3.141592653589793 * 1000 / 24000 * k)));
  }
  const std::string head = "plan: P\nstep: S\n  chn1: off\n  chn2: off\n  record: mic1\n";
  const PlanOutcome first =
      RunTestPlan(Parse(head + "  expect peak frequency: 0 to 12000 Hz\n"), Window(), "SN 1");
  ASSERT_EQ(first.checks.size(), 1u);
  ASSERT_TRUE(first.checks[0].measured);
  // The peak's frequency is a whole number of bins of 2.9296875 Hz, so its
  // shown figure is rounded.
  const double bins = first.checks[0].value / 2.9296875;
  ASSERT_NE(bins, std::floor(bins)) << first.checks[0].value;
  const std::string shown = FormatFixedText(first.checks[0].value, 0, 2);
  EXPECT_EQ(shown, "999.02");
  const PlanOutcome again = RunTestPlan(
      Parse(head + "  expect peak frequency: " + shown + " to " + shown + " Hz\n"), Window(), "SN 1");
  ASSERT_EQ(again.checks.size(), 1u);
  EXPECT_TRUE(again.checks[0].pass) << again.checks[0].value << " against " << shown;
  EXPECT_EQ(again.verdict, PlanVerdict::Pass);
}

// The check rows' measure functions on spectra given as values.
class CheckMeasure : public ::testing::Test {
 protected:
  static constexpr double kBin = 24000.0 / 8192;

  double Measure(const char* kind, double frequency, bool& measured) {
    PlanExpectation e;
    e.kind = FindCheckKind(kind);
    e.frequency = frequency;
    StepFigures f;
    f.recorded = true;
    f.levels = levels;
    f.sampleCount = 8192;
    f.binWidth = kBin;
    double value = 0;
    std::string reason;
    measured = e.kind->measure(e, f, value, reason);
    return value;
  }

  std::vector<double> levels = std::vector<double>(kLastLevelBin + 1, 0.0);
};

// "level at F Hz" reads the bin nearest F, also between bins.
TEST_F(CheckMeasure, LevelAtReadsTheNearestBin) {
  for (size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<double>(i);  // level = bin
  const struct {
    double hz;
    double bin;
  } rows[] = {
      {1000, 341},   // 341.33
      {1001, 342},   // 341.67
      {999.03, 341}, // 341.00
      {4.39453125, 2},  // 1.5: halves to even
      {7.32421875, 2},  // 2.5
      {12000, 4096}, // the top
  };
  for (const auto& row : rows) {
    bool measured = false;
    EXPECT_EQ(Measure("level at", row.hz, measured), row.bin) << row.hz << " Hz";
    EXPECT_TRUE(measured);
  }
}

// "tone level at F Hz" finds a tone within 2 bins of F's nearest bin, not 3:
// a Hann-windowed tone on bin 341 at 90 dB (its neighbours at half the
// amplitude, -6.02 dB), nothing else above 0 dB.
TEST_F(CheckMeasure, ToneLevelSearchesTwoBinsEitherSide) {
  levels[340] = levels[342] = 90 + 20 * std::log10(0.5);
  levels[341] = 90;
  const struct {
    int binsAway;
    bool found;
  } rows[] = {{0, true}, {2, true}, {-2, true}, {3, false}, {-3, false}};
  for (const auto& row : rows) {
    bool measured = false;
    const double level = Measure("tone level at", (341 + row.binsAway) * kBin, measured);
    SCOPED_TRACE(row.binsAway);
    if (row.found) {
      EXPECT_TRUE(measured);
      EXPECT_NEAR(level, 90, 1e-6);
    } else {
      EXPECT_FALSE(measured && std::fabs(level - 90) < 1) << level;
    }
  }
}

// A distortion figure needs its tone at least 20 dB above the mean noise
// per bin beside it: on a flat floor of 20 dB (mean 21.59 dB, the median's
// 1/ln 2) a tone on bin 341 counts from 41.59 dB up. Without it the check
// has no figure, "no tone".
TEST_F(CheckMeasure, DistortionChecksNeedTheirTone) {
  const struct {
    const char* kind;
    double tone;
    const char* reason;
  } rows[] = {
      {"thd", 41.5, "no tone"},   {"thd+n", 41.5, "no tone"}, {"tdc", 41.5, "no tone"},
      {"thd", 41.7, ""},          {"thd+n", 41.7, ""},        {"tdc", 41.7, "no distortion figure"},
      {"thd+n", -200, "no tone"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.kind) + " at " + std::to_string(row.tone));
    std::fill(levels.begin(), levels.end(), 20.0);
    levels[341] = row.tone;
    levels[340] = levels[342] = row.tone + 20 * std::log10(0.5);
    PlanExpectation e;
    e.kind = FindCheckKind(row.kind);
    StepFigures f;
    f.recorded = true;
    f.levels = levels;
    f.sampleCount = 8192;
    f.binWidth = kBin;
    f.toneFrequency = 341 * kBin;
    double value = 0;
    std::string reason;
    EXPECT_EQ(e.kind->measure(e, f, value, reason), *row.reason == '\0');
    EXPECT_EQ(reason, row.reason);
  }
}

// A mask's figure is the worst margin over the sweep frequencies within it,
// the limits interpolated linearly in dB over log frequency; worked by hand
// for the datasheet mask 250 Hz: -2 to 1, 4000 Hz: -1 to 1, 10000 Hz: -3 to
// 1 dB against the level at 1000 Hz (90 dB SPL):
//   1000 Hz: t = log(4)/log(16) = 0.5, limits -1.5 to 1, level 0: margin 1
//   2000 Hz: t = 0.75, low -1.25, level -1.4: margin -0.15 (the worst)
//   8000 Hz: t = log(2)/log(2.5) = 0.75647, low -2.51294, level -2: 0.51294
//   100 and 12000 Hz lie outside the mask and are not judged.
TEST_F(CheckMeasure, AMaskJudgesItsWorstMargin) {
  TestPlan plan;
  PlanError error;
  ASSERT_TRUE(ParseTestPlan("plan: P\nstep: S\nsweep: chn1, mic1, at 250, 1000, 2000, 8000 Hz\n"
                            "expect response mask of 1000 Hz:\n  250 Hz: -2 to 1 dB\n  4000 Hz: -1 to 1 dB\n"
                            "  10000 Hz: -3 to 1 dB\n",
                            plan, error))
      << error.message;
  const PlanExpectation& e = plan.steps[0].expectations[0];
  const SweepEntry sweep[] = {{100, 50}, {250, 90.5}, {1000, 90}, {2000, 88.6}, {8000, 88}, {12000, 10}};
  StepFigures f;
  f.swept = f.sweepPlanned = 6;
  f.sweep = sweep;
  std::vector<MaskCurvePoint> curve;
  std::string reason;
  ASSERT_TRUE(MaskCurve(e, f, curve, reason));
  ASSERT_EQ(curve.size(), 4u);
  const double margins[] = {0.5, 1, -0.15, 2 * std::log(2.0) / std::log(2.5) - 1};
  for (size_t i = 0; i < curve.size(); ++i) {
    const MaskCurvePoint& p = curve[i];
    EXPECT_NEAR(std::min(p.value - p.low, p.high - p.value), margins[i], 1e-12) << p.frequency;
  }
  double value = 0;
  EXPECT_TRUE(e.kind->measure(e, f, value, reason));
  EXPECT_NEAR(value, -0.15, 1e-12);
  EXPECT_EQ(reason, "worst at 2000 Hz");
  f.swept = 5;  // the sweep did not end
  EXPECT_FALSE(e.kind->measure(e, f, value, reason));
  EXPECT_EQ(reason, "no data");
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
  response.stepIndex = 1;
  response.check = "response";
  response.hasLow = response.hasHigh = true;
  response.low = -2.5;
  response.high = 2.5;
  response.limits = "within 2.5 dB of 1000 Hz";
  response.unit = "dB";
  outcome.checks = {level, response};
  outcome.verdict = PlanVerdict::Fail;

  EXPECT_EQ(PlanReportRows(outcome, "2026-12-16T12:00:00Z", "SN 7"),
            "2026-12-16T12:00:00Z,SN 7,\"Line 3, \"\"fast\"\"\",Mic1,level at 3000 Hz,60.00,,60,PASS\n"
            "2026-12-16T12:00:00Z,SN 7,\"Line 3, \"\"fast\"\"\",Sweep,response,,-2.5,2.5,FAIL\n"
            "2026-12-16T12:00:00Z,SN 7,\"Line 3, \"\"fast\"\"\",,verdict,,,,FAIL\n");
  // The traced form: the six columns after the nine, outside text quoted.
  const RunTrace trace{"Bench \"2\", line 3", "Kestrova Test Module 2.00 abc1234",
                       "Module\n1.0", "0123456789abcdef", "none",
                       "00112233445566778899aabbccddeeff"};
  EXPECT_EQ(PlanReportRows(outcome, "2026-12-16T12:00:00.123Z", "SN 7", &trace),
            "2026-12-16T12:00:00.123Z,SN 7,\"Line 3, \"\"fast\"\"\",Mic1,level at 3000 Hz,60.00,,60,PASS,"
            "\"Bench \"\"2\"\", line 3\",Kestrova Test Module 2.00 abc1234,\"Module\n1.0\","
            "0123456789abcdef,none,00112233445566778899aabbccddeeff\n"
            "2026-12-16T12:00:00.123Z,SN 7,\"Line 3, \"\"fast\"\"\",Sweep,response,,-2.5,2.5,FAIL,"
            "\"Bench \"\"2\"\", line 3\",Kestrova Test Module 2.00 abc1234,\"Module\n1.0\","
            "0123456789abcdef,none,00112233445566778899aabbccddeeff\n"
            "2026-12-16T12:00:00.123Z,SN 7,\"Line 3, \"\"fast\"\"\",,verdict,,,,FAIL,"
            "\"Bench \"\"2\"\", line 3\",Kestrova Test Module 2.00 abc1234,\"Module\n1.0\","
            "0123456789abcdef,none,00112233445566778899aabbccddeeff\n");
  EXPECT_EQ(PlanResultLines(outcome),
            (std::vector<std::string>{"Mic1",
                                      "  level at 3000 Hz  60.00  at most 60 dB SPL  PASS",
                                      "Sweep",
                                      "  response          none  within 2.5 dB of 1000 Hz  FAIL",
                                      "FAIL"}));

  // Steps of one name stay apart, each under its own heading.
  PlanOutcome repeated;
  for (int i = 0; i < 3; ++i) {
    PlanCheck c = level;
    c.step = "Again";
    c.stepIndex = i;
    repeated.checks.push_back(c);
  }
  repeated.verdict = PlanVerdict::Aborted;
  const std::vector<std::string> lines = PlanResultLines(repeated);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Again"), 3);
  EXPECT_EQ(lines.back(), "ABORTED");
  EXPECT_EQ(PlanReportRows(repeated, "T", "U").substr(PlanReportRows(repeated, "T", "U").rfind("T,U")),
            "T,U,,,verdict,,,,ABORTED\n");

  // UTC with milliseconds: 2026-12-18T08:30:00.123Z.
  const std::string time = PlanReportTime();
  ASSERT_EQ(time.size(), 24u);
  for (size_t i = 0; i < time.size(); ++i) {
    const char form = std::string_view("dddd-dd-ddTdd:dd:dd.dddZ")[i];
    if (form == 'd') {
      EXPECT_TRUE(time[i] >= '0' && time[i] <= '9') << time;
    } else {
      EXPECT_EQ(time[i], form) << time;
    }
  }
  EXPECT_EQ(SoftwareText().rfind("Kestrova Test Module 2.00 ", 0), 0u);
  EXPECT_GT(SoftwareText().size(), std::string_view("Kestrova Test Module 2.00 ").size());
}

// The output push that ended the traffic: the bytes put before the last
// function 101.
std::string LastOutputPush(const std::vector<std::string>& calls) {
  for (size_t i = calls.size(); i-- > 1;) {
    if (calls[i].rfind("Tx 101 ", 0) == 0) return calls[i - 1];
  }
  return "no output push";
}
// The bytes put by a transfer that silences both outputs.
const std::string kSilent = traffic::Transfer(traffic::kOff, traffic::kOff).front();

// "on fail: stop" ends the run after the step whose check failed; the
// latches are cleared as at any end. The fake module's silent blocks fail
// the first step's peak checks.
TEST_F(PlanRun, OnFailStopEndsTheRunAfterTheFailedStep) {
  const TestPlan plan = Parse(std::string("plan: P\non fail: stop\n") +
                              std::string(kExample).substr(std::string(kExample).find("step:")));
  const PlanOutcome outcome = RunTestPlan(plan, Window(), "SN 1");
  EXPECT_EQ(outcome.verdict, PlanVerdict::Fail);
  EXPECT_EQ(outcome.stepsRun, 1);
  EXPECT_EQ(outcome.stepCount, 2);
  ASSERT_EQ(outcome.checks.size(), 4u);
  OperatorStartsTheRun();
  OperatorDoes(plan.steps[0]);
  OperatorEndsTheRun();
  EXPECT_EQ(device.calls, model.effects.calls);
  EXPECT_EQ(LastOutputPush(device.calls), kSilent);
}

// A stop request during the sweep ends the run after that recording: the
// first step's checks stay, the sweep's are not done, the verdict is
// ABORTED, and the outputs end silent with both latches clear. The hooks
// see each step start and the steps that ended.
TEST_F(PlanRun, AStopDuringTheSweepAbortsAfterThatRecording) {
  std::vector<std::string> seen;
  PlanRunHooks hooks;
  hooks.stepStarting = [&](int index, int count, const PlanStep& step) {
    seen.push_back("start " + std::to_string(index) + "/" + std::to_string(count) + " " + step.name);
  };
  hooks.stepFinished = [&](const PlanOutcome& soFar, size_t first) {
    seen.push_back("end " + std::to_string(soFar.stepsRun) + " from " + std::to_string(first));
  };
  int recordings = 0;
  hooks.stopRequested = [&] {
    recordings = static_cast<int>(std::count(device.calls.begin(), device.calls.end(), "Rx 201"));
    return recordings >= 4;  // the first step's, then three of the sweep's
  };
  const PlanOutcome outcome = RunTestPlan(Parse(kExample), Window(), "SN 1", hooks);
  EXPECT_EQ(outcome.verdict, PlanVerdict::Aborted);
  EXPECT_EQ(recordings, 4);
  EXPECT_EQ(outcome.stepsRun, 1);
  EXPECT_EQ(outcome.checks.size(), 4u);
  EXPECT_EQ(seen, (std::vector<std::string>{"start 0/2 Mic1 at 1 kHz", "end 1 from 0",
                                            "start 1/2 Mic1 response"}));
  EXPECT_FALSE(driver->Checked(Control::CheckBox1));
  EXPECT_FALSE(driver->Checked(Control::CheckBox2));
  EXPECT_FALSE(State.Out1On || State.Out2On);
  EXPECT_EQ(LastOutputPush(device.calls), kSilent);
  EXPECT_FALSE(Window().PlanRunning());
  // The sweep's check was not run: listed with its limits before the verdict.
  ASSERT_EQ(outcome.notRun.size(), 1u);
  EXPECT_EQ(outcome.notRun[0].stepIndex, 1);
  EXPECT_FALSE(outcome.notRun[0].measured);
  const std::vector<std::string> lines = PlanResultLines(outcome);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string>{"Mic1 response", "  response        not run  within 3 dB of 1000 Hz",
                                      "ABORTED"}));
}

// ---------------------------------------------------------------- the log

TEST(ResultsLogTest, UnitsAndWhereTheLogIs) {
  std::string reason;
  EXPECT_TRUE(CheckUnitText("SN-0001 \xC3\xBC", reason));
  EXPECT_TRUE(CheckUnitText(std::string(64, 'u'), reason));
  EXPECT_TRUE(CheckUnitText("SN 1", reason)) << "a blank inside is part of the serial";
  const struct {
    std::string unit;
    const char* reason;
  } refused[] = {
      {"", "the unit's serial number is empty"},
      {std::string(65, 'u'), "the unit's serial number is longer than 64 bytes"},
      {"SN\t1", "the unit's serial number holds a control character"},
      {"SN\n1", "the unit's serial number holds a control character"},
      {" ", "the unit's serial number is blank"},
      {"    ", "the unit's serial number is blank"},
      {"SN-1 ", "the unit's serial number begins or ends with a blank"},
      {" SN-1", "the unit's serial number begins or ends with a blank"},
  };
  for (const auto& r : refused) {
    EXPECT_FALSE(CheckUnitText(r.unit, reason)) << r.unit;
    EXPECT_EQ(reason, r.reason);
  }
  // A station's name by the same rule.
  EXPECT_TRUE(CheckStationText("Line 3, bench 2", reason));
  EXPECT_FALSE(CheckStationText(std::string(65, 's'), reason));
  EXPECT_EQ(reason, "the station's name is longer than 64 bytes");
  EXPECT_FALSE(CheckStationText("B\x7F", reason));
  EXPECT_EQ(reason, "the station's name holds a control character");

  TestPlan plan;
  EXPECT_EQ(PlanLogPath("line3/eol.plan", plan), "line3/eol.results.csv");
  EXPECT_EQ(PlanLogPath("eol", plan), "eol.results.csv");
  EXPECT_EQ(PlanLogPath("dir.plan/.plan", plan), "dir.plan/.plan.results.csv");
  plan.report = "logs/line 3.csv";
  EXPECT_EQ(PlanLogPath("/srv/plans/eol.plan", plan), "/srv/plans/logs/line 3.csv");
  EXPECT_EQ(PlanLogPath("eol.plan", plan), "logs/line 3.csv");
  plan.report = "/var/log/eol.csv";
  EXPECT_EQ(PlanLogPath("/srv/plans/eol.plan", plan), "/var/log/eol.csv");
}

// A run's rows in both forms, told apart: "a\n" traced, "a (nine)\n" in nine
// columns.
LogRows Rows(const std::string& name) { return {name + "\n", name + " (nine)\n"}; }

// Appending: the header once, into the empty file; each append only adds
// its rows at the end (a row torn by a killed writer is ended first); the
// file is never replaced, and a link is followed.
TEST(ResultsLogTest, AppendsAtTheEndWithTheHeaderOnce) {
  ScratchDirectory scratch("plan");
  const std::string file = scratch.File("log.csv");
  std::string reason;
  {
    ResultsLog log;
    ASSERT_TRUE(log.Open(file, reason)) << reason;
    EXPECT_EQ(log.Path(), file);
    ASSERT_TRUE(log.Append(Rows("a"), reason)) << reason;
    ASSERT_TRUE(log.Append(Rows("b"), reason)) << reason;
  }
  EXPECT_EQ(ReadFile(file), std::string(kPlanReportHeader) + "\na\nb\n");
  std::ofstream(file, std::ios::binary | std::ios::app) << "torn,ro";
  ResultsLog log;
  ASSERT_TRUE(log.Open(file, reason)) << reason;
  ASSERT_TRUE(log.Append(Rows("c"), reason)) << reason;
  EXPECT_EQ(ReadFile(file), std::string(kPlanReportHeader) + "\na\nb\ntorn,ro\nc\n");
  EXPECT_TRUE(log.IsFile(file));
  EXPECT_FALSE(log.IsFile(file + ".other"));

#ifndef _WIN32
  const std::string link = scratch.File("link.csv");
  fs::create_symlink(file, link);
  ResultsLog throughLink;
  ASSERT_TRUE(throughLink.Open(link, reason)) << reason;
  EXPECT_TRUE(throughLink.IsFile(file));
  ASSERT_TRUE(throughLink.Append(Rows("d"), reason)) << reason;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFile(file), std::string(kPlanReportHeader) + "\na\nb\ntorn,ro\nc\nd\n");
#endif
}

// The log's first line decides what an append writes: the traced form into
// an empty log, a traced one or a torn header (completed); nine columns after
// a nine-column header (CR LF and a byte order mark accepted). Anything else
// is no log: refused on opening and left untouched, however it begins.
TEST(ResultsLogTest, TheFirstLineDecidesTheFormAndForeignFilesAreRefused) {
  const std::string traced = kPlanReportHeader, nine = kNineColumnHeader;
  const std::string calibration = ReadFile(KESVO_CALIBRATION_FILE);
  const std::string plan = ReadFile(fs::path(KESVO_PLANS_DIR) / "end-of-line.plan");
  const struct {
    const char* name;
    std::string before;
    bool refused;
    std::string after;  // when not refused
    bool nineColumns;
  } cases[] = {
      {"empty", "", false, traced + "\nr\n", false},
      {"traced", traced + "\nx\n", false, traced + "\nx\nr\n", false},
      {"traced, CR LF", traced + "\r\nx\r\n", false, traced + "\r\nx\r\nr\n", false},
      {"nine columns", nine + "\nx\n", false, nine + "\nx\nr (nine)\n", true},
      {"nine columns, CR LF, mark", "\xEF\xBB\xBF" + nine + "\r\n", false,
       "\xEF\xBB\xBF" + nine + "\r\nr (nine)\n", true},
      {"torn header", "time,unit,plan,st", false, traced + "\nr\n", false},
      {"torn after nine columns", nine, false, traced + "\nr\n", false},
      {"whole header, no line break", traced, false, traced + "\nr\n", false},
      {"the calibration file", calibration, true, "", false},
      {"a plan", plan, true, "", false},
      {"torn header, then more", "time,unit,plan,st\nx\n", true, "", false},
      {"torn, not a prefix", "time,unit,plan,sx", true, "", false},
      {"a longer first line", nine + ",extra\nx\n", true, "", false},
      {"binary", std::string("\x7F" "ELF\x02\x01\x00\x00\xFF\xFE", 10), true, "", false},
      {"a header after a blank line", "\n" + traced + "\n", true, "", false},
      {"one line longer than any header", std::string(300, 'x'), true, "", false},
  };
  ScratchDirectory scratch("plan");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = scratch.File("form.csv");
    WriteFile(file, c.before);
    ResultsLog log;
    std::string reason;
    if (c.refused) {
      EXPECT_FALSE(log.Open(file, reason));
      EXPECT_EQ(reason, kNotALogReason);
      EXPECT_FALSE(log.IsOpen());
      EXPECT_EQ(ReadFile(file), c.before);
      continue;
    }
    ASSERT_TRUE(log.Open(file, reason)) << reason;
    EXPECT_EQ(log.NineColumns(), c.nineColumns);
    ASSERT_TRUE(log.Append(Rows("r"), reason)) << reason;
    EXPECT_EQ(ReadFile(file), c.after);
  }
  // The first line is read again under the lock: a log that became another
  // file after it was opened is refused and left as it is.
  const std::string file = scratch.File("changed.csv");
  WriteFile(file, "");
  ResultsLog log;
  std::string reason;
  ASSERT_TRUE(log.Open(file, reason)) << reason;
  std::ofstream(file, std::ios::binary | std::ios::app) << calibration;
  EXPECT_FALSE(log.Append(Rows("r"), reason));
  EXPECT_EQ(reason, kNotALogReason);
  EXPECT_EQ(ReadFile(file), calibration);
}

// A failed flush to disk is reported: the rows may not survive a power cut.
TEST(ResultsLogTest, AFailedFlushIsReported) {
  ScratchDirectory scratch("plan");
  ResultsLog log;
  std::string reason;
  ASSERT_TRUE(log.Open(scratch.File("log.csv"), reason)) << reason;
  log.SetFlushForTest([](intptr_t) {
#ifdef _WIN32
    SetLastError(ERROR_IO_DEVICE);
#endif
    errno = EIO;
    return false;
  });
  EXPECT_FALSE(log.Append(Rows("a"), reason));
  EXPECT_EQ(reason.rfind("cannot flush the log: ", 0), 0u) << reason;
  log.SetFlushForTest(nullptr);
  EXPECT_TRUE(log.Append(Rows("b"), reason)) << reason;
}

// What cannot hold a log is refused before any run, and left as it is.
TEST(ResultsLogTest, RefusesWhatIsNotAWritableFile) {
  std::string reason;
  ResultsLog log;
  ScratchDirectory scratch("plan");
  EXPECT_FALSE(log.Open((scratch.path / "no-folder" / "r.csv").string(), reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_FALSE(log.Open(scratch.path.string(), reason));
  EXPECT_FALSE(log.IsOpen());
#ifndef _WIN32
  EXPECT_FALSE(log.Open("/dev/null", reason));
  EXPECT_EQ(reason, "not a regular file");
  // A FIFO with no reader and one with a reader: neither blocks, both are
  // refused.
  const std::string fifo = scratch.File("fifo.csv");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(log.Open(fifo, reason));
  EXPECT_EQ(reason, "not a regular file");
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_FALSE(log.Open(fifo, reason));
  EXPECT_EQ(reason, "not a regular file");
  close(reader);

  // A file another user owns, read-only to us, in a folder we may write:
  // refused, not replaced. The attempt runs as an unprivileged user (the
  // superuser may write any file).
  const fs::path folder = scratch.path / "folder";
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms::all);
  const fs::path owned = folder / "owned.csv";
  WriteFile(owned, "kept\n");
  fs::permissions(owned, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                             fs::perms::others_read);
  const pid_t child = fork();
  if (child == 0) {
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    ResultsLog other;
    std::string why;
    _exit(other.Open(owned.string(), why) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(ReadFile(owned), "kept\n");
#endif
}

// "Run Test Plan..." on the window: a plan with an error shows one message
// and sends nothing; a good one runs on the unit, the verdict first, and
// "Save Table..." writes the run's rows as a document.
TEST_F(PlanRun, TheWindowRunsTheChosenPlan) {
  ScratchDirectory scratch("plan");
  const std::string bad = scratch.File("bad.plan");
  WriteFile(bad, std::string(kExample) + "  expect response: 3 dB\n");
  driver->dialogs.planPath = bad;
  driver->ChooseMenu(Control::RunPlan1);
  EXPECT_TRUE(device.calls.empty());
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0],
            bad +
                ":15: expected \"within <dB> dB of <frequency> Hz\"");
  EXPECT_FALSE(driver->Shown(Control::Panel3));

  const std::string good = scratch.File("good.plan");
  WriteFile(good, kExample);
  TestPlan goodPlan;
  PlanError error;
  ASSERT_TRUE(LoadTestPlan(good, goodPlan, error));
  driver->dialogs.planPath = good;
  // The window was shown in the scratch folder, which has no calibration
  // file yet: the run is refused with one message and sends nothing.
  State.WorkDir = scratch.path.string();
  const std::string calibration = ModuleCalibrationPath(State.WorkDir);
  platform.messages.clear();
  driver->dialogs.serials = {"SN-1"};
  driver->ChooseMenu(Control::RunPlan1);
  EXPECT_EQ(platform.messages,
            std::vector<std::string>{"no calibration file " + calibration +
                                     ": the module would run uncalibrated"});
  EXPECT_TRUE(device.calls.empty());
  EXPECT_FALSE(fs::exists(PlanLogPath(good, goodPlan)));

  WriteFile(calibration, ReadFile(KESVO_CALIBRATION_FILE));
  driver->dialogs.serials.push_back("SN-1");
  driver->ChooseMenu(Control::RunPlan1);
  EXPECT_EQ(std::count(device.calls.begin(), device.calls.end(), "DLLVer"), 1);
  EXPECT_TRUE(driver->Shown(Control::Panel3));
  const std::vector<std::string> lines = driver->ListItems(Control::ListBox1);
  ASSERT_GE(lines.size(), 3u);
  // The fake module's blocks are silent: no peak, and a flat response.
  EXPECT_EQ(lines[0], "FAIL  End-of-line check");
  EXPECT_EQ(lines[1], "Unit: SN-1");

  const std::string saved = scratch.File("saved.csv");
  driver->dialogs.savePath = saved;
  driver->Click(Control::Button13);
  const std::string csv = ReadFile(saved);
  EXPECT_EQ(csv.substr(0, csv.find('\n')), kPlanReportHeader);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 7);
  EXPECT_NE(csv.find(",End-of-line check,,verdict,,,,FAIL,"), std::string::npos);

  // The log's rows trace the run: the computer's name as the station, the
  // software, the fake library's version text, both files' fingerprints
  // (against the digests computed here) and a run id.
  const std::string log = ReadFile(PlanLogPath(good, goodPlan));
  const std::string verdictRow = log.substr(log.find(",,verdict,,,,"));
  const std::string trace = "," + ComputerName() + "," + SoftwareText() + "," + device.version +
                            "," + Sha256Prefix(kExample) + "," +
                            Sha256Prefix(ReadFile(KESVO_CALIBRATION_FILE)) + ",";
  EXPECT_NE(verdictRow.find(trace), std::string::npos) << verdictRow;
  EXPECT_EQ(verdictRow.size() - (verdictRow.find(trace) + trace.size()), 32u + 1u) << verdictRow;
}

// A window run on a log of the nine columns appends nine-column rows (the
// log's own header decides) and says so in the result panel, after the log's
// path.
TEST_F(PlanRun, AWindowRunKeepsALogOfTheOldFormAndSaysSo) {
  ScratchDirectory scratch("plan");
  const std::string plan = scratch.File("eol.plan");
  WriteFile(plan, kExample);
  State.WorkDir = scratch.path.string();
  WriteFile(ModuleCalibrationPath(State.WorkDir), ReadFile(KESVO_CALIBRATION_FILE));
  const std::string log = scratch.File("eol.results.csv");
  const std::string earlier = std::string(kNineColumnHeader) + "\nT,SN-0,P,,verdict,,,,PASS\n";
  WriteFile(log, earlier);
  driver->dialogs.planPath = plan;
  driver->dialogs.serials = {"SN-1"};
  driver->ChooseMenu(Control::RunPlan1);
  EXPECT_TRUE(platform.messages.empty());
  const std::string after = ReadFile(log);
  ASSERT_EQ(after.substr(0, earlier.size()), earlier);
  const std::string added = after.substr(earlier.size());
  EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), 6);
  EXPECT_EQ(std::count(added.begin(), added.end(), ','), 6 * 8) << added;
  EXPECT_EQ(added.substr(added.size() - std::string(",End-of-line check,,verdict,,,,FAIL\n").size()),
            ",End-of-line check,,verdict,,,,FAIL\n");
  // The note under the log's path, as the panel wraps it.
  std::string panel;
  for (const std::string& line : driver->ListItems(Control::ListBox1)) {
    std::istringstream words(line);
    for (std::string word; words >> word;) panel += word + " ";
  }
  EXPECT_NE(panel.find("the log has the nine columns of the old form: the run is logged without its "
                       "station, software, module, hashes and run id Failed checks:"),
            std::string::npos)
      << panel;
}

// ---------------------------------------------------------------- on the simulated module

// The window on the simulated module, opened by each test for a calibration
// file of its own (the module's defaults with the given lines).
class ModulePlanRun : public ModuleWindowTest {
 protected:
  ModulePlanRun() : ModuleWindowTest(std::nullopt, Start::ByTheTest, End::Destroyed) {}

  void Open(const std::string& settings) {
    driver.reset();
    ResetMeasurementState();
    calibration.emplace("plan-module");
    ASSERT_TRUE(WriteFile(calibration->path / "Sample020_CalibrationModule.OUT", settings + "\n"));
    platform.currentDirectory = calibration->path.string();
    driver = OpenWindow(true);
  }

  PlanOutcome Run(const std::string& settings, const std::string& text) {
    Open(settings);
    TestPlan plan;
    PlanError error;
    EXPECT_TRUE(ParseTestPlan(text, plan, error)) << error.line << ": " << error.message;
    return RunTestPlan(plan, driver->Form(), "SN 1");
  }

  // The figure a check row measures on the power average of `count`
  // recordings of the window, as a plan's averaged step reads it.
  double AveragedFigure(const char* kind, double frequency, int count) {
    std::vector<Real> sum(kLastLevelBin + 1), averaged(kLastLevelBin + 1);
    for (int i = 0; i < count; ++i) {
      driver->Click(Control::Button3);
      AddLevelPowers(State.SpectrumIm, sum.data());
    }
    PowerSumToLevels(sum.data(), count, averaged.data());
    PlanExpectation e;
    e.kind = FindCheckKind(kind);
    e.frequency = frequency;
    StepFigures f;
    f.recorded = true;
    f.levels = averaged;
    f.sampleCount = State.SampleCount;
    f.binWidth = State.BinWidth;
    f.toneFrequency = frequency;
    double value = 0;
    std::string reason;
    EXPECT_TRUE(e.kind->measure(e, f, value, reason)) << kind << ": " << reason;
    return value;
  }

  std::optional<ScratchDirectory> calibration;
};

// A dead microphone hears no tone: its distortion checks have no figure and
// fail, "none (no tone)", where a healthy one passes. With no gain the tone
// lies in the noise; with no noise either, it reads -10.6 dB SPL alone in an
// empty spectrum.
TEST_F(ModulePlanRun, ADeadMicrophoneCannotPassADistortionLimit) {
  const std::string plan =
      "plan: Distortion\n"
      "step: THD\n"
      "  chn1: 1000 Hz, 90 dB, on\n"
      "  chn2: off\n"
      "  record: mic1\n"
      "  expect thd: at most 5 %\n"
      "  expect thd+n: at most 5 %\n"
      "step: TDC\n"
      "  record: mic1, average 2\n"
      "  expect tdc: at most 5 %\n";
  const struct {
    const char* settings;
    bool pass;
  } rows[] = {{"", true}, {"mic1_gain_db = -100", false}, {"mic1_gain_db = -100\nnoise_db_spl = -200", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.settings);
    const PlanOutcome outcome = Run(row.settings, plan);
    ASSERT_EQ(outcome.checks.size(), 3u);
    for (const PlanCheck& c : outcome.checks) {
      EXPECT_EQ(c.pass, row.pass) << c.check << " " << c.value;
      EXPECT_EQ(c.measured, row.pass) << c.check;
      EXPECT_EQ(c.reason, row.pass ? "" : "no tone") << c.check;
    }
    if (!row.pass) {
      EXPECT_EQ(PlanResultLines(outcome)[1], "  thd               none  at most 5 %  FAIL (no tone)");
    }
  }
}

// An averaged step's checks read the power average of its recordings: the
// same module restarted with the same seed gives the same blocks, so the
// plan's figures equal those of four recordings averaged by hand (the peak
// found on the average, not on the last recording).
TEST_F(ModulePlanRun, AnAveragedStepReadsThePowerAverage) {
  const std::string settings = "seed = 7\ndistortion = 5";
  const PlanOutcome outcome = Run(settings,
                                  "plan: Averaged\n"
                                  "step: Four\n"
                                  "  chn1: 1500 Hz, 45 dB, on\n"
                                  "  chn2: off\n"
                                  "  record: mic1, average 4\n"
                                  "  expect tone level at 1500 Hz: at least 0 dB SPL\n"
                                  "  expect thd+n: at most 100 %\n"
                                  "  expect peak level: at least 0 dB SPL\n");
  ASSERT_EQ(outcome.checks.size(), 3u);
  Open(settings);
  TAudioANC& window = driver->Form();
  window.SetText(window.ChannelControls(1).frequencyEdit, "1500");
  window.SetText(window.ChannelControls(1).intensityEdit, "45");
  window.SetChecked(window.ChannelControls(1).latch, true);
  std::vector<Real> sum(kLastLevelBin + 1), averaged(kLastLevelBin + 1);
  for (int i = 0; i < 4; ++i) {
    driver->Click(Control::Button3);
    AddLevelPowers(State.SpectrumIm, sum.data());
  }
  PowerSumToLevels(sum.data(), 4, averaged.data());
  const ToneMeasurement tone = ToneLevelInSpectrum(averaged.data(), State.SampleCount, State.BinWidth, 1500);
  const ThdPlusNoiseMeasurement thdN = ThdPlusNoiseInSpectrum(averaged.data(), State.SampleCount, State.BinWidth, 1500);
  const double peak = *std::max_element(averaged.begin() + 100, averaged.end());
  // The last recording alone reads another peak, so the check tells them apart.
  const double lastPeak = *std::max_element(State.SpectrumIm + 100, State.SpectrumIm + kLastLevelBin + 1);
  ASSERT_NE(FormatFixedText(lastPeak, 0, 2), FormatFixedText(peak, 0, 2));
  EXPECT_EQ(outcome.checks[0].value, ReadRealText(FormatFixedText(tone.level, 0, 2)).value);
  EXPECT_EQ(outcome.checks[1].value, ReadRealText(FormatFixedText(thdN.percent, 0, 2)).value);
  EXPECT_EQ(outcome.checks[2].value, ReadRealText(FormatFixedText(peak, 0, 2)).value);
}

// Averaging: the spread (standard deviation over 40 noise seeds) of THD at
// 0.5 % and 5 % and of a 60 dB tone level falls about as 1/sqrt(N): the
// power average of 8 recordings against single ones, about sqrt(8) = 2.83
// (a spread estimated from 40 values is itself uncertain by about 11 %).
TEST_F(ModulePlanRun, AveragingNarrowsTheSpreadAsOneOverTheRootOfTheCount) {
  // THD of the model at amplitude 1 per unit of "distortion": the harmonics
  // 0.0025, 0.0015, 0.0004, 0.0002 of the fundamental.
  const double perUnit = 100 * std::sqrt(0.0025 * 0.0025 + 0.0015 * 0.0015 + 0.0004 * 0.0004 + 0.0002 * 0.0002);
  const struct {
    const char* name;
    const char* kind;
    double distortion;
    const char* intensity;
  } rows[] = {
      {"THD 0.5 %", "thd", 0.5 / perUnit, "90"},
      {"THD 5 %", "thd", 5 / perUnit, "90"},
      {"tone level 60 dB", "tone level at", 0, "60"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    double sum[2] = {0, 0}, squares[2] = {0, 0};
    constexpr int kSeeds = 40;
    for (int seed = 1; seed <= kSeeds; ++seed) {
      Open("seed = " + std::to_string(seed) + "\ndistortion = " + std::to_string(row.distortion));
      TAudioANC& window = driver->Form();
      window.SetText(window.ChannelControls(1).frequencyEdit, "1500");
      window.SetText(window.ChannelControls(1).intensityEdit, row.intensity);
      window.SetChecked(window.ChannelControls(1).latch, true);
      for (int i = 0; i < 2; ++i) {
        const double value = AveragedFigure(row.kind, 1500, i == 0 ? 1 : 8);
        sum[i] += value;
        squares[i] += value * value;
      }
    }
    double spread[2];
    for (int i = 0; i < 2; ++i) {
      const double mean = sum[i] / kSeeds;
      spread[i] = std::sqrt((squares[i] - kSeeds * mean * mean) / (kSeeds - 1));
    }
    const double ratio = spread[0] / spread[1];
    std::printf("%-17s mean of 8 %.4f, spread of 1 recording %.5f, of 8: %.5f, ratio %.2f\n", row.name,
                sum[1] / kSeeds, spread[0], spread[1], ratio);
    EXPECT_GT(ratio, 2.0);
    EXPECT_LT(ratio, 4.0);
  }
}

}  // namespace

// ---- What the results database reads from a log: whole runs only, a run
// found again at the offset its append reports, the pending file's lines.

namespace {

// A traced row of run `id` ("verdict" makes it the run's verdict row).
std::string TracedRow(const std::string& id, const std::string& check, const std::string& verdict = "PASS") {
  const std::string step = check == "verdict" ? "" : "S";
  const std::string measured = check == "verdict" ? "" : "1.50";
  return "2026-12-18T08:00:00.000Z,SN-1,P," + step + "," + check + "," + measured + ",,," + verdict +
         ",St,Sw,M,0123456789abcdef,none," + id + "\n";
}

}  // namespace

TEST(ResultsDatabaseLog, OnlyWholeRunsOfTheTracedFormAreTaken) {
  const std::string a(32, 'a'), b(32, 'b');
  const std::string header = std::string(kPlanReportHeader) + "\n";
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> runs;  // ids of the runs taken, in order
    std::vector<size_t> rows;       // rows of each
  } cases[] = {
      {"HeaderAndTwoRuns",
       header + TracedRow(a, "c1") + TracedRow(a, "verdict") + TracedRow(b, "verdict", "ABORTED"),
       {a, b}, {2, 1}},
      {"NoHeader", TracedRow(a, "c1") + TracedRow(a, "c2") + TracedRow(a, "verdict"), {a}, {3}},
      {"RunWithoutItsVerdictRow", TracedRow(a, "c1") + TracedRow(b, "c1") + TracedRow(b, "verdict"),
       {b}, {2}},
      {"TornVerdictRow", TracedRow(a, "c1") + TracedRow(a, "verdict").substr(0, 60), {}, {}},
      {"VerdictRowWithoutItsLineBreak",
       TracedRow(a, "c1") + TracedRow(a, "verdict").substr(0, TracedRow(a, "verdict").size() - 1), {}, {}},
      {"NotARunId", TracedRow("x'); DROP TABLE kesvo_runs;--", "verdict"), {}, {}},
      {"NineColumns", std::string(kNineColumnHeader) + "\n2026-12-18T08:00:00Z,SN-1,P,,verdict,,,,PASS\n",
       {}, {}},
      {"MalformedRowLeftOutAlone", TracedRow(a, "c1") + "a,b\n" + TracedRow(a, "verdict"), {a}, {2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<LoggedRun> runs = LoggedRunsOfText(c.text);
    ASSERT_EQ(runs.size(), c.runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].Id(), c.runs[i]);
      EXPECT_EQ(runs[i].rows.size(), c.rows[i]);
      EXPECT_EQ(runs[i].rows.back()[4], "verdict");
    }
  }
}

TEST(ResultsDatabaseLog, AnAppendReportsWhereItsRunBegins) {
  ScratchDirectory scratch("database_offsets");
  const std::string id(32, 'c');
  const LogRows rows{TracedRow(id, "c1") + TracedRow(id, "verdict"),
                     "2026-12-18T08:00:00Z,SN-1,P,,verdict,,,,PASS\n"};
  const std::string header = std::string(kPlanReportHeader) + "\n";
  const struct {
    const char* name;
    std::string before;  // the log before the append
    bool hasOffset;
  } cases[] = {
      {"EmptyLog", "", true},
      {"TornHeader", header.substr(0, 20), true},
      {"AfterARun", header + TracedRow(std::string(32, 'd'), "verdict"), true},
      {"AfterATornRow", header + TracedRow(std::string(32, 'd'), "verdict").substr(0, 30), true},
      {"OldForm", std::string(kNineColumnHeader) + "\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (scratch.path / (std::string(c.name) + ".csv")).string();
    WriteFile(path, c.before);
    ResultsLog log;
    std::string reason;
    ASSERT_TRUE(log.Open(path, reason)) << reason;
    ASSERT_TRUE(log.Append(rows, reason)) << reason;
    log.Close();
    if (!c.hasOffset) {
      EXPECT_EQ(log.LastRunOffset(), -1);
      continue;
    }
    const std::string text = ReadFile(path);
    ASSERT_GE(log.LastRunOffset(), 0);
    EXPECT_EQ(text.substr(static_cast<size_t>(log.LastRunOffset())), rows.traced);
    // Read again from there, as a pending run is.
    std::string from;
    ASSERT_TRUE(ReadLogFrom(path, log.LastRunOffset(), [&](const char* data, size_t size) {
      from.append(data, size);
      return true;
    }, reason)) << reason;
    const std::vector<LoggedRun> runs = LoggedRunsOfText(from);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].Id(), id);
  }
}

TEST(ResultsDatabaseLog, PendingLinesAreARunIdAndAnOffset) {
  const std::string id(32, 'e');
  std::string readId;
  long long offset = -1;
  const std::string line = PendingLine(id, 1234567890123LL);
  ASSERT_EQ(line.back(), '\n');
  ASSERT_TRUE(ReadPendingLine(std::string_view(line).substr(0, line.size() - 1), readId, offset));
  EXPECT_EQ(readId, id);
  EXPECT_EQ(offset, 1234567890123LL);
  for (const std::string& refused :
       {std::string(""), id, id + " ", id + " -1", id + " 12x", id + "  12", id + " 012", id.substr(1) + " 12",
        std::string(32, 'E') + " 12", id + " " + std::string(19, '9')}) {
    SCOPED_TRACE(refused);
    EXPECT_FALSE(ReadPendingLine(refused, readId, offset));
  }
}
