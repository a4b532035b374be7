// The window's plot routines: they read the controls the plots depend on
// (through the state's window), draw into the canvas, and apply the zoom and
// cursor arithmetic. Without a window, the plots use microphone 1, no latched
// channel and the unscrolled view.
#pragma once

class Canvas;
struct SpectrumAnalysis;

// The repaint: makes the spectrum's scroll row and zoom buttons visible and
// draws both plots from the stored state, with the inputs the window's
// controls give them; no device traffic.
void RepaintPlots(Canvas& canvas);

// "Record": one recording from the microphone chosen by the radio buttons
// ("Plot Mic1" ticked: microphone 1) and, only when it received words, the
// time plot, the spectrum of the new samples and its analysis and drawing,
// in that order. Returns whether it drew. Without words the recording shows
// its message only when `showNoDataMessage` is set (a test plan's run
// reports it instead).
bool RecordAndDraw(Canvas& canvas, bool showNoDataMessage = true);

// The analysis of the stored spectrum as the spectrum plot shows it: the
// same routine on the same inputs (the latched channel's frequency text), no
// drawing and no device traffic.
void AnalyzeShownSpectrum(SpectrumAnalysis& result);

// Zoom and cursor handlers: each ends in the window's immediate repaint.
void SpectrumZoomIn();
void SpectrumZoomOut();
void TimeZoomIn();
void TimeZoomOut();
void SpectrumMouseDown(int x, int y);
void SpectrumMouseUp(int x, int y);
