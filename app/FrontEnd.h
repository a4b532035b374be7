// What the toolkit-free window asks of a front end: show a value the program
// wrote, copy the canvas to the screen, close, stop the timer, ask for a path
// to save to, a plan to run, a log to read, a unit's serial number or
// the operator's confirmation of a plan's prompt, tell
// and move the keyboard focus, and, while a plan runs, deliver what is
// pending without running any handler for the operator's input.
// The window calls these only when a value really changed; a front end whose
// control reports the change back (as toolkits do) reports a value the window
// already holds, which runs nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/Controls.h"

// The caption of a plan prompt's box.
inline constexpr const char* kPromptCaption = "Test Plan";

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  // An edit's text or a menu item's caption (as stored, "&" marking the
  // accelerator).
  virtual void ShowText(Control control, std::string_view text) = 0;
  virtual void ShowChecked(Control control, bool checked) = 0;
  virtual void ShowPosition(Control control, int position) = 0;
  virtual void ShowVisible(Control control, bool visible) = 0;
  // The control holding the keyboard focus, Control::Form when none of the
  // window's controls holds it.
  virtual Control FocusedControl() const = 0;
  // Gives a control the keyboard focus, as the Tab key does: an edit gets it
  // with its whole text selected (also one that holds the focus already).
  virtual void ShowFocus(Control control) = 0;
  virtual void ShowPlace(Control control, int left, int top) = 0;
  // A control's new size (the list under the verdict banner).
  virtual void ShowSize(Control /*control*/, int /*width*/, int /*height*/) {}
  // A label's text colour and the colour it fills its place with, 0xRRGGBB
  // (the verdict banner).
  virtual void ShowColours(Control /*control*/, uint32_t /*text*/, uint32_t /*background*/) {}
  // Replaces the lines of a list box.
  virtual void ShowList(Control control, const std::vector<std::string>& lines) = 0;
  // Copies the whole canvas to the screen before returning.
  virtual void ShowCanvas() = 0;
  // Closes the window as its close box does; the front end reports the close
  // back (TAudioANC::Closing).
  virtual void CloseWindow() = 0;
  virtual void StopTimer() = 0;
  // The path a table is saved to, empty when the operator cancels.
  virtual std::string AskSavePath() = 0;
  // The test plan to run ("Open Test Plan", *.plan), empty when the operator
  // cancels. A front end without a dialog has nothing to choose from.
  virtual std::string AskPlanPath() { return std::string(); }
  // The serial number of the unit a plan is run on, typed into the window's
  // dialog of one edit (Control::UnitDialog1; Enter accepts), below the
  // window's `prompt`: false when the operator cancels.
  virtual bool AskUnitSerial(std::string_view /*prompt*/, std::string& /*serial*/) { return false; }
  // A plan's prompt (`text`, outside text shown as plain text) in a box with
  // "OK" and "Cancel": true for OK. A front end without a screen cancels.
  virtual bool AskConfirm(std::string_view /*text*/) { return false; }
  // A results log to summarise ("Open Results Log", *.csv), empty when the
  // operator cancels.
  virtual std::string AskLogPath() { return std::string(); }
  // While a plan runs: delivers what the system has queued for the window
  // (paints, timer ticks, a request to close) and drops the operator's input,
  // so that no handler runs inside the run's own; true when Esc was pressed
  // among that input.
  virtual bool HandlePendingInput() { return false; }
  // How many characters of a list box's fixed-pitch font fit on one of its
  // lines without a horizontal scroll, room for the vertical scroll bar kept;
  // 0 when there is no limit to keep to.
  virtual int ListColumns(Control /*list*/) const { return 0; }
};
