#include "app/KesvoTest1.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/PlanRunner.h"
#include "app/UnitReports.h"
#include "app/WindowPlots.h"
#include "app/WindowSequences.h"
#include "core/DeviceConnection.h"
#include "core/FileStore.h"
#include "core/MeasurementState.h"
#include "core/Numbers.h"
#include "core/Platform.h"
#include "app/SettingsCaptions.h"
#include "device/DeviceLibrary.h"
#include "dsp/Recording.h"
#include "dsp/Spectrum.h"
#include "dsp/ToneMeasurement.h"
#include "plan/PlanPanel.h"
#include "plan/PlanResults.h"
#include "plan/PlanStatistics.h"
#include "plan/ResultsDatabase.h"
#include "plan/ResultsLog.h"
#include "plan/TestPlan.h"
#include "report/LotReport.h"
#include "report/PlanLotReport.h"
#include "report/ReportFiles.h"
#include "stimulus/ChannelControls.h"
#include "stimulus/Sweep.h"
#include "views/CsvExport.h"
#include "views/ResultTables.h"

namespace {

using C = Control;
using E = WindowEvent;
using A = TAudioANC;

// Every event that runs a handler, with the control it belongs to
// (Control::Form for the window's own) and the handler, named after the
// two: Button3's Click runs Button3Click.
#define KV_EVENT(control, event) {C::control, E::event, #control #event, &A::control##event, nullptr}
#define KV_POINT_EVENT(control, event) {C::control, E::event, #control #event, nullptr, &A::control##event}
constexpr EventRow kEvents[] = {
    KV_EVENT(CheckBox1, Click),
    KV_EVENT(CheckBox2, Click),
    KV_EVENT(Edit2, Change),
    KV_EVENT(Edit4, Change),
    KV_EVENT(Edit1, Change),
    KV_EVENT(Edit3, Change),
    KV_EVENT(Button1, MouseDown),
    KV_EVENT(Button1, MouseUp),
    KV_EVENT(Button2, MouseDown),
    KV_EVENT(Button2, MouseUp),
    KV_EVENT(Exit1, Click),
    KV_EVENT(Button3, Click),
    KV_EVENT(Form, Close),
    KV_EVENT(Form, Paint),
    KV_EVENT(ScrollBar1, Change),
    KV_EVENT(ScrollBar2, Change),
    KV_EVENT(Button5, Click),
    KV_EVENT(Button6, Click),
    KV_EVENT(ShowTable1, Click),
    KV_EVENT(Button7, Click),
    KV_EVENT(ShowLastSpectra1, Click),
    KV_EVENT(Harmonic1, Click),
    KV_EVENT(All1, Click),
    KV_EVENT(Form, Show),
    KV_EVENT(Timer1, Timer),
    KV_EVENT(Button8, Click),
    KV_EVENT(Button9, Click),
    KV_EVENT(StartBar, Change),
    KV_EVENT(BinBar, Change),
    KV_POINT_EVENT(Form, MouseDown),
    KV_POINT_EVENT(Form, MouseUp),
    KV_EVENT(Button11, Click),
    KV_EVENT(Button10, Click),
    KV_EVENT(Form, Create),
    KV_EVENT(Button12, Click),
    KV_EVENT(RunSweep1, Click),
    KV_EVENT(Button13, Click),
    KV_EVENT(RunPlan1, Click),
    KV_EVENT(RunPlanAgain1, Click),
    KV_EVENT(PlanStatistics1, Click),
    KV_EVENT(UnitReport1, Click),
    KV_EVENT(LotReport1, Click),
};
#undef KV_EVENT
#undef KV_POINT_EVENT

const EventRow* FindEvent(Control control, WindowEvent event) {
  for (const EventRow& row : kEvents) {
    if (row.control == control && row.event == event) return &row;
  }
  return nullptr;
}

bool IsRadio(Control control) { return LayoutOf(control).kind == ComponentKind::RadioButton; }
bool IsScrollBar(Control control) {
  const ComponentKind kind = LayoutOf(control).kind;
  return kind == ComponentKind::VerticalScrollBar || kind == ComponentKind::HorizontalScrollBar;
}
// A scroll bar's range is 0 to this; other controls hold no position.
int Maximum(Control control) { return IsScrollBar(control) ? LayoutOf(control).maximum : 0; }
bool HoldsText(Control control) {
  switch (LayoutOf(control).kind) {
    case ComponentKind::Edit:
    case ComponentKind::Label:
    case ComponentKind::Menu:
    case ComponentKind::MenuItem:
      return true;
    default:
      return false;
  }
}

// The window's part of a sweep: each recording takes the path of "Record"
// and is shown at once; the table is listed at the end.
class WindowSweepHost final : public SweepHost {
 public:
  explicit WindowSweepHost(TAudioANC& window) : window_(window) {}
  bool RecordAndShow() override {
    if (!RecordAndDraw(window_.canvas(), !window_.PlanRunning())) return false;
    window_.FlushCanvas();
    return !window_.PlanStopRequested();
  }
  // The floor level where the recording holds no measurable tone (a block
  // of fewer than three samples).
  Real ToneLevel(Real frequency) override {
    const ToneMeasurement tone = MeasureToneLevel(frequency);
    return tone.measured ? tone.level : kFloorLevelDb;
  }
  void ShowSweepTable() override { window_.ShowLastSpectra1Click(); }

