// One recording: fetches a block of words from one of the module's two
// microphones and stores them, scaled, as the samples of the measurement
// state. Drawing and analysing the block is the caller's next step.
#pragma once

#include <cstdint>

#include "core/MeasurementState.h"

// Wait between starting a recording and asking for its result.
constexpr int kRecordWaitMs = 50;
// Largest block kept, in words; fits the state's sample arrays.
constexpr int32_t kMaxRecordWords = kFftPoints;
// A sample is this many times its device word.
constexpr double kSampleScale = 200.0;

enum class RecordOutcome { NoData, Recorded };

// Device function of a recording: 201 for microphone 1, 202 for microphone 2.
int RecordFunction(bool microphone1);

// Word count of a block from the byte count the library reports: 0 (no data)
// for a negative count, otherwise the count / 4 rounded half to even, capped
// at kMaxRecordWords (so a full 32768-byte block is kept whole).
int32_t RecordWordCount(int32_t byteCount);

// Starts the recording function, waits, asks for the byte count once, sets
// SampleCount and, when there are words, clears SignalRe[1..8200], fetches
// the block into RxBuffer and stores 200 x word k at index k for k = 0 to
// n - 2 into both SignalRe and RecordedSamples (index 0 keeps its value when
// nothing is stored). Without words it shows "Error Reading Data..." (when
// `showNoDataMessage` is set) and changes nothing else.
RecordOutcome RecordBlock(bool microphone1, bool showNoDataMessage = true);

// True from the start of RecordBlock until it returns, its message box
// included (a message box runs a nested event loop in which timer ticks
// arrive).
bool RecordingInProgress();

// Whether a timer tick starts a recording: only with "Record Continuously"
// ticked and no recording (or its message) in progress.
bool TimerStartsRecording(bool recordContinuously);
