// A front end with no screen that writes down what the toolkit-free window
// asks of it, one line each ("Edit1 text 1500", "Panel3 hidden"), counts the
// canvas copies, closes and timer stops, and answers the file dialogs with
// the paths a test sets. Tests of the window without a toolkit run on it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/FrontEnd.h"
#include "app/KesvoTest1.h"
#include "app/WindowLayout.h"
#include "core/MeasurementState.h"

class RecordingFrontEnd : public FrontEnd {
 public:
  std::vector<std::string> shown;
  int canvasCopies = 0, closes = 0, timerStops = 0;
  // What the file dialogs answer: the path chosen, empty for cancelled.
  std::string savePath, planPath;
  // What the serial dialog answers, one each time it opens; cancelled once
  // they are used up.
  std::vector<std::string> serials;
  size_t serialsAsked = 0;

  void ShowText(Control c, std::string_view text) override {
    shown.push_back(Name(c) + " text " + std::string(text));
  }
  void ShowChecked(Control c, bool checked) override {
    shown.push_back(Name(c) + (checked ? " checked" : " unchecked"));
  }
  void ShowPosition(Control c, int position) override {
    shown.push_back(Name(c) + " position " + std::to_string(position));
  }
  void ShowVisible(Control c, bool visible) override {
    shown.push_back(Name(c) + (visible ? " shown" : " hidden"));
  }
  void ShowPlace(Control c, int left, int top) override {
    shown.push_back(Name(c) + " at " + std::to_string(left) + "," + std::to_string(top));
  }
  void ShowList(Control c, const std::vector<std::string>& lines) override {
    shown.push_back(Name(c) + " lines " + std::to_string(lines.size()));
  }
  void ShowCanvas() override { ++canvasCopies; }
  void CloseWindow() override { ++closes; }
  void StopTimer() override { ++timerStops; }
  std::string AskSavePath() override { return savePath; }
  std::string AskPlanPath() override { return planPath; }
  bool AskUnitSerial(std::string_view, std::string& serial) override {
    if (serialsAsked >= serials.size()) return false;
    serial = serials[serialsAsked++];
    return true;
  }
  Control FocusedControl() const override { return focused; }
  void ShowFocus(Control c) override {
    focused = c;
    shown.push_back(Name(c) + " focused");
  }

  Control focused = Control::Form;

  static std::string Name(Control c) { return LayoutOf(c).name; }
};
