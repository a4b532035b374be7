// What every program on the window does first: bind the device library. And
// the frame of the window program that every front end runs in.
#pragma once

#include <functional>

#include "core/Platform.h"

// The window program's name: the title of its message boxes, and how it
// names itself on standard error.
constexpr const char* kProgramName = "KesvoTest";

// Binds the device library (BindDeviceLibrary). When that fails, writes
// "<program>: cannot use the device library <file>: <reason>" to standard
// error and shows "Error Loading VTQInterface DLL Library" through the
// platform in force, and returns false: the program must then stop before
// anything calls through an unbound entry.
bool BindDeviceLibraryForProgram(const char* program);

// Runs the window program with a front end's platform: installs it for the
// run, binds the device library (a failure is explained as above and gives
// status 1), then runs `window`, which makes the main window, shows it and
// runs the message loop until the window has closed, and returns its status.
// An unattended run (KESVO_UNATTENDED=1, as the tests of the program binary
// start it) writes every message to standard error as "message: <text>"
// instead of opening a box that nobody closes.
int RunWindowProgram(Platform& platform, const std::function<int()>& window);
