// The main window's controls as the non-window code reaches them. The window
// implements this; every setter behaves like the toolkit's: setting an edit's
// text, a check box's state or a scroll bar's position runs that control's
// change handler before the setter returns, and only when the value really
// changes (a scroll bar clamps the position into its range first).
#pragma once

#include <string>
#include <string_view>

// A component of the window. The window (app/Controls.h) lists them; the
// code below it names none but the channels' controls it is handed.
enum class Control : int;

// The controls of one stimulus channel, as the window hands them down.
struct ChannelControlIds {
  Control frequencyEdit;  // the frequency in Hz
  Control intensityEdit;  // the intensity in dB
  Control intensityBar;   // the intensity's scroll bar (position p: level 100 - p)
  Control latch;          // the check box that keeps the output on
  Control idleIndicator;  // the loudspeaker picture shown while the output is off
  Control litIndicator;   // the one shown while it sounds
};

class WindowControls {
 public:
  virtual ~WindowControls() = default;

  // The controls of channel 1, or of channel 2 for any other number.
  virtual const ChannelControlIds& ChannelControls(int channel) const = 0;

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
