// Zoom, scrolling and cursor of the spectrum plot, and the time plot's zoom:
// the arithmetic as plain functions (the window's handlers apply it).
#pragma once

#include <cstdint>

constexpr int32_t kMaxZoom = 40;

// Doubling capped at 40, and halving (halves to even) with a floor of 1.
int32_t ZoomIn(int32_t zoom);
int32_t ZoomOut(int32_t zoom);

// The spectrum plot's mouse rectangle: 10 < x < 450 and 50 < y < 170.
bool InSpectrumMouseArea(int x, int y);

// The bin under client x: round((x - 15) * 10 / zoom + start), in real
// arithmetic, halves to even; unclamped (it may be negative).
int32_t BinUnderMouse(int x, int32_t zoom, int startBin);

// What a release at `bin` does after a press at `anchor`.
struct DragOutcome {
  enum class Kind { None, Right, Left } kind = Kind::None;
  int32_t binBar = 0;    // new cursor position (before the scroll bar clamps it)
  int32_t startBar = 0;  // new left edge (Right only)
  int32_t zoom = 0;      // new spectrum zoom
};
DragOutcome DragAfterRelease(int32_t anchor, int32_t bin, int32_t zoom);
