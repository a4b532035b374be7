// The glyph atlas of the window's font, rasterised once with GDI. (No
// windows.h here: it would rename the canvas's TextOut in every includer.)
#pragma once

#include "views/GlyphAtlas.h"

// The atlas of the window's font, made on first use.
const GlyphAtlas& WindowGlyphs();
