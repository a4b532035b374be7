/*
 * Links the window's controls and the shared State to the plot code. Each drawing or analysis
 * gathers its inputs afresh from the controls, so a handler changes a plot by writing the zoom to
 * State or a position to a scroll bar and then asking for a repaint. A mouse drag spans two calls:
 * the press leaves its bin in State.AnchorBin and the release measures from it.
 */
#include "app/WindowPlots.h"

#include <string>

#include "core/MeasurementState.h"
#include "app/Controls.h"
#include "dsp/Analysis.h"
#include "dsp/Recording.h"
#include "views/Plots.h"
#include "views/ZoomCursor.h"

namespace {

// The eight controls that every spectrum drawing makes visible.
constexpr Control kShownControls[] = {
    Control::StartBar, Control::BinBar,  Control::Label13, Control::Label14,
    Control::Button8,  Control::Button9, Control::Button10, Control::Button11,
};

// Every spectrum drawing makes the scroll row and the zoom buttons visible.
void ShowSpectrumControls() {
  if (WindowControls* window = State.AudioANC) {
    for (Control control : kShownControls) window->SetVisible(control, true);
  }
}

// What the plots read from the window. The frequency texts are read only from
// latched channels; the strings hold them while the plots draw.
struct WindowPlotInputs {
  std::string edit1, edit3;
  PlotInputs plot;

  WindowPlotInputs() {
    // Taken before the window check, so the stored zoom counts even without a window; the other
    // inputs then keep their defaults.
    plot.view.zoom = State.SpectrumZoom;
    const WindowControls* window = State.AudioANC;
    if (!window) return;
    const bool latched1 = window->Checked(Control::CheckBox1);
    const bool latched2 = window->Checked(Control::CheckBox2);
    if (latched1) edit1 = window->Text(Control::Edit1);
    if (latched2) edit3 = window->Text(Control::Edit3);
    plot.stimulusText = ChooseStimulusText(latched1, edit1, latched2, edit3);
    plot.view.startBin = window->Position(Control::StartBar);
    plot.view.cursorBin = window->Position(Control::BinBar);
  }
};

void Repaint() {
  if (State.AudioANC) State.AudioANC->RepaintNow();
}

}  // namespace

void RepaintPlots(Canvas& canvas) {
  ShowSpectrumControls();
  WindowPlotInputs inputs;
  DrawPlots(canvas, inputs.plot);
}

bool RecordAndDraw(Canvas& canvas, bool showNoDataMessage) {
  const bool microphone1 = !State.AudioANC || State.AudioANC->Checked(Control::RadioButton1);
  // A recording without words leaves here, before anything is drawn. The inputs are gathered only
  // afterwards, so they show the controls as they stand once the recording is over.
  if (RecordBlock(microphone1, showNoDataMessage) != RecordOutcome::Recorded) return false;
  ShowSpectrumControls();
  WindowPlotInputs inputs;
  DrawNewRecording(canvas, inputs.plot);
  return true;
}

void AnalyzeShownSpectrum(SpectrumAnalysis& result) {
  WindowPlotInputs inputs;
  AnalyzeSpectrum(inputs.plot.stimulusText, result);
}

void SpectrumZoomIn() {
  State.SpectrumZoom = ZoomIn(State.SpectrumZoom);
  Repaint();
}

void SpectrumZoomOut() {
  State.SpectrumZoom = ZoomOut(State.SpectrumZoom);
  Repaint();
}

void TimeZoomIn() {
  State.TimeZoom = ZoomIn(State.TimeZoom);
  Repaint();
}

void TimeZoomOut() {
  State.TimeZoom = ZoomOut(State.TimeZoom);
  Repaint();
}

void SpectrumMouseDown(int x, int y) {
  if (!InSpectrumMouseArea(x, y)) return;
  WindowControls& window = *State.AudioANC;
  int32_t bin = BinUnderMouse(x, State.SpectrumZoom, window.Position(Control::StartBar));
  State.AnchorBin = bin;
  window.SetPosition(Control::BinBar, bin);
  window.RepaintNow();
}

void SpectrumMouseUp(int x, int y) {
  if (!InSpectrumMouseArea(x, y)) return;
  WindowControls& window = *State.AudioANC;
  int32_t bin = BinUnderMouse(x, State.SpectrumZoom, window.Position(Control::StartBar));
  DragOutcome drag = DragAfterRelease(State.AnchorBin, bin, State.SpectrumZoom);
  // No drag: the zoom and both bars stay as the press left them, and nothing is repainted.
  if (drag.kind == DragOutcome::Kind::None) return;
  window.SetPosition(Control::BinBar, drag.binBar);
  // Only a drag of kind Right scrolls the plot; otherwise StartBar is not set here.
  if (drag.kind == DragOutcome::Kind::Right) window.SetPosition(Control::StartBar, drag.startBar);
  // Stored before the repaint, because WindowPlotInputs reads the zoom from State.
  State.SpectrumZoom = drag.zoom;
  window.RepaintNow();
}
