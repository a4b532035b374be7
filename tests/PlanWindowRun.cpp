// Runs a plan from the window's "Run Test Plan..." and "Run Plan Again" on
// units one after another, with no screen: the toolkit-free window on a
// front end whose dialogs answer with the plan and the serials given, on
// the device library the system finds (the simulated module), in the
// current folder (which holds the calibration file). Prints the result
// panel's lines after each run, so a script sees what an operator would.
//   plan_window_run PLAN SERIAL...
#include <cstdio>
#include <string>
#include <vector>

#include "app/HeadlessFrontEnd.h"
#include "app/KesvoTest1.h"
#include "app/ProgramStart.h"
#include "core/MeasurementState.h"
#include "views/GlyphAtlas.h"

namespace {

class AnsweringFrontEnd final : public FrontEnd {
 public:
  AnsweringFrontEnd(std::string plan, std::vector<std::string> serials)
      : plan_(std::move(plan)), serials_(std::move(serials)) {}
  void ShowText(Control, std::string_view) override {}
  void ShowChecked(Control, bool) override {}
  void ShowPosition(Control, int) override {}
  void ShowVisible(Control, bool) override {}
  Control FocusedControl() const override { return Control::Form; }
  void ShowFocus(Control) override {}
  void ShowPlace(Control, int, int) override {}
  void ShowList(Control, const std::vector<std::string>&) override {}
  void ShowCanvas() override {}
  void CloseWindow() override {}
  void StopTimer() override {}
  std::string AskSavePath() override { return std::string(); }
  std::string AskPlanPath() override { return plan_; }
  bool AskUnitSerial(std::string_view, std::string& serial) override {
    if (next_ >= serials_.size()) return false;
    serial = serials_[next_++];
    return true;
  }

 private:
  std::string plan_;
  std::vector<std::string> serials_;
  size_t next_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: plan_window_run PLAN SERIAL...\n");
    return 2;
  }
  if (!BindDeviceLibraryForProgram("plan_window_run")) return 2;
  AnsweringFrontEnd frontEnd(argv[1], std::vector<std::string>(argv + 2, argv + argc));
  static const GlyphAtlas glyphs;
  TAudioANC window(frontEnd, glyphs, MakeRgb(240, 240, 240));
  window.Created();
  window.Shown();
  window.Exposed();
  for (int i = 2; i < argc; ++i) {
    if (i == 2) {
      window.RunPlan1Click();
    } else {
      window.RunPlanAgain1Click();
    }
    for (const std::string& line : window.ListLines()) std::printf("%s\n", line.c_str());
    std::printf("--\n");
  }
  window.Closing();
  return 0;
}
