// The window's fonts with GDI, and the rasterising of a glyph atlas.
#pragma once

#include <windows.h>

#include "app/WindowLayout.h"
#include "views/GlyphAtlas.h"

// "System" at 13 pixels, the window's font; `bold` for the coloured labels.
HFONT CreateWindowFont(bool bold = false);
// The window's font, bold, at kBannerFontPixels: the verdict banner.
HFONT CreateBannerFont();
// "Courier New" at 13 pixels for the list box. Asked for as a fixed-pitch
// modern font, so that a system without it picks a monospaced one.
HFONT CreateListFont();

// Fills the atlas with the printable ASCII glyphs of the font: each drawn
// black on white, the coverage taken from the white it lost. GDI places
// glyphs on whole pixels, so every quarter-pixel position gets the same mask.
void RasterizeGlyphAtlas(HFONT font, GlyphAtlas& atlas);
