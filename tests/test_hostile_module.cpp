// The program against a misbehaving module: the real simulated module
// library, bound as the program binds it, with a calibration file that
// injects extreme or wrong answers (byte counts of recordings and of the
// amplitudes' read-back, words at the 32-bit limits, version texts of 0, 255
// and 100000 bytes, a null version pointer). Each case runs the same session
// on the real window, worked through the operator driver: start-up,
// "Output" pressed and released, "Record", "DLL Version", a repaint, close.
// It must show "Error Reading Data..." for a recording
// without data and the version text it gets, fetch nothing with a negative
// count or beyond its buffers, and go on. The module's call
// log shows what was asked of it; a line per case tells what the program did.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/MeasurementState.h"
#include "testing/RecordingPlatform.h"
#include "tests/OperatorDriver.h"
#include "tests/ModuleWindowTest.h"

namespace {

const std::string kVersion = "Kestrova Simulated Test Module 1.0";
const std::string kReadError = "Error Reading Data...";

// The digits 0 to 9 repeated: the module's version text of a given length.
std::string Digits(size_t length) {
  std::string text(length, '0');
  for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('0' + i % 10);
  return text;
}

struct Case {
  const char* name;
  const char* settings;       // calibration lines
  int32_t sampleCount;        // SampleCount after the recording
  bool readError;             // "Error Reading Data..." shown by the recording
  int recordFetch;            // words fetched for the recording; 0 for none
  int readbackFetch;          // words fetched after every amplitude transfer
  std::string version;        // text of the "DLL Version" box
};

const Case kCases[] = {
    {"RecordBytes0", "record_byte_count = 0", 0, true, 0, 2, kVersion},
    {"RecordBytes2", "record_byte_count = 2", 0, true, 0, 2, kVersion},
    {"RecordBytes4", "record_byte_count = 4", 1, false, 1, 2, kVersion},
    {"RecordBytesNegative", "record_byte_count = -4", 0, true, 0, 2, kVersion},
    {"RecordBytesMinimum", "record_byte_count = -2147483648", 0, true, 0, 2, kVersion},
    {"RecordBytes32767", "record_byte_count = 32767", 8192, false, 8192, 2, kVersion},
    {"RecordBytes32768", "record_byte_count = 32768", 8192, false, 8192, 2, kVersion},
    {"RecordBytesMaximum", "record_byte_count = 2147483647", 8192, false, 8192, 2, kVersion},
    {"WordsMinimum", "fault_words = min", 8000, false, 8000, 2, kVersion},
    {"WordsMaximum", "fault_words = max", 8000, false, 8000, 2, kVersion},
    {"ReadbackBytes0", "readback_bytes = 0", 8000, false, 8000, 0, kVersion},
    {"ReadbackBytes2", "readback_bytes = 2", 8000, false, 8000, 0, kVersion},
    {"ReadbackBytes6", "readback_bytes = 6", 8000, false, 8000, 2, kVersion},
    {"ReadbackBytesNegative", "readback_bytes = -8", 8000, false, 8000, 0, kVersion},
    {"ReadbackBytes40000", "readback_bytes = 40000", 8000, false, 8000, 10000, kVersion},
    {"ReadbackBytes40004", "readback_bytes = 40004", 8000, false, 8000, 10000, kVersion},
    {"ReadbackBytesMaximum", "readback_bytes = 2147483647", 8000, false, 8000, 10000, kVersion},
    {"VersionLength0", "version_length = 0", 8000, false, 8000, 2, ""},
    {"VersionLength255", "version_length = 255", 8000, false, 8000, 2, Digits(255)},
    {"VersionLength100000", "version_length = 100000", 8000, false, 8000, 2, Digits(255)},
    {"NullVersion", "null_version = 1", 8000, false, 8000, 2, ""},
    {"EverythingAtOnce",
     "record_byte_count = 2147483647\nreadback_bytes = 2147483647\nfault_words = min\n"
     "null_version = 1\nblock_bytes = 1048576",
     8192, false, 8192, 10000, ""},
};

// One "KV_DSPFuncRx" of the call log and the words fetched right after it.
struct Query {
  int function = 0;
  long bytes = 0;
  long fetched = 0;  // 0 when no KV_GetIntArray followed
};

std::vector<Query> Queries(const std::string& logPath) {
  std::vector<Query> queries;
  for (const std::string& line : Lines(ReadFile(logPath))) {
    int function = 0;
    long value = 0;
    if (std::sscanf(line.c_str(), "KV_DSPFuncRx function=%d -> %ld", &function, &value) == 2) {
      queries.push_back({function, value, 0});
    } else if (std::sscanf(line.c_str(), "KV_GetIntArray count=%ld", &value) == 1 && !queries.empty()) {
      queries.back().fetched = value;
    }
  }
  return queries;
}

class HostileModule : public ModuleWindowTest, public ::testing::WithParamInterface<Case> {
 protected:
  HostileModule() : ModuleWindowTest(GetParam().settings, Start::ByTheTest, End::Destroyed, "hostile") {}

  const std::string logPath = directory->CallLog();
};

TEST_P(HostileModule, ShowsTheReadErrorAndTheVersionTextAndGoesOn) {
  const Case& c = GetParam();
  driver = OpenWindow();
  PressAndRelease(*driver, Control::Button1, Mouse::Left);
  driver->Click(Control::Button3);
  const int32_t sampleCount = State.SampleCount;
  const double timePeak = State.TimePeak;
  driver->Click(Control::Button12);
  driver->Uncover(0);  // the stored state draws again
  driver->CloseBox();
  driver.reset();

  std::vector<std::string> expected;
  if (c.readError) expected.push_back(kReadError);
  expected.push_back(c.version);
  EXPECT_EQ(platform.messages, expected);
  EXPECT_EQ(sampleCount, c.sampleCount);

  // Start-up, press (two transfers), release (two), close: none of them
  // latched at close, so five transfers, and one recording.
  const std::vector<Query> queries = Queries(logPath);
  int transfers = 0, recordings = 0;
  long recordFetch = -1;
  for (const Query& q : queries) {
    if (q.function == 101) {
      ++transfers;
      EXPECT_EQ(q.fetched, c.readbackFetch) << "read-back of " << q.bytes << " bytes";
    } else if (q.function == 201) {
      ++recordings;
      recordFetch = q.fetched;
    }
  }
  EXPECT_EQ(transfers, 5);
  EXPECT_EQ(recordings, 1);
  EXPECT_EQ(recordFetch, c.recordFetch);

  if (std::string(c.settings) == "fault_words = min") {
    EXPECT_EQ(timePeak, 200.0 * 2147483648.0);
  }
  if (std::string(c.settings) == "fault_words = max") {
    EXPECT_EQ(timePeak, 200.0 * 2147483647.0);
  }

  std::ostringstream what;
  what << "messages:";
  for (const std::string& m : platform.messages) {
    what << " \"" << (m.size() > 12 ? m.substr(0, 12) + "...\" (" + std::to_string(m.size()) + " bytes)" : m + "\"");
  }
  what << "; SampleCount " << sampleCount << "; recording fetched " << recordFetch
       << " words; read-backs fetched " << (queries.empty() ? 0 : queries.front().fetched) << " words";
  std::string settings = c.settings;
  for (char& ch : settings) ch = ch == '\n' ? ';' : ch;
  std::printf("hostile module: %s -> %s\n", settings.c_str(), what.str().c_str());
}

INSTANTIATE_TEST_SUITE_P(Faults, HostileModule, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
