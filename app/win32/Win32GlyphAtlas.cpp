/*
 * Makes the window's fonts and turns a font into a glyph atlas. Rasterising first measures
 * advances and kerning in a memory DC, then draws each character into a DIB cell, finds its inked
 * box and appends that box's coverage to one shared array. The cell is sized from the measured
 * advances, so measuring has to come first. WindowGlyphs builds its atlas on the first call and
 * returns the same one afterwards.
 */
#include "app/win32/Win32GlyphAtlas.h"

#include "app/win32/Win32Bitmap.h"
#include "app/win32/Win32Fonts.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

HFONT MakeFont(const char* face, int weight, DWORD pitchAndFamily, DWORD quality, int pixels = 13) {
  // A negative height asks for the character height (the em) in pixels.
  return CreateFontA(-pixels, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, quality, pitchAndFamily, face);
}

}  // namespace

HFONT CreateWindowFont(bool bold) {
  return MakeFont("System", bold ? FW_BOLD : FW_NORMAL, DEFAULT_PITCH | FF_SWISS, DEFAULT_QUALITY);
}

HFONT CreateBannerFont() {
  return MakeFont("System", FW_BOLD, DEFAULT_PITCH | FF_SWISS, DEFAULT_QUALITY, kBannerFontPixels);
}

HFONT CreateListFont() {
  return MakeFont("Courier New", FW_NORMAL, FIXED_PITCH | FF_MODERN, DEFAULT_QUALITY);
}

void RasterizeGlyphAtlas(HFONT font, GlyphAtlas& atlas) {
  constexpr int kCount = GlyphAtlas::kCount, kSubPixels = GlyphAtlas::kSubPixels;
  HDC screen = GetDC(nullptr);
  HDC measure = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HGDIOBJ oldFont = SelectObject(measure, font);
  TEXTMETRICA metrics{};
  GetTextMetricsA(measure, &metrics);
  atlas.ascent = metrics.tmAscent;
  atlas.height = metrics.tmHeight;
  for (int c = 0; c < kCount; ++c) {
    const char ch = static_cast<char>(GlyphAtlas::kFirst + c);
    SIZE size{};
    GetTextExtentPoint32A(measure, &ch, 1, &size);
    // Advances are kept in 64ths of a pixel: 7 pixels become 448.
    atlas.advance64[c] = size.cx * 64;
  }
  // GDI lists only the pairs the font kerns, so the others must already be zero.
  for (auto& row : atlas.kern64) std::fill(std::begin(row), std::end(row), int16_t{0});
  if (DWORD count = GetKerningPairsA(measure, 0, nullptr); count > 0) {
    std::vector<KERNINGPAIR> pairs(count);
    count = GetKerningPairsA(measure, count, pairs.data());
    for (DWORD i = 0; i < count; ++i) {
      // The font may kern characters outside the atlas; the range check drops those pairs before
      // they are used as indexes.
      const int a = pairs[i].wFirst - GlyphAtlas::kFirst, b = pairs[i].wSecond - GlyphAtlas::kFirst;
      if (a >= 0 && a < kCount && b >= 0 && b < kCount) {
        atlas.kern64[a][b] = static_cast<int16_t>(pairs[i].iKernAmount * 64);
      }
    }
  }
  SelectObject(measure, oldFont);
  DeleteDC(measure);

  // Each glyph drawn black on white by its top-left corner; the cell leaves
  // room for glyphs that reach outside their advance or the font's height.
  int widest = 0;
  for (int c = 0; c < kCount; ++c) widest = std::max(widest, atlas.advance64[c] / 64);
  const int pad = atlas.height / 2 + 2;
  // With a height of 16 and a widest advance of 12, pad is 10 and the cell 42 x 36: one pad left
  // of the origin, two beyond the widest advance.
  const int cellWidth = widest + 3 * pad, cellHeight = atlas.height + 2 * pad;
  DibSection cell(cellWidth, cellHeight);
  oldFont = SelectObject(cell.dc(), font);
  SetTextColor(cell.dc(), RGB(0, 0, 0));
  SetBkMode(cell.dc(), TRANSPARENT);
  SetTextAlign(cell.dc(), TA_TOP | TA_LEFT | TA_NOUPDATECP);
  atlas.coverage.clear();
  for (int c = 0; c < kCount; ++c) {
    const char ch = static_cast<char>(GlyphAtlas::kFirst + c);
    cell.Fill(0x00ffffffu);
    TextOutA(cell.dc(), pad, pad, &ch, 1);
    GdiFlush();
    // Starts as an inside-out box. A glyph without ink, such as the space, leaves x1 at -1 and
    // adds no coverage.
    int x0 = cellWidth, y0 = cellHeight, x1 = -1, y1 = -1;
    for (int y = 0; y < cellHeight; ++y) {
      for (int x = 0; x < cellWidth; ++x) {
        if ((cell.At(x, y) & 0xffffffu) != 0xffffffu) {
          x0 = std::min(x0, x), x1 = std::max(x1, x);
          y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
      }
    }
    GlyphAtlas::Glyph glyph;
    glyph.offset = atlas.coverage.size();
    if (x1 >= 0) {
      // Relative to the drawing origin at (pad, pad), so ink reaching left of it or above it gives
      // negative values.
      glyph.left = x0 - pad, glyph.top = y0 - pad;
      glyph.width = x1 - x0 + 1, glyph.height = y1 - y0 + 1;
      for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
          // The green channel stands for all three: black gives 255, a green of 64 gives 191.
          const uint32_t green = (cell.At(x, y) >> 8) & 0xffu;
          atlas.coverage.push_back(static_cast<uint8_t>(255 - green));
        }
      }
    }
    for (int s = 0; s < kSubPixels; ++s) atlas.glyphs[c][s] = glyph;
  }
  SelectObject(cell.dc(), oldFont);
}

const GlyphAtlas& WindowGlyphs() {
  static const std::unique_ptr<GlyphAtlas> atlas = [] {
    auto made = std::make_unique<GlyphAtlas>();
    HFONT font = CreateWindowFont();
    RasterizeGlyphAtlas(font, *made);
    // The atlas holds its own masks and measurements by now, so the font is no longer needed.
    DeleteObject(font);
    return made;
  }();
  return *atlas;
}
