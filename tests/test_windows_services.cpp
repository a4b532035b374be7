// The Windows services under the toolkit-free code: the current directory
// as UTF-8, its ANSI code page form and the calibration path built from it, the device
// library bound by plain name with LoadLibrary, and system error texts.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <filesystem>

#include "core/DeviceConnection.h"
#include "core/Platform.h"
#include "core/FileStore.h"
#include "core/WidePath.h"
#include "device/SystemErrorWin32.h"
#include "device/DeviceLibrary.h"
#include "plan/ResultsLog.h"
#include "plan/TestPlan.h"
#include "testing/ScratchDirectory.h"
#include "tests/ProgramDirectory.h"

namespace {

// The ANSI code page text of a UTF-16 string, as the system converts it.
std::string Ansi(const std::wstring& text) {
  int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string result(size > 0 ? size - 1 : 0, '\0');
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, result.data(), size, nullptr, nullptr);
  return result;
}

// Restores the process's current directory at the end of a test.
class CurrentDirectoryGuard {
 public:
  CurrentDirectoryGuard() {
    saved_.resize(GetCurrentDirectoryW(0, nullptr));
    saved_.resize(GetCurrentDirectoryW(static_cast<DWORD>(saved_.size()), saved_.data()));
  }
  ~CurrentDirectoryGuard() { SetCurrentDirectoryW(saved_.c_str()); }

 private:
  std::wstring saved_;
};

// Whether the text survives the ANSI code page both ways: the system's own
// round trip, apart from the no-best-fit conversion under test.
bool RoundTripsThroughAnsi(const std::wstring& text) {
  const std::string ansi = Ansi(text);
  const int size = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, nullptr, 0);
  std::wstring back(size > 0 ? size - 1 : 0, L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, back.data(), size);
  return back == text;
}

TEST(WindowsPlatform, CurrentDirectoryIsUtf8Text) {
  ScratchDirectory dir;
  CurrentDirectoryGuard guard;
  // Names with letters the Western code pages have, and with letters no
  // single-byte code page has all of.
  struct Case {
    const wchar_t* wide;
    const char* utf8;
  } cases[] = {
      {L"Messung \u00e9t\u00e9", "Messung \xc3\xa9t\xc3\xa9"},
      {L"Pr\u00fcfpl\u00e4ne", "Prüfpläne"},
      {L"\u6e2c\u5b9a \u039c\u03ad\u03c4\u03c1\u03b7\u03c3\u03b7", "測定 Μέτρηση"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    const std::wstring wide = dir.path.wstring() + L"\\" + c.wide;
    ASSERT_TRUE(CreateDirectoryW(wide.c_str(), nullptr));
    ASSERT_TRUE(SetCurrentDirectoryW(wide.c_str()));
    const std::string expected = Utf8(dir.path.wstring()) + "\\" + c.utf8;
    EXPECT_EQ(SystemCurrentDirectory(), expected);
    EXPECT_EQ(CurrentPlatform().CurrentDirectory(), expected);
  }
  ASSERT_TRUE(SetCurrentDirectoryW(L"C:\\"));
  EXPECT_EQ(SystemCurrentDirectory(), "C:\\") << "a root keeps its separator";
}

// The device library takes its calibration path in the ANSI code page: a
// directory with a form there is handed in it; one without is reported, with
// its name shown right in the message.
TEST(WindowsPlatform, DeviceDirectoryIsAnsiCodePageTextOrRefused) {
  const std::wstring names[] = {
      L"C:\\bench",
      L"C:\\Messung \u00e9t\u00e9",
      L"C:\\Pr\u00fcfpl\u00e4ne",
      L"C:\\\u6e2c\u5b9a",
      L"C:\\\u039c\u03ad\u03c4\u03c1\u03b7\u03c3\u03b7",
      L"C:\\bench \u2192 2",  // an arrow, which best fit would make a ">"
  };
  for (const std::wstring& wide : names) {
    const std::string utf8 = Utf8(wide);
    SCOPED_TRACE(utf8);
    std::string text;
    const bool representable = RoundTripsThroughAnsi(wide);
    EXPECT_EQ(DeviceDirectoryText(utf8, text), representable);
    if (representable) {
      EXPECT_EQ(text, Ansi(wide));
      auto argument = CalibrationPathArgument(text);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(argument.data()) + 1, argument[0]),
                Ansi(wide) + "\\Sample020_CalibrationModule.OUT");
    } else {
      EXPECT_NE(NoDeviceDirectoryText(utf8).find("calibration path " + utf8 + ":"), std::string::npos)
          << NoDeviceDirectoryText(utf8);
    }
  }
  // Which of the names the code page has depends on the system; a Western
  // one (Wine's here) has the first three.
  if (GetACP() == 1252) {
    std::string text;
    EXPECT_TRUE(DeviceDirectoryText("C:\\Prüfpläne", text));
    EXPECT_EQ(text, "C:\\Pr\xfc" "fpl\xe4ne");
    EXPECT_FALSE(DeviceDirectoryText("C:\\測定", text));
    EXPECT_FALSE(DeviceDirectoryText("C:\\bench \xe2\x86\x92 2", text));
  }
}

