// The main window's controls as the non-window code reaches them. The window
// implements this; every setter behaves like the toolkit's: setting an edit's
// text, a check box's state or a scroll bar's position runs that control's
// change handler before the setter returns, and only when the value really
// changes (a scroll bar clamps the position into its range first).
#pragma once

#include <string>
#include <string_view>

enum class Control {
  // channel panel
  Edit1, Edit2, Edit3, Edit4,
  CheckBox1, CheckBox2,
  ScrollBar1, ScrollBar2,
  SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4,
  RecordCont, RadioButton1, RadioButton2,
  // spectrum scroll row and zoom buttons
  StartBar, BinBar, Label13, Label14,
  Button8, Button9, Button10, Button11,
  // result panel
  Panel3,
  // settings menu items whose captions are rewritten
  StimulusSamplingRate1, Microphone1, DistortionCalculation1,
};

class WindowControls {
 public:
  virtual ~WindowControls() = default;

  // Text of an edit box, or caption of a menu item (as stored, with "&").
  virtual std::string Text(Control control) const = 0;
  virtual void SetText(Control control, std::string_view text) = 0;

  // Check boxes and radio buttons.
  virtual bool Checked(Control control) const = 0;
  virtual void SetChecked(Control control, bool checked) = 0;

  // Scroll bars; SetPosition clamps into the bar's range.
  virtual int Position(Control control) const = 0;
  virtual void SetPosition(Control control, int position) = 0;

  virtual bool Visible(Control control) const = 0;
  virtual void SetVisible(Control control, bool visible) = 0;

  // Disables Timer1 and sets its interval to 0.
  virtual void StopTimer() = 0;

  // The immediate repaint of the whole client area: erases it with the window
  // colour and runs FormPaint before returning.
  virtual void RepaintNow() = 0;
};
