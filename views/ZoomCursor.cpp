#include "views/ZoomCursor.h"

#include "core/MeasurementState.h"
#include "core/Numbers.h"
#include "core/WindowControls.h"

int32_t ZoomIn(int32_t zoom) {
  int64_t doubled = static_cast<int64_t>(zoom) * 2;
  return doubled > kMaxZoom ? kMaxZoom : static_cast<int32_t>(doubled);
}

int32_t ZoomOut(int32_t zoom) {
  int32_t halved = RoundToInt32(zoom / 2.0);
  return halved < 1 ? 1 : halved;
}

bool InSpectrumMouseArea(int x, int y) { return 10 < x && x < 450 && 50 < y && y < 170; }

int32_t BinUnderMouse(int x, int32_t zoom, int startBin) {
  return RoundToInt32((x - 15) * 10.0 / zoom + startBin);
}

DragOutcome DragAfterRelease(int32_t anchor, int32_t bin, int32_t zoom) {
  DragOutcome outcome;
  int64_t a = anchor, b = bin;
  if (a + 10 < b) {
    outcome.kind = DragOutcome::Kind::Right;
    outcome.binBar = RoundToInt32((b - a) / 2.0) + anchor;
    outcome.startBar = anchor;
    outcome.zoom = zoom < 10 ? 10 : ZoomIn(zoom);
  } else if (a - 10 > b) {
    outcome.kind = DragOutcome::Kind::Left;
    outcome.binBar = bin;
    outcome.zoom = ZoomOut(zoom);
  }
  return outcome;
}

void SpectrumZoomIn() {
  State.SpectrumZoom = ZoomIn(State.SpectrumZoom);
  State.AudioANC->RepaintNow();
}

void SpectrumZoomOut() {
  State.SpectrumZoom = ZoomOut(State.SpectrumZoom);
  State.AudioANC->RepaintNow();
}

void TimeZoomIn() {
  State.TimeZoom = ZoomIn(State.TimeZoom);
  State.AudioANC->RepaintNow();
}

void TimeZoomOut() {
  State.TimeZoom = ZoomOut(State.TimeZoom);
  State.AudioANC->RepaintNow();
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
  if (drag.kind == DragOutcome::Kind::None) return;
  window.SetPosition(Control::BinBar, drag.binBar);
  if (drag.kind == DragOutcome::Kind::Right) window.SetPosition(Control::StartBar, drag.startBar);
  State.SpectrumZoom = drag.zoom;
  window.RepaintNow();
}