 private:
  TAudioANC& window_;
};

}  // namespace

std::span<const EventRow> TAudioANC::EventTable() { return kEvents; }

bool SaveTableCsv(const std::string& path, std::string_view csv) {
  std::string reason;
  if (WriteFileAtomically(path, csv, reason)) return true;
  CurrentPlatform().ShowMessage("Error Writing File...\n" + path + "\n" + reason);
  return false;
}

bool TAudioANC::HandlesPressAndRelease(Control control) {
  return control != C::Form && (FindEvent(control, E::MouseDown) || FindEvent(control, E::MouseUp));
}

TAudioANC::TAudioANC(FrontEnd& frontEnd, const GlyphAtlas& glyphs, Rgb windowColour)
    : frontEnd_(frontEnd), canvas_(kClientWidth, kClientHeight, windowColour, glyphs) {
  for (const ComponentLayout& layout : WindowLayout()) {
    Component& c = At(layout.id);
    c.text = layout.caption;
    c.checked = layout.checked;
    c.visible = layout.visible;
    c.left = layout.left;
    c.top = layout.top;
    c.width = layout.width;
    c.height = layout.height;
    c.textColour = layout.textColour;
  }
  // The reference is stored before anything else, so that the creation and
  // show events already reach the window through it.
  State.AudioANC = this;
}

TAudioANC::~TAudioANC() {
  if (State.AudioANC == this) State.AudioANC = nullptr;
}

void TAudioANC::Raise(Control control, WindowEvent event) {
  if (const EventRow* row = FindEvent(control, event); row && row->handler) (this->*row->handler)();
}

// ------------------------------------------------------- what happened

void TAudioANC::Created() { Raise(C::Form, E::Create); }

void TAudioANC::Shown() {
  if (shown_) return;
  shown_ = true;
  Raise(C::Form, E::Show);
}

void TAudioANC::Exposed() {
  canvas_.SetBrushColor(canvas_.WindowColor());
  canvas_.FillRect(0, 0, kClientWidth, kClientHeight);
  Raise(C::Form, E::Paint);
}

bool TAudioANC::Closing() {
  if (planRunning_) {
    stopRun_ = true;
    closeAfterRun_ = true;
    return false;
  }
  if (closed_) return true;
  closed_ = true;
  Raise(C::Form, E::Close);
  return true;
}

void TAudioANC::OperatorChangedText(Control edit, std::string_view text) {
  Component& c = At(edit);
  if (c.text == text) return;
  c.text.assign(text);
  Raise(edit, E::Change);
}

void TAudioANC::OperatorChecked(Control box, bool checked) {
  // A radio button that loses its tick to another runs nothing and needs no
  // report: the one that gains it unticks the others.
  if (IsRadio(box) && !checked) return;
  if (!StoreChecked(box, checked)) return;
  if (IsRadio(box)) UntickOtherRadios(box);
  Raise(box, E::Click);
}

void TAudioANC::OperatorScrolled(Control bar, int position) {
  Component& c = At(bar);
  position = std::clamp(position, 0, Maximum(bar));
  if (c.position == position) return;
  c.position = position;
  Raise(bar, E::Change);
}

