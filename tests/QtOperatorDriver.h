// The operator at the Qt front end: QTest's key and mouse events to the real
// widgets, on the offscreen platform.
#pragma once

#include "app/qt/QtMainWindow.h"
#include "tests/OperatorDriver.h"

// The Qt window a driver of OpenWindow() drives.
QtMainWindow& QtWindowOf(OperatorDriver& driver);
