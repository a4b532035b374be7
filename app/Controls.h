// The window's components, one id each, and which of them serve each
// stimulus channel.
#pragma once

#include "core/WindowControls.h"

// The window's components, the window itself last (a new component goes
// before Form).
enum class Control : int {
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
  RunPlanAgain1,    // "Run Plan &Again" in "&Results": the same plan on the next unit
  PlanStatistics1,  // "Plan S&tatistics..." in "&Results"
  UnitDialog1,      // the dialog asking for the unit's serial number
  LogDialog1,       // the open dialog of a results log
  StepLabel1,       // which step of a plan is running, shown while it runs
  Form,       // the window itself (its client area)
};

// Every component comes before Form, so Form's value is their count.
constexpr int kComponentCount = static_cast<int>(Control::Form);

// Channel 1's controls, then channel 2's.
constexpr ChannelControlIds kChannelControls[2] = {
    {Control::Edit1, Control::Edit2, Control::ScrollBar1, Control::CheckBox1,
     Control::SpeedButton1, Control::SpeedButton3},
    {Control::Edit3, Control::Edit4, Control::ScrollBar2, Control::CheckBox2,
     Control::SpeedButton2, Control::SpeedButton4},
};
