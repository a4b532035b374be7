// The main window's controls as the non-window code reaches them. The window
// implements this; every setter behaves like the toolkit's: setting an edit's
// text, a check box's state or a scroll bar's position runs that control's
// change handler before the setter returns, and only when the value really
// changes (a scroll bar clamps the position into its range first).
#pragma once

#include <string>
#include <string_view>

// The window's components in their declaration order, then the ones that the
// multifrequency sweep, the CSV export and test plans added, then the window
// itself.
enum class Control {
  panel1, Edit1, Label1, Label2, Edit2, Label3, Edit3, Edit4, Button1, Button2, Label4,
  CheckBox1, CheckBox2, SpeedButton1, SpeedButton2, MainMenu1, System1, Exit1, Button3,
  Microphone1, ScrollBar1, ScrollBar2, Button5, Button6, OpenDialog1, SaveDialog1, Results1,
  ShowTable1, Panel3, Button7, ShowLastSpectra1, ListBox1, Display1, DistortionCalculation1,
  Harmonic1, All1, N6, N7, SpeedButton3, SpeedButton4, StimulusSamplingRate1, Timer1,
  RecordCont, StartBar, BinBar, Button8, Button9, Label13, Label14, Button10, Button11,
  Button12, Panel2, RadioButton1, RadioButton2,
  RunSweep1,  // "Run Multifrequency &Sweep" in "&Results"
  Button13,   // "Save &Table..." on the result panel
  RunPlan1,   // "Run Test &Plan..." in "&Results"
  Form,       // the window itself (its client area)
};

constexpr int kComponentCount = static_cast<int>(Control::RunPlan1) + 1;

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
