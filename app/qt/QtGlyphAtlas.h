// The canvas's glyph atlas rasterised with Qt's text engine, and the window's
// font.
#pragma once

#include <QFont>

#include "views/GlyphAtlas.h"

// The window's font: "System" at 13 pixels where the platform has it, a plain
// sans-serif font of that size otherwise. The plots' texts use it too.
QFont WindowFont();

// Coverage masks of the printable ASCII glyphs of `font` at the four
// horizontal sub-pixel positions Qt's text drawing uses, with the advances and
// pair kerning: text drawn from it is pixel-identical to QPainter::drawText.
void RasterizeGlyphAtlas(const QFont& font, GlyphAtlas& atlas);

// The atlas of WindowFont(), rasterised on first use and kept for the life of
// the process.
const GlyphAtlas& WindowGlyphs();