TEST(WindowsPlatform, CalibrationPathIsTheDirectoryAndABackslashName) {
  struct Case {
    std::string directory;
    std::string path;
  } cases[] = {
      {"C:\\bench", "C:\\bench\\Sample020_CalibrationModule.OUT"},
      {"C:\\", "C:\\\\Sample020_CalibrationModule.OUT"},
      {"\\\\server\\share\\Messung \xe9t\xe9", "\\\\server\\share\\Messung \xe9t\xe9\\Sample020_CalibrationModule.OUT"},
      {"C:\\" + std::string(230, 'd'),
       ("C:\\" + std::string(230, 'd') + "\\Sample020_CalibrationModule.OUT").substr(0, 255)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.directory);
    auto argument = CalibrationPathArgument(c.directory);
    ASSERT_EQ(argument[0], c.path.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(argument.data()) + 1, argument[0]), c.path);
  }
}

TEST(WindowsDeviceLibrary, BindsEveryNameOfTheLibraryBesideTheProgram) {
  DeviceTable saved = Device;
  std::string reason;
  ASSERT_TRUE(BindDeviceLibrary(reason)) << reason;
  EXPECT_TRUE(Device.Complete());
  HMODULE module = GetModuleHandleA("KESVODLL.dll");
  ASSERT_NE(module, nullptr) << "bound by its plain name";
  char file[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(module, file, MAX_PATH), 0u);
  char self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(nullptr, self, MAX_PATH), 0u);
  std::string selfDirectory(self, std::strrchr(self, '\\'));
  EXPECT_EQ(std::string(file), selfDirectory + "\\KESVODLL.dll") << "the one beside the program";

  // The calls reach the simulated module.
  unsigned char noPath[1] = {0};
  EXPECT_EQ(Device.KV_Initialize(noPath), 0);
  EXPECT_STREQ(Device.KV_DLLVer(), "Kestrova Simulated Test Module 1.0");
  EXPECT_EQ(Device.KV_DSPFuncTx(201, 0), 0);
  EXPECT_EQ(Device.KV_DSPFuncRx(201), 32000);
  EXPECT_EQ(Device.KV_Close(), 0);
  Device = saved;
}

// Runs a program with the given current directory and arguments (UTF-8,
// quoted as the command line wants), through the wide API; its exit status
// and the bytes it wrote to stdout and stderr.
struct RunResult {
  DWORD status = 0;
  std::string output;
};
RunResult RunProgram(const std::string& program, const std::string& directory,
                     const std::string& arguments = std::string()) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  EXPECT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION process{};
  std::wstring commandLine = Utf16("\"" + program + "\"" + (arguments.empty() ? "" : " " + arguments));
  RunResult result;
  if (!CreateProcessW(Utf16(program).c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      Utf16(directory).c_str(), &startup, &process)) {
    ADD_FAILURE() << "cannot start " << program << ": " << LastSystemErrorText();
    CloseHandle(readEnd);
    CloseHandle(writeEnd);
    return result;
  }
  CloseHandle(writeEnd);
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    result.output.append(buffer, got);
  }
  CloseHandle(readEnd);
  WaitForSingleObject(process.hProcess, INFINITE);
  GetExitCodeProcess(process.hProcess, &result.status);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return result;
}

