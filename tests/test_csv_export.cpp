// The result tables as CSV: their exact bytes in any locale, the message and
// what a failed save leaves behind, and "Save &Table..." in the window with
// the file dialog replaced. What the one-step write keeps of a file is shown
// by the file store's own tests.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "testing/FileText.h"
#include "testing/ScratchDirectory.h"
#include "core/MeasurementState.h"
#include "tests/CommaLocale.h"
#include "testing/RecordingPlatform.h"
#include "tests/WindowFixture.h"
#include "app/KesvoTest1.h"
#include "views/CsvExport.h"

namespace {

namespace fs = std::filesystem;

// Runs `body` with the numeric locale of a language that writes "0,5".
void InCommaLocale(const std::function<void()>& body) {
  CommaLocale locale;
  ASSERT_TRUE(locale.Active()) << CommaLocale::Missing();
  body();
}

class CsvText : public ::testing::Test {
 protected:
  void SetUp() override { ResetMeasurementState(); }
  void TearDown() override { ResetMeasurementState(); }
};

TEST_F(CsvText, MultifrequencyTableBytes) {
  State.SweepResults[0] = SweepEntry{250, 85.125};
  State.SweepResults[1] = SweepEntry{0, 70.5};  // a click
  State.SweepResults[2] = SweepEntry{1002.5, 1.0 / 3};
  State.SweepResults[3] = SweepEntry{-3.25e-7, -3.25};
  State.SweepResults[4] = SweepEntry{-1, 0};
  State.SweepResults[5] = SweepEntry{4000, 1};
  State.SweepReferenceLevel = 90;
  const std::string header = "frequency_hz,level_db_spl,difference_db\n";
  const std::string rows[] = {"250,85.125,4.875\n", "0,70.5,19.5\n",
                              "1002.5,0.3333333333333333,89.66666666666667\n",
                              "-3.25e-07,-3.25,93.25\n"};
  struct Case {
    int32_t count;
    int rows;  // the table ends at the -1 entry or after entry `count`
  };
  for (const Case& c : {Case{300, 4}, Case{4, 4}, Case{1, 2}, Case{0, 1}, Case{-1, 0}}) {
    State.SweepResultCount = c.count;
    std::string expected = header;
    for (int r = 0; r < c.rows; ++r) expected += rows[r];
    InCommaLocale([&] { EXPECT_EQ(SweepTableCsv(State), expected) << "count " << c.count; });
  }
}

TEST_F(CsvText, FftTableBytes) {
  SetConverterConstants(State);
  State.SpectrumIm[0] = -94;
  State.SpectrumIm[1] = 45.5;
  State.SpectrumIm[2] = -0.0;
  State.SpectrumIm[3] = 0.1 + 0.2;
  State.SpectrumIm[4095] = 12.25;
  State.SpectrumIm[4096] = 99;  // not a line of the table
  std::string csv;
  InCommaLocale([&] { csv = FftTableCsv(State); });
  EXPECT_TRUE(csv.starts_with(
      "frequency_hz,level_db_spl\n0,-94\n2.9296875,45.5\n5.859375,0\n"
      "8.7890625,0.30000000000000004\n11.71875,0\n"));
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4097);
  EXPECT_TRUE(csv.ends_with("\n11994.140625,0\n11997.0703125,12.25\n"));
}

// ---------------------------------------------------------- saving a table

