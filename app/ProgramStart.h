// What every program on the window does first: bind the device library.
#pragma once

// Binds the device library (BindDeviceLibrary). When that fails, writes
// "<program>: cannot use the device library <file>: <reason>" to standard
// error and shows "Error Loading VTQInterface DLL Library" through the
// platform in force, and returns false: the program must then stop before
// anything calls through an unbound entry.
bool BindDeviceLibraryForProgram(const char* program);