TEST(WindowsDeviceLibrary, BindingFromTheProgramsDirectorySucceedsOrSaysWhy) {
  const std::string bin = ProgramDirectory();
  struct Case {
    const char* name;
    const char* library;  // copied beside the program as KESVODLL.dll; null: none
    DWORD status;
    const char* outputStart;
  } cases[] = {
      {"no library", nullptr, 1, "error 126: "},
      {"a library lacking KV_GetIntArray", "incomplete\\KESVODLL.dll", 1,
       "symbol KV_GetIntArray not found in KESVODLL.dll: error 127: "},
      {"the simulated module", "KESVODLL.dll", 0, "bound"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    std::filesystem::copy_file(bin + "\\bind_probe.exe", dir.File("bind_probe.exe"));
    if (c.library) std::filesystem::copy_file(bin + "\\" + c.library, dir.File("KESVODLL.dll"));
    RunResult run = RunProgram(dir.File("bind_probe.exe"), dir.path.string());
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_EQ(run.output.rfind(c.outputStart, 0), 0u) << run.output;
    EXPECT_EQ(run.output.find('\r'), run.output.size() - 2) << "one line";
  }
}

TEST(WindowsErrors, TextHasTheCodeAndTheSystemMessageOnOneLine) {
  struct Case {
    unsigned long code;
    const char* start;
  } cases[] = {
      {ERROR_MOD_NOT_FOUND, "error 126: "},
      {ERROR_PROC_NOT_FOUND, "error 127: "},
      {ERROR_ACCESS_DENIED, "error 5: "},
  };
  for (const auto& c : cases) {
    std::string text = SystemErrorText(c.code);
    EXPECT_EQ(text.rfind(c.start, 0), 0u) << text;
    EXPECT_GT(text.size(), std::strlen(c.start)) << "with the system's message";
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_NE(text.back(), ' ') << text;
  }
  // A code the system has no message for.
  EXPECT_EQ(SystemErrorText(0x2FFFFFFFul), "error 805306367");
}

// KesvoPlan given a plan in a folder named outside ASCII: its arguments reach
// it as UTF-8 (from the wide command line), the log is written beside the
// plan under its own name, and what it writes to the console names the path
// in UTF-8 bytes, as they are.
TEST(WindowsPlanProgram, APlanInAFolderNamedOutsideAsciiIsRunAndLogged) {
  const std::string bin = ProgramDirectory();
  ScratchDirectory dir;
  const std::wstring folder = dir.path.wstring() + L"\\Pr\u00fcfpl\u00e4ne";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  ASSERT_TRUE(CopyFileW(Utf16(bin + "\\plans\\end-of-line.plan").c_str(),
                        (folder + L"\\Pr\u00fcfung.plan").c_str(), TRUE));
  const std::string plan = Utf8(folder) + "\\Prüfung.plan";
  TestPlan loaded;
  PlanError error;
  ASSERT_TRUE(LoadTestPlan(plan, loaded, error)) << PlanErrorText(plan, error);
  const std::string log = PlanLogPath(plan, loaded);

  const RunResult run = RunProgram(bin + "\\KesvoPlan.exe", bin, "\"" + plan + "\" --unit SN-1");
  EXPECT_EQ(run.status, 0u) << run.output;
  EXPECT_NE(GetFileAttributesW(Utf16(log).c_str()), INVALID_FILE_ATTRIBUTES) << log;
  std::string contents;
  std::string reason;
  ASSERT_EQ(ReadWholeFile(log, 1 << 20, contents, reason), FileRead::Ok) << reason;
  EXPECT_NE(contents.find(",SN-1,"), std::string::npos) << contents;

  const RunResult refused =
      RunProgram(bin + "\\KesvoPlan.exe", bin, "\"" + plan + "\" --unit SN-2 --report \"" + plan + "\"");
  EXPECT_EQ(refused.status, 2u);
  EXPECT_NE(refused.output.find("the results log " + plan), std::string::npos)
      << refused.output;
}

}  // namespace
