// The built libKESVODLL.so (KESVODLL.dll on Windows) through its C entry
// points, loaded with dlopen (LoadLibrary) from beside the test program as
// the program loads it: call sequences and their results, hostile arguments,
// faults from the calibration file, the call log, a recording read back as a
// level, and the linker's export files against the list of operations.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "device/DeviceLibrary.h"
#include "tests/test_module_reference.h"

#if !defined(_WIN32)
#include <dlfcn.h>
#endif

namespace {

using namespace module_reference;

// Fills buffers before a fetch, so a word that still holds it afterwards was not written by the
// library.
constexpr int32_t kSentinel = 0x5A5A5A5A;
const char* const kDefaultVersion = "Kestrova Simulated Test Module 1.0";

// The system's loader.
#if defined(_WIN32)
const char* const kModuleFile = "KESVODLL.dll";
// The library puts this before its messages on stderr, and it differs by platform because it
// follows the file's name; the test of the bad calibration line compares the whole message.
const char* const kMessagePrefix = "KESVODLL: ";
void* OpenLibrary(const std::string& path) { return LoadLibraryA(path.c_str()); }
void* FindSymbol(void* handle, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void CloseLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
std::string LoaderError() { return "LoadLibrary error " + std::to_string(GetLastError()); }
#else
const char* const kModuleFile = "libKESVODLL.so";
const char* const kMessagePrefix = "libKESVODLL: ";
// RTLD_NOW resolves every reference at load, so a missing one fails here and not in the middle of
// a test. RTLD_LOCAL keeps the library's symbols out of the lookup of libraries loaded later.
void* OpenLibrary(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }
void* FindSymbol(void* handle, const char* name) { return dlsym(handle, name); }
void CloseLibrary(void* handle) { dlclose(handle); }
std::string LoaderError() {
  // dlerror gives null when no error is pending, and a std::string must not be built from null.
  const char* text = dlerror();
  return text ? text : "unknown loader error";
}
#endif

// The library's operations, bound by the names of the one list.
struct Library : DeviceTable {
  // Null if loading failed. There is no destructor, so the library stays loaded until a test
  // passes this handle to CloseLibrary.
  void* handle = nullptr;

  explicit Library(const std::string& path) {
    handle = OpenLibrary(path);
    if (!handle) {
      // A constructor cannot use the ASSERT macros, which return a value-less result from a void
      // function; the failure is recorded here and the operations stay unbound.
      ADD_FAILURE() << path << ": " << LoaderError();
      return;
    }
    // The lookup is passed in as a function, so the binding works with either loader; the result
    // names an operation that was not found, or is null.
    const char* missing =
        BindDeviceTable(*this, [this](const char* name) { return FindSymbol(handle, name); });
    if (missing) ADD_FAILURE() << missing << " is not exported";
  }

  // KV_Initialize with a path as the program hands it over.
  int Open(const std::string& path) {
    // One length byte, then the path without a terminating zero: "ab" becomes 02 61 62. A single
    // byte holds the length, so a path may have at most 255 bytes.
    std::vector<unsigned char> argument(1 + path.size());
    argument[0] = static_cast<unsigned char>(path.size());
    std::memcpy(argument.data() + 1, path.data(), path.size());
    return KV_Initialize(argument.data());
  }
  // KV_Initialize with a calibration file of this text.
  int OpenWith(const std::string& calibration) {
    // The directory object lives until the return, so the file is there while KV_Initialize reads
    // it.
    ScratchDirectory scratch("module");
    return Open(WriteCalibration(scratch, calibration));
  }
  int Put(const std::vector<unsigned char>& bytes) {
    return KV_PutByteArray(bytes.data(), static_cast<int>(bytes.size()));
  }
  // Runs a recording function and fetches its whole result. The byte count from KV_DSPFuncRx sets
  // the size, so 32000 bytes give 8000 words.
  std::vector<int32_t> Record(int function) {
    EXPECT_EQ(KV_DSPFuncTx(function, 0), 0);
    // A negative byte count must become 0 first, or its conversion to the vector's unsigned size
    // would ask for a huge buffer.
    std::vector<int32_t> words(std::max(0, KV_DSPFuncRx(function)) / 4);
    KV_GetIntArray(words.data(), static_cast<int>(words.size()));
    return words;
  }
};

// The library beside this test program, loaded once for the whole suite.
Library& Module() {
  // Loaded at the first call and shared from then on. The module's state carries over from one
  // test to the next, so a test that runs operations on it initialises it first.
  static Library library(BesideProgram(kModuleFile));
  return library;
}

// Two upper-case digits per byte with spaces between, as the call log writes them: "Az" gives "41
// 7A".
std::string HexText(const std::string& bytes) {
  std::string text;
  char part[4];
  // The bytes are taken as unsigned because a negative char would be widened with its sign, and
  // 0xFF would no longer print as two digits.
  for (unsigned char c : bytes) {
    std::snprintf(part, sizeof part, "%02X", c);
    if (!text.empty()) text += ' ';
    text += part;
  }
  return text;
}

// One call of a sequence and the result it must give. Get checks that
// nothing beyond its count is written.
struct Step {
  // Selects the operation and which of the fields below count; the helper functions after the
  // struct fill the others with zero or nothing.
  enum Kind { Put, Tx, Rx, Get } kind;
  int function = 0;  // Tx, Rx
  int count = 0;     // Tx: payload length; Get: word count
  std::vector<unsigned char> bytes;  // Put
  int result = 0;
};
Step Put(std::vector<unsigned char> bytes, int result) { return {Step::Put, 0, 0, bytes, result}; }
Step Tx(int function, int length, int result) { return {Step::Tx, function, length, {}, result}; }
Step Rx(int function, int result) { return {Step::Rx, function, 0, {}, result}; }
// The result is the count asked for, even when fewer words are held, and 0 for a negative count.
Step Get(int count, int result) { return {Step::Get, 0, count, {}, result}; }

// The steps run in order on a module just initialised with this calibration text; an empty text
// leaves the defaults.
struct Sequence {
  std::string name;
  std::string calibration;
  std::vector<Step> steps;
};

TEST(ModuleLibrary, CallSequencesGiveTheirResults) {
  const auto amplitudes = AmplitudePayload(1.0f, 0.5f);
  const auto frequency = FrequencyPayload(1500);
  // Byte counts and word counts differ by a factor of 4: the default recording of 32000 bytes is
  // 8000 words, and block_bytes = 40000 is 10000 words. Fetches of 8192 words ask for more than
  // the default recording holds.
  std::vector<Sequence> sequences = {
      {"record from microphone 1", "",
       {Tx(201, 0, 0), Rx(201, 32000), Get(8000, 8000), Get(8192, 8192)}},
      {"record from microphone 2; the count is 202's only", "",
       {Tx(202, 0, 0), Rx(202, 32000), Rx(201, 0), Rx(101, 0)}},
      {"output amplitudes read back as two words", "",
       {Put(amplitudes, 8), Tx(101, 8, 0), Rx(101, 8), Get(2, 2), Rx(201, 0)}},
      {"a frequency has no result", "",
       {Put(frequency, 4), Tx(111, 4, 0), Rx(111, 0), Tx(112, 4, 0), Rx(112, 0)}},
      {"nothing to report before a function runs", "", {Rx(201, 0), Rx(101, 0), Get(4, 4)}},
      {"payload too short", "",
       {Put({1, 2}, 2), Tx(111, 4, -1), Tx(101, 8, -1), Put(amplitudes, 8), Tx(101, 4, -1)}},
      {"a refused function drops the held result", "",
       {Tx(201, 0, 0), Rx(201, 32000), Tx(300, 0, -1), Rx(300, 0), Rx(201, 0)}},
      {"count 0 stages nothing", "", {Put(amplitudes, 8), Put({}, 0), Tx(101, 8, -1)}},
      {"oversized payload keeps its first 64 KiB", "",
       {Put(std::vector<unsigned char>(100000, 0), 65536), Tx(101, 100000, 0), Rx(101, 8)}},
      {"negative and zero counts fetch nothing", "",
       {Tx(201, 0, 0), Get(0, 0), Get(-1, 0), Get(INT32_MIN, 0)}},
      {"block_bytes", "block_bytes = 40000\n", {Tx(201, 0, 0), Rx(201, 40000), Get(10000, 10000)}},
      {"readback_bytes beyond the program's buffer", "readback_bytes = 40004\n",
       {Put(amplitudes, 8), Tx(101, 8, 0), Rx(101, 40004), Get(10001, 10001)}},
      {"negative readback_bytes", "readback_bytes = -8\n",
       {Put(amplitudes, 8), Tx(101, 8, 0), Rx(101, -8)}},
  };
  // The faulty count must come back unchanged, even when negative or no multiple of 4. 32767 and
  // 32768 lie at the edge of 8192 words of 4 bytes. A fetch of 8192 words still succeeds, whatever
  // count was reported.
  for (int count : {0, -4, 2, 4, 6, 32767, 32768, 2147483647}) {
    sequences.push_back({"record_byte_count = " + std::to_string(count),
                         "record_byte_count = " + std::to_string(count) + "\n",
                         {Tx(201, 0, 0), Rx(201, count), Tx(202, 0, 0), Rx(202, count),
                          Get(8192, 8192)}});
  }

  Library& kv = Module();
  for (const Sequence& sequence : sequences) {
    SCOPED_TRACE(sequence.name);
    // Initialising again drops the result held from the sequence before, so the sequences do not
    // depend on each other's order.
    ASSERT_EQ(kv.OpenWith(sequence.calibration), 0);
    for (size_t i = 0; i < sequence.steps.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "step " << i + 1);
      const Step& step = sequence.steps[i];
      switch (step.kind) {
        case Step::Put:
          EXPECT_EQ(kv.Put(step.bytes), step.result);
          break;
        case Step::Tx:
          EXPECT_EQ(kv.KV_DSPFuncTx(step.function, step.count), step.result);
          break;
        case Step::Rx:
          EXPECT_EQ(kv.KV_DSPFuncRx(step.function), step.result);
          break;
        case Step::Get: {
          // The 16 extra words are the guard area. A negative count is clamped to 0, so the buffer
          // then consists of the guard alone and must stay untouched.
          std::vector<int32_t> words(std::max(step.count, 0) + 16, kSentinel);
          EXPECT_EQ(kv.KV_GetIntArray(words.data(), step.count), step.result);
          size_t written = std::max(step.count, 0);
          EXPECT_TRUE(std::all_of(words.begin() + written, words.end(),
                                  [](int32_t w) { return w == kSentinel; }))
              << "written beyond the count";
          break;
        }
      }
    }
  }
}

// The held result is not used up by a fetch: a second one starts at its first word again, and
// words beyond its end are filled with zeros.
TEST(ModuleLibrary, FetchHandsOutTheResultThenZeros) {
  Library& kv = Module();
  ASSERT_EQ(kv.OpenWith(""), 0);
  EXPECT_EQ(kv.KV_DSPFuncTx(201, 0), 0);
  std::vector<int32_t> block(8000);
  kv.KV_GetIntArray(block.data(), 8000);
  // The limit is below 8000 because a noise sample may happen to be 0.
  EXPECT_GT(std::count_if(block.begin(), block.end(), [](int32_t w) { return w != 0; }), 7000)
      << "the noise floor fills the block";

  // Starting from the sentinel shows that the last 192 words, 8192 less 8000, are zeros written by
  // the library and not left from the vector.
  std::vector<int32_t> words(8192, kSentinel);
  EXPECT_EQ(kv.KV_GetIntArray(words.data(), 8192), 8192);
  EXPECT_TRUE(std::equal(block.begin(), block.end(), words.begin())) << "same block again";
  EXPECT_TRUE(std::all_of(words.begin() + 8000, words.end(), [](int32_t w) { return w == 0; }));

  // Null is refused when words are asked for; the call log test shows that null with a count of 0
  // is accepted.
  EXPECT_EQ(kv.KV_GetIntArray(nullptr, 5), -1);

  // The read-back of 101 echoes the amplitudes' bits: 1.0 and 0.5.
  ASSERT_EQ(kv.Put(AmplitudePayload(1.0f, 0.5f)), 8);
  ASSERT_EQ(kv.KV_DSPFuncTx(101, 8), 0);
  // The read-back is 8 bytes, two words, so asking for four also checks the zeros after a short
  // result.
  std::vector<int32_t> readBack(4, kSentinel);
  EXPECT_EQ(kv.KV_GetIntArray(readBack.data(), 4), 4);
  EXPECT_EQ(readBack, (std::vector<int32_t>{0x3F800000, 0x3F000000, 0, 0}));
}

// Each check runs after the module is initialised with its calibration text. An ASSERT inside a
// check leaves only that function, so the remaining cases still run.
TEST(ModuleLibrary, FaultsFromTheCalibrationFile) {
  struct Case {
    const char* calibration;
    std::function<void(Library&)> check;
  } cases[] = {
      {"fault_words = min\n",
       [](Library& kv) {
         auto block = kv.Record(201);
         ASSERT_EQ(block.size(), 8000u);
         EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](int32_t w) { return w == INT32_MIN; }));
       }},
      {"fault_words = max\n",
       [](Library& kv) {
         auto block = kv.Record(202);
         ASSERT_EQ(block.size(), 8000u);
         EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](int32_t w) { return w == INT32_MAX; }));
       }},
      {"null_version = 1\n", [](Library& kv) { EXPECT_EQ(kv.KV_DLLVer(), nullptr); }},
      {"version_length = 0\n", [](Library& kv) { EXPECT_STREQ(kv.KV_DLLVer(), ""); }},
      {"version_length = 255\n",
       [](Library& kv) {
         ASSERT_NE(kv.KV_DLLVer(), nullptr);
         EXPECT_EQ(std::strlen(kv.KV_DLLVer()), 255u);
         // The text repeats the digits 0 to 9, so the character at index 248 is 8 and the last
         // seven, up to index 254, are 8901234.
         EXPECT_EQ(std::string(kv.KV_DLLVer()).substr(248), "8901234");
       }},
      {"version_length = 100000\n",
       [](Library& kv) { EXPECT_EQ(std::strlen(kv.KV_DLLVer()), 100000u); }},
      {"version = Bench unit 7\n", [](Library& kv) { EXPECT_STREQ(kv.KV_DLLVer(), "Bench unit 7"); }},
      {"", [](Library& kv) { EXPECT_STREQ(kv.KV_DLLVer(), kDefaultVersion); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.calibration);
    Library& kv = Module();
    ASSERT_EQ(kv.OpenWith(c.calibration), 0);
    c.check(kv);
  }
}

