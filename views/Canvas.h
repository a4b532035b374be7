// The drawing surface of the main window's client area: a persistent 32-bit
// pixel buffer that handlers draw into at any time; a front end only copies
// it to the screen. Lines and rectangles follow the classic raster rules: a
// line's end point is not painted, a filled rectangle excludes its right and
// bottom edges. Text is placed by its top-left corner on an opaque background
// in the window colour, from a glyph atlas the front end rasterised.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "views/GlyphAtlas.h"

// A pixel: 0xffRRGGBB.
using Rgb = uint32_t;
constexpr Rgb MakeRgb(unsigned r, unsigned g, unsigned b) {
  return 0xff000000u | (r & 0xffu) << 16 | (g & 0xffu) << 8 | (b & 0xffu);
}

constexpr Rgb kRed = MakeRgb(255, 0, 0);
constexpr Rgb kBlue = MakeRgb(0, 0, 255);
constexpr Rgb kGreen = MakeRgb(0, 128, 0);
constexpr Rgb kBlack = MakeRgb(0, 0, 0);
constexpr Rgb kWhite = MakeRgb(255, 255, 255);

class Canvas {
 public:
  // The atlas must outlive the canvas.
  Canvas(int width, int height, Rgb windowColor, const GlyphAtlas& glyphs);

  int Width() const { return width_; }
  int Height() const { return height_; }
  Rgb WindowColor() const { return windowColor_; }
  // Row-major pixels, Width() per row, for copying to the screen.
  const Rgb* Pixels() const { return pixels_.data(); }
  Rgb Pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  bool operator==(const Canvas& other) const { return pixels_ == other.pixels_; }

  void SetPenColor(Rgb color) { pen_ = color; }
  void SetBrushColor(Rgb color) { brush_ = color; }

  // Fills left <= x < right, top <= y < bottom with the brush colour.
  void FillRect(int left, int top, int right, int bottom);
  void MoveTo(int x, int y);
  // Draws from the pen position to (x, y), the end point excluded, and moves
  // the pen there.
  void LineTo(int x, int y);
  // MoveTo(x0, y0), then LineTo(x1, y1).
  void Line(int x0, int y0, int x1, int y1) {
    MoveTo(x0, y0);
    LineTo(x1, y1);
  }
  // Text with its top-left corner at (x, y), in black on an opaque background
  // of the window colour covering the text's advance, trailing blanks
  // included, and the font's height. A byte outside printable ASCII is drawn
  // as "?".
  void TextOut(int x, int y, std::string_view text);

  int TextWidth(std::string_view text) const;
  int TextHeight() const { return glyphs_->height; }
  // The font the canvas writes text with.
  const GlyphAtlas& Glyphs() const { return *glyphs_; }

 private:
  void Fill(int left, int top, int right, int bottom, Rgb colour);

  int width_, height_;
  std::vector<Rgb> pixels_;
  Rgb windowColor_;
  Rgb pen_ = kBlack;
  Rgb brush_;
  const GlyphAtlas* glyphs_;
  int penX_ = 0;
  int penY_ = 0;
};
