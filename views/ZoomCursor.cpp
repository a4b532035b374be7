/*
 * Maps mouse positions to bins and turns a press and release into cursor, left edge and zoom
 * values, holding no state.
 */
#include "views/ZoomCursor.h"

#include "core/Numbers.h"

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
  // The plot draws startBin at x 15, hence the offset; zoom must not be 0.
  return RoundToInt32((x - 15) * 10.0 / zoom + startBin);
}

DragOutcome DragAfterRelease(int32_t anchor, int32_t bin, int32_t zoom) {
  DragOutcome outcome;
  int64_t a = anchor, b = bin;
  // Moves of 10 bins or fewer stay None; 64 bits keep the sums from overflowing.
  if (a + 10 < b) {
    outcome.kind = DragOutcome::Kind::Right;
    // Midpoint of the drag: 100 to 205 gives 52 + 100 = 152.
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