TEST(ModuleLibrary, EveryCallIsSafeBeforeInitializeAndAfterClose) {
  // A private copy of the library starts from its load state.
  ScratchDirectory scratch("module");
  // The loader hands out the library already loaded when asked for the same file again, with the
  // state other tests left; a copy under another path gets its own.
  const std::string copy = scratch.File(kModuleFile);
  std::filesystem::copy_file(BesideProgram(kModuleFile), copy,
                             std::filesystem::copy_options::overwrite_existing);
  {
    Library kv(copy);
    ASSERT_NE(kv.handle, nullptr);
    // What a module that is not open must answer. KV_Close comes last and must give 0 although
    // nothing is open. The same checks serve before the first KV_Initialize and after each
    // KV_Close.
    auto closedModuleRefuses = [&] {
      EXPECT_STREQ(kv.KV_DLLVer(), kDefaultVersion);
      EXPECT_EQ(kv.Put(AmplitudePayload(1.0f, 1.0f)), -1);
      EXPECT_EQ(kv.KV_DSPFuncTx(201, 0), -1);
      EXPECT_EQ(kv.KV_DSPFuncRx(201), 0);
      std::vector<int32_t> words(4, kSentinel);
      EXPECT_EQ(kv.KV_GetIntArray(words.data(), 4), 4);
      EXPECT_EQ(words, std::vector<int32_t>(4, 0));
      EXPECT_EQ(kv.KV_PutByteArray(nullptr, 8), -1);
      EXPECT_EQ(kv.KV_GetIntArray(nullptr, 8), -1);
      EXPECT_EQ(kv.KV_Close(), 0);
    };
    closedModuleRefuses();

    // A null path or a zero length names no file: the defaults.
    for (bool nullPath : {true, false}) {
      // A length byte of 0 with no path bytes behind it, so reading any further would leave the
      // array.
      const unsigned char empty[1] = {0};
      EXPECT_EQ(kv.KV_Initialize(nullPath ? nullptr : empty), 0);
      EXPECT_EQ(kv.Record(201).size(), 8000u);
      EXPECT_EQ(kv.KV_Close(), 0);
      closedModuleRefuses();
    }
    // Windows keeps a loaded library's file open until it is released.
    CloseLibrary(kv.handle);
  }
}

