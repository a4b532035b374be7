// The window's show and close sequences: the connection to the module from
// the window's show to its close.
#pragma once

// The waits after KV_Initialize and before KV_Close.
constexpr int kStartupWaitMs = 100;
constexpr int kCloseWaitMs = 100;

// The show event's sequence: start-up values, working directory,
// KV_Initialize, the channel edits filled under Updating, the settings
// captions, the 100 ms wait and the first output push.
void RunShowSequence();

// The close event's sequence: both check boxes cleared (each clearing runs
// its click handler), the 100 ms wait, the timer stopped, KV_Close.
void RunCloseSequence();
