// The operator at the toolkit-free window: the real TAudioANC on a recording
// front end that keeps what a screen would show (each control's text, tick,
// position, visibility and place, the list's lines, the keyboard focus with
// an edit's caret and selection, a copy of the canvas). Keys, clicks and
// presses act on those controls as a toolkit's do and reach the window
// through its Operator... entry points, the way the front ends deliver them;
// presses where no control lies go to the client area. No toolkit is linked.
#pragma once

#include "tests/OperatorDriver.h"
#include "tests/RecordingFrontEnd.h"

// The front end a driver of OpenWindow() drives: the lines the window asked
// it to show, its canvas copies, closes and timer stops.
RecordingFrontEnd& HeadlessFrontEndOf(OperatorDriver& driver);