// Every failure shows the message and leaves the directory as it was: an
// old file keeps its bytes and no temporary file remains.
TEST(SaveTableCsv, FailuresShowTheMessageAndLeaveNothingBehind) {
  struct Case {
    const char* name;
    std::function<std::string(const fs::path&)> prepare;  // returns the path to write
  };
  const std::string contents(1000, 'x');
  const Case cases[] = {
      {"MissingDirectory", [](const fs::path& d) { return (d / "missing" / "t.csv").string(); }},
      {"NoFileName", [](const fs::path& d) { return d.string() + "/"; }},
      {"TargetIsADirectory",
       [](const fs::path& d) {
         fs::create_directory(d / "t.csv");
         WriteFile(d / "t.csv" / "inside", "kept");
         return (d / "t.csv").string();
       }},
      // The write itself fails part way (file size limit): the old file stays.
      {"WriteFailsPartWay",
       [](const fs::path& d) {
         WriteFile(d / "t.csv", "old");
         return (d / "t.csv").string();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch("csv");
    ASSERT_FALSE(scratch.path.empty());
    const std::string path = c.prepare(scratch.path);
    const std::vector<std::string> before = scratch.Names();
    RecordingPlatform platform;
    bool written;
    if (std::string(c.name) == "WriteFailsPartWay") {
      rlimit saved{};
      ::getrlimit(RLIMIT_FSIZE, &saved);
      rlimit small = saved;
      small.rlim_cur = 16;
      auto previous = std::signal(SIGXFSZ, SIG_IGN);
      ::setrlimit(RLIMIT_FSIZE, &small);
      written = SaveTableCsv(path, contents);
      ::setrlimit(RLIMIT_FSIZE, &saved);
      std::signal(SIGXFSZ, previous);
      EXPECT_EQ(ReadFile(path), "old");
    } else {
      written = SaveTableCsv(path, contents);
    }
    EXPECT_FALSE(written);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_TRUE(platform.messages[0].starts_with("Error Writing File...\n" + path + "\n"))
        << platform.messages[0];
    EXPECT_EQ(scratch.Names(), before);
  }
}

// ------------------------------------------------- "Save &Table..." button

class SaveTable : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    ASSERT_FALSE(scratch.path.empty());
  }
  // The operator chooses `path` in the save dialog (empty: cancels it).
  void Choose(const std::string& path) {
    chosen = path;
    driver->dialogs.savePath = path;
  }
  ScratchDirectory scratch{"csv"};
  std::string chosen;
};

// The menu's order and the button's parent as the Qt front end built them;
// captions and places as the screen shows them.
TEST_F(SaveTable, CommandAndButtonInPlace) {
  const QList<QAction*> actions = QtMenu(*window, Control::Results1)->actions();
  ASSERT_FALSE(actions.isEmpty());
  EXPECT_EQ(actions.first(), window->Action(Control::RunSweep1));
  EXPECT_EQ(driver->Text(Control::RunSweep1), "Run Multifrequency &Sweep");
  EXPECT_EQ(QtButton(*window, Control::Button13)->parentWidget(), QtPanel(*window, Control::Panel3));
  EXPECT_EQ(QtButton(*window, Control::Button13)->text().toStdString(), "Save &Table...");
  const Place save = driver->PlaceOf(Control::Button13), ok = driver->PlaceOf(Control::Button7);
  EXPECT_EQ(save.top, ok.top);
  EXPECT_GT(save.left, ok.left + ok.width);
}

// The file holds the table as it was listed, also after a new spectrum.
TEST_F(SaveTable, WritesTheListedTable) {
  State.SpectrumIm[1] = 45.5;
  driver->ChooseMenu(Control::ShowTable1);
  State.SpectrumIm[1] = 60;  // a recording after the table was listed
  Choose((scratch.path / "fft.csv").string());
  driver->Click(Control::Button13);
  const std::string fft = ReadFile(chosen);
  EXPECT_TRUE(fft.starts_with("frequency_hz,level_db_spl\n0,0\n2.9296875,45.5\n5.859375,0\n"));
  EXPECT_EQ(std::count(fft.begin(), fft.end(), '\n'), 4097);

  driver->ChooseMenu(Control::ShowLastSpectra1);  // the store at start: one click entry
  Choose((scratch.path / "sweep.csv").string());
  driver->Click(Control::Button13);
  EXPECT_EQ(ReadFile(chosen), "frequency_hz,level_db_spl,difference_db\n0,0,0\n");
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(scratch.Names(), (std::vector<std::string>{"fft.csv", "sweep.csv"}));
}

TEST_F(SaveTable, CancelWritesNothingAndAFailureLosesNothing) {
  driver->ChooseMenu(Control::ShowTable1);
  Choose("");  // the dialog was cancelled
  driver->Click(Control::Button13);
  EXPECT_TRUE(scratch.Names().empty());
  EXPECT_TRUE(platform.messages.empty());

  Choose((scratch.path / "missing" / "fft.csv").string());
  driver->Click(Control::Button13);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_TRUE(platform.messages[0].starts_with("Error Writing File...\n" + chosen));
  EXPECT_TRUE(scratch.Names().empty());
  EXPECT_TRUE(driver->Shown(Control::Panel3));
  EXPECT_EQ(driver->ListItems(Control::ListBox1).size(), 4096u);
}

}  // namespace