void TAudioANC::OperatorClicked(Control control) { Raise(control, E::Click); }
void TAudioANC::OperatorMouseDown(Control control) { Raise(control, E::MouseDown); }
void TAudioANC::OperatorMouseUp(Control control) { Raise(control, E::MouseUp); }
void TAudioANC::ClientMouseDown(int x, int y) { FormMouseDown(x, y); }
void TAudioANC::ClientMouseUp(int x, int y) { FormMouseUp(x, y); }
void TAudioANC::TimerTick() {
  if (!planRunning_) Raise(C::Timer1, E::Timer);
}

// ------------------------------------------------------- window events

void TAudioANC::FormCreate() {
  State.DeviceLibHandle = nullptr;
  State.DeviceLibHandle = LoadDeviceLibraryHandle();
  if (!State.DeviceLibHandle) {
    CurrentPlatform().ShowMessage("Error Loading VTQInterface DLL Library");
  }
}

void TAudioANC::FormShow() { RunShowSequence(); }

void TAudioANC::FormPaint() {
  // Both bands are erased with the window colour; the plots draw into them
  // from the stored state, without device traffic.
  RepaintPlots(canvas_);
}

void TAudioANC::FormClose() { RunCloseSequence(); }

void TAudioANC::RepaintNow() {
  Exposed();
  FlushCanvas();
}

void TAudioANC::FlushCanvas() { frontEnd_.ShowCanvas(); }

// ------------------------------------------------------ control events

void TAudioANC::CheckBox1Click() { CheckBoxClick(Channel(1)); }
void TAudioANC::CheckBox2Click() { CheckBoxClick(Channel(2)); }
void TAudioANC::Edit2Change() { IntensityEditChange(Channel(1)); }
void TAudioANC::Edit4Change() { IntensityEditChange(Channel(2)); }
void TAudioANC::Edit1Change() { FrequencyEditChange(Channel(1)); }
void TAudioANC::Edit3Change() { FrequencyEditChange(Channel(2)); }
void TAudioANC::Button1MouseDown() { OutputButtonDown(Channel(1)); }
void TAudioANC::Button1MouseUp() { OutputButtonUp(Channel(1)); }
void TAudioANC::Button2MouseDown() { OutputButtonDown(Channel(2)); }
void TAudioANC::Button2MouseUp() { OutputButtonUp(Channel(2)); }
void TAudioANC::ScrollBar1Change() { IntensityBarChange(Channel(1)); }
void TAudioANC::ScrollBar2Change() { IntensityBarChange(Channel(2)); }
void TAudioANC::Button5Click() { PresetButtonClick(Channel(1)); }
void TAudioANC::Button6Click() { PresetButtonClick(Channel(2)); }

void TAudioANC::Button7Click() {
  SetVisible(C::Panel3, false);
  RepaintNow();
}

void TAudioANC::Button12Click() { ShowDeviceVersion(); }

void TAudioANC::Button3Click() {
  if (RecordAndDraw(canvas_, !planRunning_)) FlushCanvas();
}

void TAudioANC::SetPlanRunning(bool running, std::function<bool()> stopRequested) {
  planRunning_ = running;
  planStopRequested_ = running ? std::move(stopRequested) : nullptr;
}

bool TAudioANC::PlanStopRequested() { return planStopRequested_ && planStopRequested_(); }

// "Record Continuously" clicks "Record" from the program, unless a recording
// or its message box is still open.
void TAudioANC::Timer1Timer() {
  if (TimerStartsRecording(Checked(C::RecordCont))) Raise(C::Button3, E::Click);
}

void TAudioANC::Exit1Click() { frontEnd_.CloseWindow(); }

void TAudioANC::Harmonic1Click() {
  State.DistortionMode = 0;
  UpdateSettingsCaptions();
}

void TAudioANC::All1Click() {
  State.DistortionMode = 1;
  UpdateSettingsCaptions();
}

void TAudioANC::Button8Click() { SpectrumZoomIn(); }
void TAudioANC::Button9Click() { SpectrumZoomOut(); }
void TAudioANC::Button10Click() { TimeZoomIn(); }
void TAudioANC::Button11Click() { TimeZoomOut(); }
void TAudioANC::StartBarChange() { RepaintNow(); }
void TAudioANC::BinBarChange() { RepaintNow(); }
void TAudioANC::FormMouseDown(int x, int y) { SpectrumMouseDown(x, y); }
void TAudioANC::FormMouseUp(int x, int y) { SpectrumMouseUp(x, y); }

