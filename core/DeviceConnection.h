// The connection to the module from window show to window close, and the
// output push that every stimulus change ends with.
#pragma once

#include <array>
#include <string>

constexpr int kStartupWaitMs = 100;
constexpr int kCloseWaitMs = 100;
constexpr int kMaxCalibrationPathBytes = 255;
constexpr int kMaxVersionTextBytes = 255;
constexpr int kIntensityCapDb = 90;

// Name of the calibration file, appended to the working directory. On POSIX
// systems the separator is "/" (a backslash is an ordinary file-name character
// there); on Windows it is "\".
const char* CalibrationFileSuffix();

// The calibration path as handed to KV_Initialize: one length byte, then at
// most 255 bytes of the working directory followed by the calibration file
// name. The path bytes are used as they are (the system's narrow encoding).
std::array<unsigned char, 256> CalibrationPathArgument(const std::string& workDir);

// Linear output amplitude of one channel as an IEEE 754 single: 0 when the
// output is off, otherwise 10^((L - 90) / 20) with L capped at 90.
float OutputAmplitude(int level, bool on);

// The show event's sequence, steps 1 to 11: start-up values, working
// directory, KV_Initialize, the channel edits filled under Updating, the
// settings captions, the 100 ms wait and the first output push.
void RunShowSequence();

// The close event's sequence: both check boxes cleared (each clearing runs
// its click handler), the 100 ms wait, the timer stopped, KV_Close.
void RunCloseSequence();

// Sends both channels' output amplitudes (function 101) and switches each
// channel's output indicator.
void SendOutputState();

// Switches one channel's indicator: channel 1 uses SpeedButton1 (off) and
// SpeedButton3 (on), any other value SpeedButton2 and SpeedButton4.
void ShowOutputIndicator(int channel, bool on);

// The device library's version text: the bytes up to the first zero byte, at
// most 255 of them; empty for a null pointer.
std::string DeviceVersionText(const char* versionPointer);

// "DLL Version": asks the library for its version text and shows it.
void ShowDeviceVersion();
