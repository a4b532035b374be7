// The operator at the Windows front end: real input to the window in the
// foreground, delivered through the program's own message routine.
#pragma once

#include <windows.h>
// windows.h makes TextOut a macro; in the tests it is always the canvas's.
#undef TextOut

#include "app/win32/Win32MainWindow.h"
#include "tests/OperatorDriver.h"

// The Windows window a driver of OpenWindow() drives.
Win32MainWindow& Win32WindowOf(OperatorDriver& driver);