// A table command: the panel moves to Left 20 (Top kept), the list is
// refilled, then the panel is shown.
void TAudioANC::ShowTable(std::vector<std::string> lines, std::string csv, const PlanOutcome* verdict) {
  SetPlace(C::Panel3, 20, Of(C::Panel3).top);
  ShowVerdictBanner(verdict);
  listLines_ = std::move(lines);
  frontEnd_.ShowList(C::ListBox1, listLines_);
  listedTableCsv_ = std::move(csv);
  SetVisible(C::Panel3, true);
}

namespace {

// The banner's colours for each verdict, 0xRRGGBB: white on green or red,
// black on amber.
struct BannerColours {
  uint32_t text, background;
};
BannerColours VerdictColours(PlanVerdict verdict) {
  switch (verdict) {
    case PlanVerdict::Pass:
      return {0xFFFFFF, 0x008000};
    case PlanVerdict::Fail:
      return {0xFFFFFF, 0xC00000};
    case PlanVerdict::Aborted:
      return {0x000000, 0xFFBF00};
  }
  return {0xFFFFFF, 0xC00000};
}

// Between the banner and the list under it.
constexpr int kBannerGap = 8;

}  // namespace

// After a plan run the verdict and the unit stand in the banner, on the
// verdict's colour, and the list starts below it (its bottom kept); any
// other table hides the banner and gives the list its place back.
void TAudioANC::ShowVerdictBanner(const PlanOutcome* verdict) {
  const ComponentLayout& list = LayoutOf(C::ListBox1);
  if (!verdict) {
    SetVisible(C::VerdictLabel1, false);
    SetPlace(C::ListBox1, list.left, list.top);
    SetSize(C::ListBox1, list.width, list.height);
    return;
  }
  const ComponentLayout& banner = LayoutOf(C::VerdictLabel1);
  const BannerColours colours = VerdictColours(verdict->verdict);
  SetText(C::VerdictLabel1, std::string(VerdictText(verdict->verdict)) + "  " + verdict->unit);
  SetColours(C::VerdictLabel1, colours.text, colours.background);
  const int top = banner.top + banner.height + kBannerGap;
  SetPlace(C::ListBox1, list.left, top);
  SetSize(C::ListBox1, list.width, list.top + list.height - top);
  SetVisible(C::VerdictLabel1, true);
}

void TAudioANC::ShowTable1Click() { ShowTable(FftTableLines(State), FftTableCsv(State)); }

void TAudioANC::ShowLastSpectra1Click() {
  ShowTable(SweepTableLines(State), SweepTableCsv(State));
}

void TAudioANC::RunSweep1Click() {
  WindowSweepHost host(*this);
  RunMultifrequencySweep(host);
}

// "Save &Table...": the listed table, as it was listed, to the chosen file.
void TAudioANC::Button13Click() {
  if (listedTableCsv_.empty()) return;
  const std::string path = frontEnd_.AskSavePath();
  if (!path.empty()) SaveTableCsv(path, listedTableCsv_);
}

// "Run Test &Plan...": the chosen plan is read, then run on the next unit. A
// plan with an error runs nothing: one message names the line.
void TAudioANC::RunPlan1Click() {
  const std::string path = frontEnd_.AskPlanPath();
  if (path.empty()) return;
  auto plan = std::make_unique<TestPlan>();
  PlanError error;
  if (!LoadTestPlan(path, *plan, error)) {
    CurrentPlatform().ShowMessage(PlanErrorText(path, error));
    return;
  }
  plan_ = std::move(plan);
  planPath_ = path;
  RunPlanOnNextUnit();
}

// "Run Plan &Again": the plan read last, on the next unit; before any plan
// was read, the same as "Run Test &Plan...".
void TAudioANC::RunPlanAgain1Click() {
  if (!plan_) {
    RunPlan1Click();
    return;
  }
  RunPlanOnNextUnit();
}

bool TAudioANC::AskUnit(std::string& unit) {
  const std::string prompt = "Serial number of the unit to test with \"" + plan_->name + "\":";
  for (;;) {
    unit.clear();
    if (!frontEnd_.AskUnitSerial(prompt, unit)) return false;
    std::string reason;
    if (CheckUnitText(unit, reason) && CheckPlanSerial(*plan_, unit, reason)) return true;
    CurrentPlatform().ShowMessage("Serial number refused: " + reason);
  }
}