TEST(ModuleLibrary, InitializeReadsExactlyTheLengthPrefixedPath) {
  Library& kv = Module();
  ScratchDirectory scratch("module");
  const std::string path = WriteCalibration(scratch, "block_bytes = 400\n");
  // The path's bytes are followed by more bytes and no terminating zero.
  std::vector<unsigned char> argument(1 + path.size() + 3, 'X');
  // The length leaves out the three trailing X bytes. If they were read as part of the path, the
  // file would not be found and the recording would have the default 8000 words, not 400 / 4 =
  // 100.
  argument[0] = static_cast<unsigned char>(path.size());
  std::memcpy(argument.data() + 1, path.data(), path.size());
  EXPECT_EQ(kv.KV_Initialize(argument.data()), 0);
  EXPECT_EQ(kv.Record(201).size(), 100u);
}

TEST(ModuleLibrary, InitializeAgainRereadsTheFileAndRestartsTheSignal) {
  Library& kv = Module();
  ScratchDirectory scratch("module");
  const std::string path = WriteCalibration(scratch, "seed = 5\n");
  ASSERT_EQ(kv.Open(path), 0);
  auto first = kv.Record(201);
  auto second = kv.Record(201);
  // The signal runs on from one recording to the next, so two in a row differ; only initialising
  // again brings the first one back.
  EXPECT_NE(first, second);
  ASSERT_EQ(kv.Open(path), 0);
  EXPECT_EQ(kv.Record(201), first);

  WriteFile(path, "seed = 5\nblock_bytes = 400\n");
  ASSERT_EQ(kv.Open(path), 0);
  // The recording made before the last KV_Initialize is no longer held, so there is nothing to
  // report until a function runs.
  EXPECT_EQ(kv.KV_DSPFuncRx(201), 0);
  EXPECT_EQ(kv.Record(201).size(), 100u);
}

