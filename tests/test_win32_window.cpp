// What only the Windows front end has, beside the shared behaviour tables
// (tests/test_window_*.cpp): edit and button notifications that are no
// operator action, the window class, and what the program file carries (its
// icon, manifest and version, and the simulated module's version).
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/TrafficText.h"
#include "tests/Win32OperatorDriver.h"

namespace {

using namespace traffic;

class Win32Window : public OperatorFixture {
 protected:
  Win32MainWindow& Window() { return Win32WindowOf(*driver); }
  HWND Hwnd(Control control) { return Window().Hwnd(control); }
};

// An edit reports EN_CHANGE for a text set to what it holds and for a
// replacement by the same text; "Output" gets BN_CLICKED from the dialog
// keys without a press. None is an operator's change: nothing is sent.
TEST_F(Win32Window, NotificationsThatChangeNothingSendNothing) {
  TakeCalls();
  HWND edit1 = Hwnd(Control::Edit1), button2 = Hwnd(Control::Button2);
  SendMessageA(edit1, EM_SETSEL, 0, -1);
  SendMessageA(edit1, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("1000"));
  SetWindowTextA(edit1, "1000");
  SendMessageA(GetParent(button2), WM_COMMAND, MAKEWPARAM(Win32MainWindow::CommandId(Control::Button2), BN_CLICKED),
               reinterpret_cast<LPARAM>(button2));
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_FALSE(State.Out2On);
}

// The driver aims every press and release itself, and queues a click's
// press and release together: a pointer move that the system reports late
// (under Wine, the display server's motion and crossing events, read
// whenever the queue is) cannot take a click elsewhere. Here the pointer is
// moved off the window while the window handles the move that aims the
// click on channel 2's "fn".
HWND aimedAt = nullptr;
POINT awayFromTheWindow{};
bool movedAway = false;
LRESULT CALLBACK MovePointerAway(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* message = reinterpret_cast<const MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE && message->message == WM_MOUSEMOVE && message->hwnd == aimedAt &&
      !movedAway) {
    movedAway = true;
    SetCursorPos(awayFromTheWindow.x, awayFromTheWindow.y);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(Win32Window, AClickLandsWhereItIsAimedWhateverMovesThePointerMeanwhile) {
  RECT window;
  GetWindowRect(Window().Handle(), &window);
  awayFromTheWindow = {window.right + 20, window.bottom + 20};
  aimedAt = Hwnd(Control::Button6);
  movedAway = false;
  const std::string before = driver->Text(Control::Edit3);
  TakeCalls();
  HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, MovePointerAway, nullptr, GetCurrentThreadId());
  driver->Click(Control::Button6);
  UnhookWindowsHookEx(hook);
  EXPECT_TRUE(movedAway) << "the pointer was moved while the click was on its way";
  EXPECT_NE(driver->Text(Control::Edit3), before) << "channel 2's \"fn\" chose the next frequency";
  EXPECT_FALSE(TakeCalls().empty()) << "channel 2's \"fn\" sent the frequency";
}

// Where the hidden result panel's "OK" would be lies off the window, on the
// desktop: a click there would hand the activation to the desktop whenever
// its process gets round to it, perhaps in the middle of the next act (keys
// typed then are lost). The driver refuses such a press, and nothing reaches
// the desktop.
TEST_F(Win32Window, APressOffTheWindowFailsAndIsNotSent) {
  ASSERT_FALSE(driver->Shown(Control::Panel3));
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    driver->Click(Control::Button7);
  }
  ASSERT_EQ(failures.size(), 1);
  EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("lies off the window"), std::string::npos);
  // The desktop would have taken the activation within this time.
  for (int i = 0; i < 10; ++i) {
    Sleep(20);
    driver->Idle();
  }
  EXPECT_EQ(GetForegroundWindow(), Window().Handle());
}

TEST_F(Win32Window, ClassNameAndTheProgramsIcon) {
  char name[64] = "";
  GetClassNameA(Window().Handle(), name, sizeof name);
  EXPECT_STREQ(name, "TAudioANC");
  EXPECT_NE(reinterpret_cast<HICON>(GetClassLongPtrA(Window().Handle(), GCLP_HICON)),
            LoadIconA(nullptr, MAKEINTRESOURCEA(32512)))
      << "not the system's generic icon";
  EXPECT_NE(GetClassLongPtrA(Window().Handle(), GCLP_HICONSM), 0u);
}

// The strings of a file's version resource, in US English, Unicode.
std::string VersionString(const char* file, const char* name) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(file, &handle);
  if (size == 0) return "(no version resource)";
  std::string data(size, '\0');
  if (!GetFileVersionInfoA(file, 0, size, data.data())) return "(unreadable)";
  char* value = nullptr;
  UINT length = 0;
  const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
  if (!VerQueryValueA(data.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || !value) return "";
  return std::string(value);
}

TEST(Win32ProgramFiles, VersionResourcesOfTheProgramAndTheModule) {
  for (const char* file : {"KesvoTest.exe", "KESVODLL.dll"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(VersionString(file, "ProductName"), "Kestrova Test Module");
    EXPECT_EQ(VersionString(file, "ProductVersion"), "2.00");
    EXPECT_EQ(VersionString(file, "FileVersion"), "2.00");
    EXPECT_EQ(VersionString(file, "OriginalFilename"), file);
    EXPECT_FALSE(VersionString(file, "FileDescription").empty());
  }
}

TEST(Win32ProgramFiles, TheProgramCarriesItsIconAndManifest) {
  HMODULE program = LoadLibraryExA("KesvoTest.exe", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr);
  EXPECT_NE(FindResourceA(program, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */), nullptr);
  HRSRC manifest = FindResourceA(program, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24) /* RT_MANIFEST */);
  ASSERT_NE(manifest, nullptr);
  const char* text = static_cast<const char*>(LockResource(LoadResource(program, manifest)));
  const std::string xml(text, SizeofResource(program, manifest));
  EXPECT_NE(xml.find("Microsoft.Windows.Common-Controls"), std::string::npos);
  EXPECT_NE(xml.find("supportedOS"), std::string::npos);
  EXPECT_NE(xml.find("dpiAware"), std::string::npos);
  FreeLibrary(program);
}

}  // namespace