void TAudioANC::RunPlanOnNextUnit() {
  std::string unit;
  if (!AskUnit(unit)) return;
  // The calibration file the module was handed, and the log, are checked
  // before anything reaches the module: a run that would be uncalibrated or
  // cannot be logged does not start.
  std::string reason;
  RunTrace trace;
  if (!PrepareRunTrace(*plan_, std::string(), ModuleCalibrationPath(State.WorkDir), false, trace,
                       reason)) {
    CurrentPlatform().ShowMessage(reason);
    return;
  }
  // The results database: KESVO_DATABASE over the plan's "database:".
  const std::string database =
      ChosenDatabase(std::string(), std::getenv("KESVO_DATABASE"), plan_->database);
  if (!database.empty() && !CheckDatabaseText(database, reason)) {
    CurrentPlatform().ShowMessage(reason);
    return;
  }
  ResultsLog log;
  const std::string logPath = PlanLogPath(planPath_, *plan_);
  if (!log.Open(logPath, reason)) {
    CurrentPlatform().ShowMessage("Error Writing File...\n" + logPath + "\n" + reason);
    return;
  }
  const std::string time = PlanReportTime();
  stopRun_ = false;
  // The plots show while the plan runs.
  if (Visible(C::Panel3)) {
    SetVisible(C::Panel3, false);
    RepaintNow();
  }
  UnitReportCapture capture(plan_->steps.size());
  PlanRunHooks hooks;
  hooks.stepMeasured = [&capture](int stepIndex, const StepFigures& figures) {
    capture.StepMeasured(stepIndex, figures);
  };
  hooks.stepStarting = [this](int stepIndex, int stepCount, const PlanStep& step) {
    SetText(C::StepLabel1, "Step " + DecimalText(stepIndex + 1) + " of " + DecimalText(stepCount) + ": " +
                               step.name + "   (Esc stops)");
    SetVisible(C::StepLabel1, true);
    if (frontEnd_.HandlePendingInput()) stopRun_ = true;
  };
  hooks.stopRequested = [this] {
    if (frontEnd_.HandlePendingInput()) stopRun_ = true;
    return stopRun_;
  };
  // Cancel in a prompt's box stops the run as Esc does.
  hooks.confirm = [this](const std::string& text) { return frontEnd_.AskConfirm(text); };
  const PlanOutcome outcome = RunTestPlan(*plan_, *this, unit, hooks);
  SetVisible(C::StepLabel1, false);
  SetText(C::StepLabel1, "");
  trace.module = outcome.module;
  const LogRows rows{PlanReportRows(outcome, time, unit, &trace), PlanReportRows(outcome, time, unit)};
  std::string note;
  if (!log.Append(rows, reason)) {
    note = "not written: " + reason;
    CurrentPlatform().ShowMessage("Error Writing File...\n" + log.Path() + "\n" + reason);
  } else {
    if (log.NineColumns()) note = OldFormLogNote(std::string());
    // The database's copy after the log's; a miss is one line under the log.
    if (!database.empty()) {
      const std::string warning = SendRunToDatabase(database, logPath, log.LastRunOffset(), rows.traced);
      if (!warning.empty()) note += (note.empty() ? "" : "; ") + warning;
    }
  }
  KeepUnitReport(outcome, capture, time, trace);
  std::string csv = kPlanReportHeader;
  csv += '\n';
  csv += rows.traced;
  const int columns = frontEnd_.ListColumns(C::ListBox1);
  ShowTable(PlanPanelLines(outcome, log.Path(), note, static_cast<size_t>(std::max(columns, 0))),
            std::move(csv), &outcome);
  if (closeAfterRun_) {
    closeAfterRun_ = false;
    frontEnd_.CloseWindow();
  }
}

