// The window's controls as plain values, for code that reaches the window
// through WindowControls without a window (the plots, the recording, the
// channel handlers, the benchmarks). The setters keep the toolkit's rule: a
// write that really changes an edit's text, a check box's state or a scroll
// bar's position (clamped into the bar's range first) runs `changed` for
// that control, as the window runs the control's handler, before it returns;
// an unchanged write runs nothing.
#pragma once

#include <array>
#include <climits>
#include <functional>
#include <string>
#include <string_view>

#include "app/Controls.h"

class FakeControls final : public WindowControls {
 public:
  static constexpr int kCount = kComponentCount;

  FakeControls() {
    minimum.fill(INT_MIN);
    maximum.fill(INT_MAX);
  }

  std::array<std::string, kCount> text{};
  std::array<bool, kCount> checked{};
  std::array<int, kCount> position{};
  std::array<bool, kCount> visible{};
  std::array<int, kCount> minimum{}, maximum{};  // scroll bar ranges
  int repaints = 0;
  int timerStops = 0;
  // The handler of a control whose value changed.
  std::function<void(Control)> changed;

  // Values set directly, without the change rule (a test's arrangement).
  std::string& TextOf(Control c) { return text[Index(c)]; }
  bool& CheckedOf(Control c) { return checked[Index(c)]; }
  int& PositionOf(Control c) { return position[Index(c)]; }
  bool& VisibleOf(Control c) { return visible[Index(c)]; }
  void SetRange(Control c, int low, int high) {
    minimum[Index(c)] = low;
    maximum[Index(c)] = high;
  }

  const ChannelControlIds& ChannelControls(int channel) const override {
    return kChannelControls[channel == 1 ? 0 : 1];
  }
  std::string Text(Control c) const override { return text[Index(c)]; }
  void SetText(Control c, std::string_view t) override {
    if (text[Index(c)] == t) return;
    text[Index(c)] = t;
    if (changed) changed(c);
  }
  bool Checked(Control c) const override { return checked[Index(c)]; }
  void SetChecked(Control c, bool on) override {
    if (checked[Index(c)] == on) return;
    checked[Index(c)] = on;
    if (changed) changed(c);
  }
  int Position(Control c) const override { return position[Index(c)]; }
  void SetPosition(Control c, int p) override {
    p = p < minimum[Index(c)] ? minimum[Index(c)] : p > maximum[Index(c)] ? maximum[Index(c)] : p;
    if (position[Index(c)] == p) return;
    position[Index(c)] = p;
    if (changed) changed(c);
  }
  bool Visible(Control c) const override { return visible[Index(c)]; }
  void SetVisible(Control c, bool v) override { visible[Index(c)] = v; }
  void StopTimer() override { ++timerStops; }
  void RepaintNow() override { ++repaints; }

  // Operator actions: keys typed at the end of an edit (one change each),
  // the edit emptied, a click on a scroll bar's lower arrow, a click on a
  // check box.
  void Type(Control edit, std::string_view keys) {
    for (char key : keys) SetText(edit, Text(edit) + key);
  }
  void Empty(Control edit) { SetText(edit, ""); }
  void ClickLowerArrow(Control bar) { SetPosition(bar, Position(bar) + 1); }
  void Tick(Control box) { SetChecked(box, !Checked(box)); }

 private:
  static int Index(Control c) { return static_cast<int>(c); }
};
