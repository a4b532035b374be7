// The main window without a toolkit: the state of every component, the
// handlers of the event table, the synchronous change rule, and the canvas of
// the client area. A front end builds native controls from the layout table,
// reports what the operator did through the Operator... and window-event
// entry points, and shows what the window asks it to show (FrontEnd).
//
// The change rule, for every front end alike: a write by the program that
// really changes an edit's text, a check box's state or a scroll bar's
// clamped position runs that control's handler before the write returns; an
// unchanged write runs nothing. What the operator changes runs the handler
// once; a report of a value the window already holds runs nothing.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/Controls.h"
#include "app/FrontEnd.h"
#include "app/WindowLayout.h"
#include "views/Canvas.h"

class TAudioANC;
struct PlanOutcome;
class UnitReportCapture;
struct RunTrace;
struct LogSummary;
struct TestPlan;

// Saves a table's CSV text to `path` in one step (WriteFileAtomically: an
// existing file keeps its permissions, a link is written through); when that
// fails, shows the message "Error Writing File..." with the path and the
// reason. Returns whether the file was written.
bool SaveTableCsv(const std::string& path, std::string_view csv);

// One row of the event table: the component's event and its handler.
struct EventRow {
  Control control;  // Control::Form for the window's own events
  WindowEvent event;
  const char* name;
  void (TAudioANC::*handler)();             // null for the two mouse events
  void (TAudioANC::*pointHandler)(int, int);  // FormMouseDown, FormMouseUp
};

class TAudioANC final : public WindowControls {
 public:
  // The state of one component as the program sees it.
  struct Component {
    std::string text;  // edit text, caption of a menu item
    bool checked = false;
    int position = 0;
    bool visible = true;
    int left = 0, top = 0, width = 0, height = 0;
    // A label's colours, 0xRRGGBB, once the window sets them (the banner).
    uint32_t textColour = 0, background = 0;
  };

  // Stores itself as the state's window. `glyphs` must outlive the window.
  TAudioANC(FrontEnd& frontEnd, const GlyphAtlas& glyphs, Rgb windowColour);
  ~TAudioANC() override;
  TAudioANC(const TAudioANC&) = delete;
  TAudioANC& operator=(const TAudioANC&) = delete;

  static std::span<const EventRow> EventTable();
  // Whether a control's press and release run handlers (it has MouseDown or
  // MouseUp rows): such a control answers a press and a release of every
  // mouse button, and neither a click nor the keyboard.
  static bool HandlesPressAndRelease(Control control);

  Canvas& canvas() { return canvas_; }
  const Component& Of(Control control) const { return components_[Index(control)]; }
  const std::vector<std::string>& ListLines() const { return listLines_; }

  // ---- What happened, as the front end reports it.
  // The window was created (runs FormCreate) and first shown (FormShow).
  void Created();
  void Shown();
  // The system asks for the picture (first show, uncovered, mapped again): the
  // client area is erased and FormPaint runs; the front end then copies the
  // canvas.
  void Exposed();
  // The window is closing (close box, "&Exit", the system); runs FormClose
  // once and returns true. While a plan runs, the run is asked to stop
  // first and false is returned: the window closes when the run has ended.
  bool Closing();
  void OperatorChangedText(Control edit, std::string_view text);
  void OperatorChecked(Control box, bool checked);
  void OperatorScrolled(Control bar, int position);
  // A push button's click or a menu item's command.
  void OperatorClicked(Control control);
  // A press and a release of any mouse button on a control ("Output").
  void OperatorMouseDown(Control control);
  void OperatorMouseUp(Control control);
  // A press and a release on the client area where no control lies.
  void ClientMouseDown(int x, int y);
  void ClientMouseUp(int x, int y);
  void TimerTick();

  // The stop the keyboard focus moves to from `from` with Tab (forward) or
  // Shift+Tab: the next control of the layout's tab order that is shown, in
  // panels that are shown, wrapping round; Control::Form when there is none.
  // From a control that is not a stop, the first (or last) one.
  Control NextTabStop(Control from, bool forward) const;
  // Whether the operator can reach a control: it and every panel it lies in
  // are shown.
  bool Reachable(Control control) const;

