// The window's components, one id each, and which of them serve each
// stimulus channel.
#pragma once

#include "core/WindowControls.h"

// The window's components, each as X(name) in declaration order: every
// Control value and every name in the window's layout are made from this one
// list (a new component goes at its end).
#define KV_WINDOW_CONTROLS(X)                                                                      \
  X(panel1) X(Edit1) X(Label1) X(Label2) X(Edit2) X(Label3) X(Edit3) X(Edit4) X(Button1) X(Button2) \
  X(Label4) X(CheckBox1) X(CheckBox2) X(SpeedButton1) X(SpeedButton2) X(MainMenu1) X(System1)      \
  X(Exit1) X(Button3) X(Microphone1) X(ScrollBar1) X(ScrollBar2) X(Button5) X(Button6)             \
  X(OpenDialog1) X(SaveDialog1) X(Results1) X(ShowTable1) X(Panel3) X(Button7)                     \
  X(ShowLastSpectra1) X(ListBox1) X(Display1) X(DistortionCalculation1) X(Harmonic1) X(All1) X(N6) \
  X(N7) X(SpeedButton3) X(SpeedButton4) X(StimulusSamplingRate1) X(Timer1) X(RecordCont)           \
  X(StartBar) X(BinBar) X(Button8) X(Button9) X(Label13) X(Label14) X(Button10) X(Button11)        \
  X(Button12) X(Panel2) X(RadioButton1) X(RadioButton2)                                            \
  X(RunSweep1)       /* "Run Multifrequency &Sweep" in "&Results" */                               \
  X(Button13)        /* "Save &Table..." on the result panel */                                    \
  X(RunPlan1)        /* "Run Test &Plan..." in "&Results" */                                       \
  X(RunPlanAgain1)   /* "Run Plan &Again" in "&Results": the same plan on the next unit */         \
  X(PlanStatistics1) /* "Plan S&tatistics..." in "&Results" */                                     \
  X(UnitDialog1)     /* the dialog asking for the unit's serial number */                          \
  X(LogDialog1)      /* the open dialog of a results log */                                        \
  X(StepLabel1)      /* which step of a plan is running, shown while it runs */                   \
  X(VerdictLabel1)   /* the result panel's verdict banner after a plan run */                      \
  X(UnitReport1)     /* "Unit &Report..." in "&Results": the last run's report in the browser */ \
  X(LotReport1)      /* "&Lot Report..." in "&Results": the last summarised log's lot report */

// The window's components, the window itself (its client area) last.
enum class Control : int {
#define KV_DECLARE_CONTROL(name) name,
  KV_WINDOW_CONTROLS(KV_DECLARE_CONTROL)
#undef KV_DECLARE_CONTROL
  Form,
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
