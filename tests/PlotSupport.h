// Helpers of the plot tests: a canvas the size of the client area with the
// front end's window font, and the pixel queries of CanvasQueries.h.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#if defined(_WIN32)
#include "app/win32/Win32GlyphAtlas.h"
#else
#include "app/qt/QtGlyphAtlas.h"
#endif
#include "tests/CanvasQueries.h"
#include "views/Canvas.h"

namespace plot_test {

inline Canvas ClientCanvas() { return Canvas(kWidth, kHeight, kFace, WindowGlyphs()); }

}  // namespace plot_test