  // ---- Event handlers.
  void FormCreate();
  void FormShow();
  void FormPaint();
  void FormClose();
  void CheckBox1Click();
  void CheckBox2Click();
  void Edit2Change();
  void Edit4Change();
  void Edit1Change();
  void Edit3Change();
  void Button1MouseDown();
  void Button1MouseUp();
  void Button2MouseDown();
  void Button2MouseUp();
  void ScrollBar1Change();
  void ScrollBar2Change();
  void Button5Click();
  void Button6Click();
  void Button7Click();
  void Button12Click();
  void Button3Click();
  void Timer1Timer();
  void Exit1Click();
  void Harmonic1Click();
  void All1Click();
  void Button8Click();
  void Button9Click();
  void Button10Click();
  void Button11Click();
  void StartBarChange();
  void BinBarChange();
  void FormMouseDown(int x, int y);
  void FormMouseUp(int x, int y);
  void ShowTable1Click();
  void ShowLastSpectra1Click();
  void RunSweep1Click();
  void Button13Click();
  void RunPlan1Click();
  void RunPlanAgain1Click();
  void PlanStatistics1Click();
  void UnitReport1Click();
  void LotReport1Click();
  void KeepUnitReport(const PlanOutcome& outcome, const UnitReportCapture& capture,
                      const std::string& time, const RunTrace& trace);

  // While a test plan runs on the window (the plan runner sets it): a
  // recording without data opens no message box (the plan reports it), and
  // `stopRequested` is asked after each of a sweep's recordings; true ends
  // the sweep there.
  bool PlanRunning() const { return planRunning_; }
  void SetPlanRunning(bool running, std::function<bool()> stopRequested = {});
  bool PlanStopRequested();

  // Shows what the handlers drew into the canvas, before returning.
  void FlushCanvas();
  // Moves a component (the result panel, its list).
  void SetPlace(Control control, int left, int top);
  void SetSize(Control control, int width, int height);
  void SetColours(Control control, uint32_t text, uint32_t background);

  // ---- WindowControls
  const ChannelControlIds& ChannelControls(int channel) const override;
  std::string Text(Control control) const override;
  void SetText(Control control, std::string_view text) override;
  bool Checked(Control control) const override;
  void SetChecked(Control control, bool checked) override;
  int Position(Control control) const override;
  void SetPosition(Control control, int position) override;
  bool Visible(Control control) const override;
  void SetVisible(Control control, bool visible) override;
  void StopTimer() override;
  void RepaintNow() override;

 private:
  static size_t Index(Control control) { return static_cast<size_t>(control); }
  Component& At(Control control) { return components_[Index(control)]; }
  // Runs the handler the event table names for the event, if any.
  void Raise(Control control, WindowEvent event);
  // Stores the check state of a box or radio button; returns whether it
  // changed.
  bool StoreChecked(Control box, bool checked);
  // A radio button that became checked unchecks the others of its group, in
  // the window and on the front end.
  void UntickOtherRadios(Control radio);
  // Lists a table in the result panel and shows it. `verdict` is a plan
  // run's outcome, shown in the banner above the list; without one (every
  // other table) the banner is hidden and the list has its place of the
  // layout.
  void ShowTable(std::vector<std::string> lines, std::string csv, const PlanOutcome* verdict = nullptr);
  void ShowVerdictBanner(const PlanOutcome* verdict);
  // Before a control is hidden: when it, or a control inside it, holds the
  // keyboard focus, the focus moves on to the next reachable stop. A hidden
  // control keeping the focus would take the keys typed next (and the
  // Windows dialog manager searches for ever from it).
  void MoveFocusOffHidden(Control hidden);
  // Runs the plan last chosen on the next unit: asks for its serial number,
  // opens the plan's results log, runs (the step shown, Esc stops), appends
  // the run to the log and lists the result.
  void RunPlanOnNextUnit();
  // The unit's serial number from the dialog, asked again while it breaks
  // the rules of a unit's text; false when the operator cancels.
  bool AskUnit(std::string& unit);

  FrontEnd& frontEnd_;
  Canvas canvas_;
  std::array<Component, kComponentCount> components_;
  std::vector<std::string> listLines_;
  // CSV text of the table the list shows, taken when it was listed.
  std::string listedTableCsv_;
  bool shown_ = false;
  bool closed_ = false;
  bool planRunning_ = false;
  std::function<bool()> planStopRequested_;
  // The plan "Run Plan Again" runs, as it was read, and its file.
  std::unique_ptr<TestPlan> plan_;
  std::string planPath_;
  // The last plan run's unit report: its page, and the file it was written
  // to (the plan's folder of reports, or the temporary folder once opened).
  std::string unitReportPage_, unitReportName_, unitReportPath_;
  // The last log "Plan Statistics..." summarised, with its figures, for its
  // lot report; the file the report was written to beside the log.
  std::unique_ptr<LogSummary> lotSummary_;
  std::string lotLogPath_, lotReportPath_;
  // Esc was pressed or the window asked to close during the run.
  bool stopRun_ = false;
  bool closeAfterRun_ = false;
};
