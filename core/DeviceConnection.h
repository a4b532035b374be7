// The connection to the module: the calibration path it is opened with, the
// output push that every stimulus change ends with and the output indicators
// it switches, and the version query.
#pragma once

#include <array>
#include <string>

constexpr int kMaxCalibrationPathBytes = 255;
constexpr int kMaxVersionTextBytes = 255;
constexpr int kIntensityCapDb = 90;

// Name of the calibration file, appended to the working directory. On POSIX
// systems the separator is "/" (a backslash is an ordinary file-name character
// there); on Windows it is "\".
const char* CalibrationFileSuffix();

// The working directory (UTF-8) as the narrow text the device library takes:
// on Windows in the system's ANSI code page, elsewhere the bytes as they are.
// False when some character of it has no form there: the library cannot be
// given a path in that directory (the text then holds substitutes).
bool DeviceDirectoryText(const std::string& workDir, std::string& text);

// The message shown when the calibration path (the working directory and the
// file's name) has no such form.
std::string NoDeviceDirectoryText(const std::string& calibrationPath);

// The calibration path as handed to KV_Initialize: one length byte, then at
// most 255 bytes of the working directory followed by the calibration file
// name. The bytes are used as they are: the directory is given in the
// library's narrow text (DeviceDirectoryText).
std::array<unsigned char, 256> CalibrationPathArgument(const std::string& workDir);

// Linear output amplitude of one channel as an IEEE 754 single: 0 when the
// output is off, otherwise 10^((L - 90) / 20) with L capped at 90.
float OutputAmplitude(int level, bool on);

// Sends both channels' output amplitudes (function 101) and switches each
// channel's output indicator.
void SendOutputState();

// Switches one channel's indicator between its idle and its lit picture
// (channel 1, or channel 2 for any other number).
void ShowOutputIndicator(int channel, bool on);

// The device library's version text: the bytes up to the first zero byte, at
// most 255 of them; empty for a null pointer.
std::string DeviceVersionText(const char* versionPointer);

// "DLL Version": asks the library for its version text and shows it.
void ShowDeviceVersion();