TEST(ModuleLibrary, BadLineIsReportedOnStderrAndTheRestApplies) {
  Library& kv = Module();
  ScratchDirectory scratch("module");
  const std::string path = WriteCalibration(scratch, "version = Test A\nbogus\nblock_bytes = 400\n");
  // Capturing starts before the module is opened because the message is written during
  // KV_Initialize.
  testing::internal::CaptureStderr();
  ASSERT_EQ(kv.Open(path), 0);
  std::string messages = testing::internal::GetCapturedStderr();
  // Removes the file so that the same path serves for the missing-file case below.
  std::remove(path.c_str());
  EXPECT_EQ(messages, kMessagePrefix + path + ": line 2: no '=' in the line; line ignored\n");
  EXPECT_STREQ(kv.KV_DLLVer(), "Test A");
  // The block size stands after the bad line, so 100 words show that reading went on past it.
  EXPECT_EQ(kv.Record(201).size(), 100u);

  // A missing file: defaults, and nothing said.
  testing::internal::CaptureStderr();
  ASSERT_EQ(kv.Open(path), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_STREQ(kv.KV_DLLVer(), kDefaultVersion);
  EXPECT_EQ(kv.Record(201).size(), 8000u);
}

TEST(ModuleLibrary, CallLogHasOneLinePerCall) {
  Library& kv = Module();
  ScratchDirectory scratch("module");
  const std::string logPath = scratch.File("calls.log");
  const std::string path = WriteCalibration(scratch, "log = " + logPath + "\n");
  ASSERT_EQ(kv.Open(path), 0);
  kv.KV_DLLVer();
  kv.Put(AmplitudePayload(1.0f, 0.0f));
  kv.KV_DSPFuncTx(101, 8);
  std::vector<int32_t> words(2);
  // The argument is evaluated before the call, so KV_DSPFuncRx is logged first; its 8 bytes make a
  // count of 2.
  kv.KV_GetIntArray(words.data(), kv.KV_DSPFuncRx(101) / 4);
  kv.Put(FrequencyPayload(1500));
  kv.KV_DSPFuncTx(111, 4);
  kv.KV_DSPFuncTx(201, 0);
  kv.KV_DSPFuncRx(201);
  kv.KV_GetIntArray(nullptr, 0);
  kv.KV_Close();
  kv.KV_DSPFuncRx(201);  // after KV_Close: no longer logged

  // Payload bytes are logged lowest first: 1500 is 0x05DC and appears as DC 05 00 00. The fetched
  // word is logged in decimal, so the bits of 1.0, 0x3F800000, read 1065353216. A fetch of 0 words
  // has no "first" part.
  std::vector<std::string> expected = {
      "KV_Initialize length=" + std::to_string(path.size()) + " path=" + HexText(path) + " -> 0",
      "KV_DLLVer -> 34 bytes",
      "KV_PutByteArray count=8 bytes=00 00 80 3F 00 00 00 00 -> 8",
      "KV_DSPFuncTx function=101 length=8 -> 0",
      "KV_DSPFuncRx function=101 -> 8",
      "KV_GetIntArray count=2 -> 2 first=1065353216 0",
      "KV_PutByteArray count=4 bytes=DC 05 00 00 -> 4",
      "KV_DSPFuncTx function=111 length=4 -> 0",
      "KV_DSPFuncTx function=201 length=0 -> 0",
      "KV_DSPFuncRx function=201 -> 32000",
      "KV_GetIntArray count=0 -> 0",
      "KV_Close -> 0",
  };
  EXPECT_EQ(Lines(ReadFile(logPath)), expected);
}

TEST(ModuleLibrary, RecordingWithTheSampleFileReadsTheSentLevel) {
  // The program's own sequence with the calibration file it finds beside it.
  Library& kv = Module();
  ASSERT_EQ(kv.Open(BesideProgram("Sample020_CalibrationModule.OUT")), 0);
  kv.Put(FrequencyPayload(1500));
  kv.KV_DSPFuncTx(111, 4);
  kv.Put(AmplitudePayload(1.0f, 0.0f));
  kv.KV_DSPFuncTx(101, 8);
  std::vector<int32_t> readBack(2);
  // The read-back has to be fetched before recording, since the next function replaces the held
  // result.
  kv.KV_GetIntArray(readBack.data(), kv.KV_DSPFuncRx(101) / 4);

  // Both recordings hear the tone set above, at 1500 Hz with amplitudes 1.0 and 0.0. The second
  // expected level is 90 - 6 - 0.58 = 83.42 dB.
  EXPECT_NEAR(LevelAt(kv.Record(201), 1500), 90.0, 0.1);
  // Microphone 2: -6 dB and a first-order roll-off at 4 kHz, -0.58 dB at 1.5 kHz.
  EXPECT_NEAR(LevelAt(kv.Record(202), 1500), 83.42, 0.1);
}

// The names a linker's export file lists: the EXPORTS section of a module
// definition file, or the global section of a version script.
std::vector<std::string> ExportFileNames(const std::string& path) {
  std::ifstream in(path);
  // The function returns a value, so ASSERT cannot be used; after a failed open the loop reads
  // nothing and the list stays empty.
  EXPECT_TRUE(in) << path;
  std::vector<std::string> names;
  bool inList = false;
  // Reads words separated by white space, so line breaks do not matter, but a name must not touch
  // a brace or a keyword.
  for (std::string word; in >> word;) {
    if (word == "EXPORTS" || word == "global:") {
      inList = true;
    } else if (word == "local:" || word == "LIBRARY") {
      inList = false;
    } else if (inList) {
      // A version script ends each name with a semicolon and a definition file does not; without
      // it both give the same names.
      if (word.back() == ';') word.pop_back();
      names.push_back(word);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ModuleLibrary, TheLinkersExportFilesNameTheOperationsOfTheList) {
  // Both sides are sorted, so the export files may list the operations in any order, but an extra,
  // missing or repeated name fails.
  std::vector<std::string> expected(std::begin(kDeviceFunctionNames), std::end(kDeviceFunctionNames));
  std::sort(expected.begin(), expected.end());
  for (const char* file : {"KESVODLL.def", "KESVODLL.map"}) {
    EXPECT_EQ(ExportFileNames(std::string(KESVO_EXPORT_FILES_DIR) + "/" + file), expected) << file;
  }
}

TEST(ModuleLibrary, ExportsOnlyTheOperations) {
  Library& kv = Module();
  // Internal C++ functions by their mangled names, the form in which the loader would find them if
  // they were exported.
  for (const char* hidden : {"_ZN12kesvo_module16ParseCalibrationESt17basic_string_viewIcSt11char_traitsIcEE",
                             "_ZN12kesvo_module15SimulatedModule13StartFunctionEii"}) {
    EXPECT_EQ(FindSymbol(kv.handle, hidden), nullptr) << hidden;
  }
}

}  // namespace
