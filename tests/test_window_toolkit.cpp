// The toolkit behaviour the handlers' message counts rest on, pinned on the
// real controls, and the program binary's refusal to start without a
// complete device library.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <array>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/ScratchDirectory.h"
#include "tests/ProgramDirectory.h"
#include "tests/WindowFixture.h"

namespace {

class Toolkit : public WindowFixture {};

// The spy's count is a running total, so each expectation includes the changes before it: 0, 1, 2,
// then 4 after two more keys.
TEST_F(Toolkit, EditChangesAreSynchronousAndOnlyOnRealChange) {
  QLineEdit* edit = QtEdit(*window, Control::Edit3);
  QSignalSpy spy(edit, &QLineEdit::textChanged);
  edit->setText("1000");  // the text it already holds
  EXPECT_EQ(spy.count(), 0);
  edit->setText("2000");
  EXPECT_EQ(spy.count(), 1) << "emitted before setText returned";
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_5);  // select-all plus a key: one change
  EXPECT_EQ(spy.count(), 2);
  EXPECT_EQ(edit->text(), "5");
  QTest::keyClicks(edit, "00");
  EXPECT_EQ(spy.count(), 4) << "one change per typed key";
}

// The box starts clear, so setting it to false is no change. The code, a click and Space then each
// toggle it once, for a total of 3.
TEST_F(Toolkit, CheckBoxToggleIsSynchronousAndOnlyOnRealChange) {
  QCheckBox* box = QtBox(*window, Control::CheckBox2);
  QSignalSpy spy(box, &QCheckBox::toggled);
  box->setChecked(false);
  EXPECT_EQ(spy.count(), 0);
  box->setChecked(true);
  EXPECT_EQ(spy.count(), 1);
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_EQ(spy.count(), 2);
  EXPECT_FALSE(box->isChecked());
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_EQ(spy.count(), 3);
}

TEST_F(Toolkit, ScrollBarsClampAndSignalOnlyRealChanges) {
  QScrollBar* intensity = QtBar(*window, Control::ScrollBar1);
  QScrollBar* start = QtBar(*window, Control::StartBar);
  QScrollBar* cursor = QtBar(*window, Control::BinBar);
  for (QScrollBar* bar : {intensity, start, cursor}) {
    // Built inside the loop, so each bar is counted from zero.
    QSignalSpy spy(bar, &QScrollBar::valueChanged);
    bar->setValue(-5);  // clamps to 0, where it already is
    EXPECT_EQ(spy.count(), 0);
    bar->setValue(100000);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(bar->value(), bar->maximum());
    // Clamps to the same maximum as the value before, so there is no second signal.
    bar->setValue(100001);
    EXPECT_EQ(spy.count(), 1);
    bar->setValue(0);
  }
  // The loop compares each bar with its own maximum, so the limits themselves are pinned here.
  EXPECT_EQ(intensity->maximum(), 100);
  EXPECT_EQ(start->maximum(), 4090);
  EXPECT_EQ(cursor->maximum(), 4096);
  // A click beside the thumb moves by one, like an arrow click.
  intensity->setValue(50);
  // Created after the move to 50, so that only the click is counted. A step down raises the value,
  // to 51.
  QSignalSpy spy(intensity, &QScrollBar::valueChanged);
  QTest::mouseClick(intensity, Qt::LeftButton, {}, QPoint(8, 22));  // lower arrow
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(intensity->value(), 51);
}

// The program binary, run unattended so the message goes to stderr.
struct RunResult {
  // Stays -1 when the command could not be started or did not exit normally.
  int status = -1;
  std::string output;
};

// Runs the program through the shell and collects both output streams. The two arguments are
// pasted in unquoted, so they must hold no blanks or shell characters, except blanks between
// several assignments.
RunResult RunProgram(const std::string& environment, const std::string& program) {
  // The inherited LD_LIBRARY_PATH is removed first, so a library is found through it only if the
  // environment argument sets it again. A program that hangs is ended after 30 seconds.
  std::string command = "env -u LD_LIBRARY_PATH " + environment +
                        " QT_QPA_PLATFORM=offscreen KESVO_UNATTENDED=1 timeout 30 " + program +
                        " 2>&1";
  RunResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 512> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
  // The output is read to its end before this wait; otherwise a program with much to say could
  // block on a full pipe. The exit code is meaningful only after a normal exit.
  int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TEST(ProgramStart, RefusesToStartWithoutTheLibrary) {
  const std::filesystem::path bin = ProgramDirectory();
  ScratchDirectory lonely("nolib");
  // The binary is copied alone into an empty directory, so no device library lies beside it.
  std::filesystem::copy_file(bin / "KesvoTest", lonely.path / "KesvoTest");
  RunResult run = RunProgram("", lonely.File("KesvoTest"));
  // Status 1 is the program's own refusal; a timeout would give 124, and a command that was not
  // found 127.
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("message: Error Loading VTQInterface DLL Library"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("libKESVODLL.so"), std::string::npos) << "the loader's reason";
}

TEST(ProgramStart, RefusesALibraryThatLacksAnOperation) {
  const std::filesystem::path bin = ProgramDirectory();
  // The assignment takes effect after the inherited value is removed, so the loader searches the
  // "incomplete" directory.
  RunResult run = RunProgram("LD_LIBRARY_PATH=" + (bin / "incomplete").string(),
                             (bin / "KesvoTest").string());
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("message: Error Loading VTQInterface DLL Library"), std::string::npos)
      << run.output;
  // The output must also name the operation that could not be found, not just report the failure.
  EXPECT_NE(run.output.find("KV_GetIntArray"), std::string::npos) << run.output;
}

}  // namespace
