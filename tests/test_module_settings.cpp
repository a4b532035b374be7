// The simulated module's calibration file: the settings each line gives,
// bad lines skipped with their line numbers, defaults for a missing file, and
// the size limit.

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <functional>
#include <limits>

#include "module/ModuleSettings.h"
#include "tests/CommaLocale.h"
#include "tests/test_module_reference.h"

namespace {

using kesvo_module::FaultWords;
using kesvo_module::LogTarget;
using kesvo_module::ModuleSettings;
using kesvo_module::ParseCalibration;
using kesvo_module::ReadCalibrationFile;

// Field-by-field comparison, so that a failure names the field.
void ExpectSameSettings(const ModuleSettings& actual, const ModuleSettings& expected) {
  // The EXPECT macros do not stop the function, so one call reports each field that differs. The
  // trace adds the microphone number, counted from 1 as in the calibration keys, to failures
  // inside the loop.
  for (int m = 0; m < 2; ++m) {
    SCOPED_TRACE(testing::Message() << "microphone " << m + 1);
    // Doubles are compared exactly, without a tolerance: the parsed text must convert to the very
    // double of the literal in the test, as "25e-1" must give 2.5.
    EXPECT_EQ(actual.microphones[m].gainDb, expected.microphones[m].gainDb);
    EXPECT_EQ(actual.microphones[m].rolloffHz, expected.microphones[m].rolloffHz);
  }
  EXPECT_EQ(actual.noiseDbSpl, expected.noiseDbSpl);
  EXPECT_EQ(actual.distortion, expected.distortion);
  EXPECT_EQ(actual.seed, expected.seed);
  EXPECT_EQ(actual.blockBytes, expected.blockBytes);
  EXPECT_EQ(actual.version, expected.version);
  EXPECT_EQ(actual.recordByteCount, expected.recordByteCount);
  EXPECT_EQ(actual.readbackBytes, expected.readbackBytes);
  EXPECT_EQ(actual.faultWords, expected.faultWords);
  EXPECT_EQ(actual.versionLength, expected.versionLength);
  EXPECT_EQ(actual.nullVersion, expected.nullVersion);
  EXPECT_EQ(actual.log, expected.log);
  // Compared whatever the log target is, so a path left behind by a line that should not set one
  // also fails.
  EXPECT_EQ(actual.logPath, expected.logPath);
}

// The values are written out because the other tests compare with a default ModuleSettings and
// would silently follow a changed default.
TEST(ModuleSettings, DefaultsAreThoseDocumented) {
  ModuleSettings s;
  EXPECT_EQ(s.microphones[0].gainDb, 0.0);
  EXPECT_EQ(s.microphones[0].rolloffHz, 0.0);
  EXPECT_EQ(s.microphones[1].gainDb, -6.0);
  EXPECT_EQ(s.microphones[1].rolloffHz, 4000.0);
  // 32000 bytes are 8000 four-byte words, a third of a second at 24000 Hz. The signal tests rely
  // on that block length.
  EXPECT_EQ(s.blockBytes, 32000);
  EXPECT_EQ(s.readbackBytes, 8);
  EXPECT_EQ(s.version, "Kestrova Simulated Test Module 1.0");
  EXPECT_FALSE(s.recordByteCount.has_value());
  EXPECT_EQ(s.faultWords, FaultWords::Off);
  EXPECT_FALSE(s.versionLength.has_value());
  EXPECT_FALSE(s.nullVersion);
  EXPECT_EQ(s.log, LogTarget::Off);
}

TEST(ModuleSettings, SampleFileBesideTheProgramSetsEveryDefault) {
  std::string path = BesideProgram("Sample020_CalibrationModule.OUT");
  std::string text = ReadFile(path);
  // Stops here on an empty text, which could otherwise look like a file without bad lines and pass
  // the next two checks.
  ASSERT_FALSE(text.empty()) << path;
  auto parsed = ParseCalibration(text);
  // front() is evaluated only when the expectation fails, which means there is a warning, so it is
  // not called on an empty vector.
  EXPECT_TRUE(parsed.warnings.empty()) << parsed.warnings.front();
  // Equality with the defaults would also hold for a file that sets nothing, hence the search for
  // each key below.
  ExpectSameSettings(parsed.settings, ModuleSettings{});
  // Every setting is named in the sample.
  for (const char* key : {"mic1_gain_db", "mic2_gain_db", "mic1_rolloff_hz", "mic2_rolloff_hz",
                          "noise_db_spl", "distortion", "seed", "block_bytes", "version", "log",
                          "record_byte_count", "readback_bytes", "fault_words", "version_length",
                          "null_version"}) {
    // The leading newline ties the key to the start of a line: without it "version = " would also
    // be found inside "null_version = ", and a commented-out setting would count. The search needs
    // exactly one space on each side of the equals sign.
    EXPECT_NE(text.find(std::string("\n") + key + " = "), std::string::npos) << key;
  }
}

// A line and the change it should make. As the change is applied to fresh defaults and the whole
// struct is compared, a line that also alters another setting fails.
struct LineCase {
  const char* line;
  std::function<void(ModuleSettings&)> expect;  // applied to the defaults
};

TEST(ModuleSettings, GoodLinesSetTheirValue) {
  // Blanks around key and value are dropped, the first '=' splits the line, and a '#' within a
  // value is kept. The lines "mic1_rolloff_hz = 0" and "record_byte_count = off" expect the
  // default, so they mainly check that no warning is given.
  const LineCase cases[] = {
      {"mic1_gain_db = -3.5", [](ModuleSettings& s) { s.microphones[0].gainDb = -3.5; }},
      {"  mic2_rolloff_hz\t=\t2000  ", [](ModuleSettings& s) { s.microphones[1].rolloffHz = 2000; }},
      {"mic2_gain_db=+12", [](ModuleSettings& s) { s.microphones[1].gainDb = 12; }},
      {"mic1_rolloff_hz = 0", [](ModuleSettings&) {}},
      {"noise_db_spl = -200", [](ModuleSettings& s) { s.noiseDbSpl = -200; }},
      {"distortion = 25e-1", [](ModuleSettings& s) { s.distortion = 2.5; }},
      {"seed = 18446744073709551615",
       [](ModuleSettings& s) { s.seed = std::numeric_limits<uint64_t>::max(); }},
      {"block_bytes = 1048576", [](ModuleSettings& s) { s.blockBytes = 1048576; }},
      {"block_bytes = 0", [](ModuleSettings& s) { s.blockBytes = 0; }},
      {"version = Bench module # 2  ", [](ModuleSettings& s) { s.version = "Bench module # 2"; }},
      {"version =", [](ModuleSettings& s) { s.version = ""; }},
      {"version = a = b", [](ModuleSettings& s) { s.version = "a = b"; }},
      {"record_byte_count = -2147483648", [](ModuleSettings& s) { s.recordByteCount = INT32_MIN; }},
      {"record_byte_count = 32768", [](ModuleSettings& s) { s.recordByteCount = 32768; }},
      {"record_byte_count = off", [](ModuleSettings&) {}},
      {"readback_bytes = 2147483647", [](ModuleSettings& s) { s.readbackBytes = INT32_MAX; }},
      {"fault_words = min", [](ModuleSettings& s) { s.faultWords = FaultWords::Minimum; }},
      {"fault_words = max", [](ModuleSettings& s) { s.faultWords = FaultWords::Maximum; }},
      {"version_length = 100000", [](ModuleSettings& s) { s.versionLength = 100000; }},
      {"version_length = 0", [](ModuleSettings& s) { s.versionLength = 0; }},
      {"null_version = 1", [](ModuleSettings& s) { s.nullVersion = true; }},
      {"log = stderr", [](ModuleSettings& s) { s.log = LogTarget::Stderr; }},
      {"log = /tmp/module calls.log",
       [](ModuleSettings& s) {
         // One line changes two fields: a value that is a path selects the file target and is
         // stored whole, including its inner space.
         s.log = LogTarget::File;
         s.logPath = "/tmp/module calls.log";
       }},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    auto parsed = ParseCalibration(c.line);
    EXPECT_TRUE(parsed.warnings.empty()) << parsed.warnings.front();
    ModuleSettings expected;
    c.expect(expected);
    ExpectSameSettings(parsed.settings, expected);
  }
}

TEST(ModuleSettings, BadLinesAreIgnoredWithTheirReason) {
  // The reason is matched as a substring, so most cases give just its start and a few spell out
  // the quoted key or value.
  struct Case {
    const char* line;
    const char* reason;
  } cases[] = {
      {"mic1_gain_db 3", "no '='"},
      {" = 3", "no key"},
      {"mic3_gain_db = 1", "unknown key \"mic3_gain_db\""},
      {"Mic1_Gain_dB = 1", "unknown key"},
      {"mic1_gain_db = 1,5", "bad value \"1,5\" for mic1_gain_db"},
      {"mic1_gain_db =", "bad value \"\""},
      {"mic1_gain_db = 1 dB", "bad value"},
      {"mic1_gain_db = 41", "bad value"},
      {"mic1_gain_db = 1e999", "bad value"},
      {"mic2_rolloff_hz = -1", "bad value"},
      {"noise_db_spl = nan", "bad value"},
      {"noise_db_spl = inf", "bad value"},
      {"distortion = +-1", "bad value"},
      {"distortion = 0x10", "bad value"},
      {"seed = -1", "bad value"},
      {"seed = 18446744073709551616", "bad value"},
      {"block_bytes = 12.0", "bad value"},
      {"block_bytes = 1048577", "bad value"},
      {"record_byte_count = 2147483648", "bad value"},
      {"fault_words = MIN", "bad value"},
      {"version_length = 1000001", "bad value"},
      {"null_version = yes", "bad value"},
      {"log =", "bad value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    auto parsed = ParseCalibration(c.line);
    // Must be an ASSERT, since the next lines index the first warning.
    ASSERT_EQ(parsed.warnings.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test. Each case is a
    // single line, hence number 1.
    EXPECT_EQ(parsed.warnings[0].rfind("line 1: ", 0), 0u) << parsed.warnings[0];
    EXPECT_NE(parsed.warnings[0].find(c.reason), std::string::npos) << parsed.warnings[0];
    // An out-of-range value is dropped, not clamped: "mic1_gain_db = 41" leaves the gain at 0.0
    // instead of moving it to a limit.
    ExpectSameSettings(parsed.settings, ModuleSettings{});
  }
}

TEST(ModuleSettings, FileOfManyLinesKeepsGoodLinesAndCountsEveryLine) {
  const char* text =
      "# header comment\r\n"
      "\r\n"
      "mic1_gain_db = 2\r\n"
      "   # indented comment\n"
      "bogus line\n"
      "block_bytes = 400\n"
      "block_bytes = 800\n"  // a later line wins
      "noise_db_spl = loud\n"
      "version = last line without newline";
  auto parsed = ParseCalibration(text);
  ASSERT_EQ(parsed.warnings.size(), 2u);
  EXPECT_EQ(parsed.warnings[0].rfind("line 5: ", 0), 0u) << parsed.warnings[0];
  EXPECT_EQ(parsed.warnings[1].rfind("line 8: ", 0), 0u) << parsed.warnings[1];
  ModuleSettings expected;
  expected.microphones[0].gainDb = 2;
  expected.blockBytes = 800;
  expected.version = "last line without newline";
  ExpectSameSettings(parsed.settings, expected);
}

TEST(ModuleSettings, NumbersDoNotDependOnTheLocale) {
  // Declared outside the block so that the results can be checked after the locale object is gone.
  kesvo_module::ParsedSettings parsed;
  {
    CommaLocale locale;
    ASSERT_TRUE(locale.Active()) << CommaLocale::Missing();
    // The two lines test both directions: the point must still be the decimal sign, and the
    // locale's comma must not become one.
    parsed = ParseCalibration("distortion = 0.5\nmic1_gain_db = 0,5\n");
  }
  EXPECT_EQ(parsed.settings.distortion, 0.5);
  // 0.0 is also the default, so the single warning below is what shows that "0,5" was refused and
  // not read as 0.
  EXPECT_EQ(parsed.settings.microphones[0].gainDb, 0.0);
  EXPECT_EQ(parsed.warnings.size(), 1u);
}

TEST(ModuleSettings, MissingOrUnreadableFileGivesDefaults) {
  ScratchDirectory scratch("module");
  // A path that names no file gives defaults silently, whereas the scratch directory exists but
  // cannot be read as a file and so warns. The path with an embedded NUL is built with its length,
  // 8, because construction from a plain literal would stop at the NUL.
  struct Case {
    std::string path;
    bool warns;
  } cases[] = {
      {scratch.File("no_such_file.OUT"), false},
      {"", false},
      {std::string("/tmp/a\0b", 8), false},
      {scratch.path.string(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto parsed = ReadCalibrationFile(c.path);
    EXPECT_EQ(parsed.warnings.size(), c.warns ? 1u : 0u);
    ExpectSameSettings(parsed.settings, ModuleSettings{});
  }
}

TEST(ModuleSettings, FileIsReadUpToOneMebibyte) {
  // A setting inside the first MiB applies; one beyond it is never read.
  std::string text = "seed = 5\n";
  // Pads with one long comment line to exactly the limit. The 2 stands for the '#' and the
  // newline: 9 bytes of setting, 1048565 of 'x' and those 2 make 1048576, so the cut falls between
  // two lines and leaves no broken line to warn about.
  text += "#" + std::string(kesvo_module::kMaxCalibrationFileBytes - text.size() - 2, 'x') + "\n";
  ASSERT_EQ(text.size(), kesvo_module::kMaxCalibrationFileBytes);
  text += "seed = 6\n";
  ScratchDirectory scratch("module");
  const std::string path = module_reference::WriteCalibration(scratch, text);
  auto parsed = ReadCalibrationFile(path);
  // Since a later line wins, reading past the limit would give 6 here.
  EXPECT_EQ(parsed.settings.seed, 5u);
  ASSERT_EQ(parsed.warnings.size(), 1u);
  EXPECT_NE(parsed.warnings[0].find("only the first 1048576 bytes"), std::string::npos);

  // Exactly 1 MiB is read whole, without a warning.
  WriteFile(path, text.substr(0, kesvo_module::kMaxCalibrationFileBytes));
  parsed = ReadCalibrationFile(path);
  // The limit is inclusive: the warning belongs to files longer than it, not to those that just
  // reach it.
  EXPECT_TRUE(parsed.warnings.empty());
}

}  // namespace