// The run's unit report, kept for "Unit &Report..." and written into the
// plan's folder of reports when it keeps one (a message says when it
// cannot be written; the run is logged already).
void TAudioANC::KeepUnitReport(const PlanOutcome& outcome, const UnitReportCapture& capture,
                               const std::string& time, const RunTrace& trace) {
  unitReportPage_ = UnitReportPage(*plan_, outcome, capture, time, trace);
  unitReportName_ = ReportFileName(outcome.unit, time, VerdictText(outcome.verdict));
  unitReportPath_.clear();
  if (!PlanKeepsUnitReport(*plan_, outcome.verdict)) return;
  const std::string folder = PlanUnitReportFolder(planPath_, *plan_);
  std::string reason;
  if (!WriteNewReport(folder, unitReportName_, unitReportPage_, unitReportPath_, reason)) {
    unitReportPath_.clear();
    CurrentPlatform().ShowMessage("Error Writing File...\n" + folder + "\n" + reason);
  }
}

// "Unit &Report...": the last run's report in the system's browser, from the
// plan's folder of reports, or written into the temporary folder first.
void TAudioANC::UnitReport1Click() {
  if (unitReportPage_.empty()) {
    CurrentPlatform().ShowMessage("No unit report yet: run a test plan first.");
    return;
  }
  std::string reason;
  if (unitReportPath_.empty()) {
    std::error_code error;
    // As UTF-8, like every path inside the program (string() would give the
    // ANSI code page on Windows).
    const std::u8string temporary = std::filesystem::temp_directory_path(error).u8string();
    const std::string folder(temporary.begin(), temporary.end());
    if (error || !WriteNewReport(folder, unitReportName_, unitReportPage_, unitReportPath_, reason)) {
      unitReportPath_.clear();
      CurrentPlatform().ShowMessage("Error Writing File...\n" + unitReportName_ + "\n" +
                                    (error ? error.message() : reason));
      return;
    }
  }
  if (!CurrentPlatform().OpenDocument(unitReportPath_, reason)) {
    CurrentPlatform().ShowMessage("Cannot open the unit report...\n" + unitReportPath_ + "\n" + reason);
  }
}

// "Plan S&tatistics...": the chosen results log summarised in the result
// panel; "Save &Table..." saves the summary as CSV. The summary is kept with
// its figures for "&Lot Report...".
void TAudioANC::PlanStatistics1Click() {
  const std::string path = frontEnd_.AskLogPath();
  if (path.empty()) return;
  auto summary = std::make_unique<LogSummary>();
  SummaryFilter filter;
  filter.keepFigures = true;
  std::string reason;
  if (!SummariseResultsLogs({path}, filter, *summary, reason)) {
    CurrentPlatform().ShowMessage("Error Reading File...\n" + path + "\n" + reason);
    return;
  }
  const size_t columns = static_cast<size_t>(std::max(frontEnd_.ListColumns(C::ListBox1), 0));
  ShowTable(SummaryTextLines(*summary, columns), SummaryCsv(*summary));
  lotSummary_ = std::move(summary);
  lotLogPath_ = path;
  lotReportPath_.clear();
}

// "&Lot Report...": the lot report of the log last summarised, as
// "KesvoPlan --summary LOG --html FILE" writes it, written beside the log
// under a name no other file has, then opened from there in the system's
// browser.
void TAudioANC::LotReport1Click() {
  if (!lotSummary_) {
    CurrentPlatform().ShowMessage("No lot report yet: summarise a results log with Plan Statistics first.");
    return;
  }
  std::string reason;
  if (lotReportPath_.empty()) {
    std::string folder, name;
    LotReportPlace(lotLogPath_, folder, name);
    if (!WriteNewReport(folder, name, LotReportHtml(LotReportOfSummary(*lotSummary_)), lotReportPath_,
                        reason)) {
      lotReportPath_.clear();
      CurrentPlatform().ShowMessage("Error Writing File...\n" + folder + name + "\n" + reason);
      return;
    }
  }
  if (!CurrentPlatform().OpenDocument(lotReportPath_, reason)) {
    CurrentPlatform().ShowMessage("Cannot open the lot report...\n" + lotReportPath_ + "\n" + reason);
  }
}

// ----------------------------------------------------- WindowControls

bool TAudioANC::StoreChecked(Control box, bool checked) {
  Component& c = At(box);
  if (c.checked == checked) return false;
  c.checked = checked;
  return true;
}

void TAudioANC::UntickOtherRadios(Control radio) {
  const Control group = LayoutOf(radio).parent;
  for (const ComponentLayout& other : WindowLayout()) {
    if (other.id != radio && other.parent == group && other.kind == ComponentKind::RadioButton &&
        At(other.id).checked) {
      At(other.id).checked = false;
      frontEnd_.ShowChecked(other.id, false);
    }
  }
}

