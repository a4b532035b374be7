// The time-signal plot in the lower band of the client area: the start of the
// recorded block as a black trace inside a red frame, centred on the block's
// mean and scaled so that its largest absolute sample reaches the frame.
#pragma once

class Canvas;

// Top of the band the time plot erases (to the canvas's bottom and right).
constexpr int kTimeBandTop = 190;

// Fills the time band with the window colour.
void ClearTimePlotArea(Canvas& canvas);

// Erases the band, sets TimePeak from RecordedSamples[1..819] and draws the
// frame and the trace of samples 1 to 409 at TimeZoom pixels apart.
void DrawTimePlot(Canvas& canvas);
