// A front end with no screen: the window runs its handlers, draws into its
// canvas and keeps its values, and nothing is shown. KesvoPlan runs plans on
// it; it has no dialogs, so it never chooses a path.
#pragma once

#include "app/FrontEnd.h"

class HeadlessFrontEnd final : public FrontEnd {
 public:
  void ShowText(Control, std::string_view) override {}
  void ShowChecked(Control, bool) override {}
  void ShowPosition(Control, int) override {}
  void ShowVisible(Control, bool) override {}
  // No screen, so no keyboard focus to keep or move.
  Control FocusedControl() const override { return Control::Form; }
  void ShowFocus(Control) override {}
  void ShowPlace(Control, int, int) override {}
  void ShowList(Control, const std::vector<std::string>&) override {}
  void ShowCanvas() override {}
  void CloseWindow() override {}
  void StopTimer() override {}
  std::string AskSavePath() override { return std::string(); }
};