const ChannelControlIds& TAudioANC::ChannelControls(int channel) const {
  return kChannelControls[channel == 1 ? 0 : 1];
}

std::string TAudioANC::Text(Control control) const {
  return HoldsText(control) ? Of(control).text : std::string();
}

void TAudioANC::SetText(Control control, std::string_view text) {
  if (!HoldsText(control)) return;
  Component& c = At(control);
  if (c.text == text) return;
  c.text.assign(text);
  frontEnd_.ShowText(control, c.text);
  // The edit that holds the focus shows the written text wholly selected,
  // as when the focus arrives by Tab: the next key replaces it, wherever
  // the toolkit would have left the caret.
  if (LayoutOf(control).kind == ComponentKind::Edit && frontEnd_.FocusedControl() == control) {
    frontEnd_.ShowFocus(control);
  }
  Raise(control, E::Change);
}

bool TAudioANC::Checked(Control control) const { return Of(control).checked; }

void TAudioANC::SetChecked(Control control, bool checked) {
  const ComponentKind kind = LayoutOf(control).kind;
  if (kind != ComponentKind::CheckBox && kind != ComponentKind::RadioButton) return;
  if (!StoreChecked(control, checked)) return;
  frontEnd_.ShowChecked(control, checked);
  if (IsRadio(control) && checked) UntickOtherRadios(control);
  Raise(control, E::Click);
}

int TAudioANC::Position(Control control) const { return Of(control).position; }

void TAudioANC::SetPosition(Control control, int position) {
  if (!IsScrollBar(control)) return;
  Component& c = At(control);
  position = std::clamp(position, 0, Maximum(control));
  if (c.position == position) return;
  c.position = position;
  frontEnd_.ShowPosition(control, position);
  Raise(control, E::Change);
}

bool TAudioANC::Visible(Control control) const { return Of(control).visible; }

void TAudioANC::SetVisible(Control control, bool visible) {
  Component& c = At(control);
  if (c.visible == visible) return;
  c.visible = visible;
  if (!visible) MoveFocusOffHidden(control);
  frontEnd_.ShowVisible(control, visible);
}

bool TAudioANC::Reachable(Control control) const {
  for (Control c = control; c != C::Form; c = LayoutOf(c).parent) {
    if (!Of(c).visible) return false;
  }
  return true;
}

Control TAudioANC::NextTabStop(Control from, bool forward) const {
  const auto stops = TabOrder();
  const int count = static_cast<int>(stops.size());
  const auto at = std::find(stops.begin(), stops.end(), from);
  // From outside the order, the search starts just before the first stop
  // (or just after the last).
  const int start = at != stops.end() ? static_cast<int>(at - stops.begin()) : (forward ? -1 : count);
  for (int step = 1; step <= count; ++step) {
    const int i = ((start + (forward ? step : -step)) % count + count) % count;
    if (stops[static_cast<size_t>(i)] != from && Reachable(stops[static_cast<size_t>(i)])) {
      return stops[static_cast<size_t>(i)];
    }
  }
  return C::Form;
}

void TAudioANC::MoveFocusOffHidden(Control hidden) {
  const Control focused = frontEnd_.FocusedControl();
  if (focused == C::Form) return;
  bool inside = false;
  for (Control c = focused; c != C::Form; c = LayoutOf(c).parent) inside = inside || c == hidden;
  if (!inside) return;
  if (const Control next = NextTabStop(focused, true); next != C::Form) frontEnd_.ShowFocus(next);
}

void TAudioANC::SetPlace(Control control, int left, int top) {
  Component& c = At(control);
  if (c.left == left && c.top == top) return;
  c.left = left;
  c.top = top;
  frontEnd_.ShowPlace(control, left, top);
}

void TAudioANC::SetSize(Control control, int width, int height) {
  Component& c = At(control);
  if (c.width == width && c.height == height) return;
  c.width = width;
  c.height = height;
  frontEnd_.ShowSize(control, width, height);
}

void TAudioANC::SetColours(Control control, uint32_t text, uint32_t background) {
  Component& c = At(control);
  if (c.textColour == text && c.background == background) return;
  c.textColour = text;
  c.background = background;
  frontEnd_.ShowColours(control, text, background);
}

void TAudioANC::StopTimer() { frontEnd_.StopTimer(); }
