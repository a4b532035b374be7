// The two plots together: what a recording draws and what every repaint
// draws again from the stored state.
#pragma once

class Canvas;

// The repaint: the time plot, then the spectrum with its analysis, from the
// stored samples and levels; no device traffic.
void DrawPlots(Canvas& canvas);

// "Record": one recording from the microphone chosen by the radio buttons
// ("Plot Mic1" ticked: microphone 1) and, only when it received words, the
// time plot, the spectrum of the new samples and its analysis and drawing,
// in that order. Returns whether it drew.
bool RecordAndDraw(Canvas& canvas);
