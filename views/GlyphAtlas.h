// The glyphs of one font as coverage masks, rasterised once by a front end
// with its own text engine, so that the canvas writes text without a toolkit
// and without allocating. Printable ASCII only: the plots write nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct GlyphAtlas {
  static constexpr int kFirst = 32, kLast = 126, kCount = kLast - kFirst + 1;
  // Horizontal sub-pixel positions a glyph is rasterised at (quarters).
  static constexpr int kSubPixels = 4;

  struct Glyph {
    int left = 0, top = 0;  // of the mask, from the pen pixel and the text's top
    int width = 0, height = 0;
    size_t offset = 0;      // into coverage: width x height bytes, 0 = untouched
  };

  int ascent = 0;  // baseline below the text's top
  int height = 0;  // line height: the opaque background's height
  // Advances and pair kerning in 1/64 pixel.
  int32_t advance64[kCount] = {};
  int16_t kern64[kCount][kCount] = {};
  Glyph glyphs[kCount][kSubPixels];
  std::vector<uint8_t> coverage;

  static bool Printable(char c) { return c >= kFirst && c <= kLast; }
  // The glyph a byte is drawn with: itself when printable, "?" otherwise.
  static int Index(char c) { return Printable(c) ? c - kFirst : '?' - kFirst; }

  // The advance of c followed by next (0 at the end of the text).
  int32_t Advance64(char c, char next) const {
    const int32_t a = advance64[Index(c)];
    return next ? a + kern64[Index(c)][Index(next)] : a;
  }
};
