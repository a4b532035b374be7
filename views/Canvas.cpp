#include "views/Canvas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// d * (255 - a) / 255 per channel, rounded as a blend of an opaque black pen
// with coverage a.
inline Rgb Darken(Rgb d, unsigned a) {
  const unsigned keep = 255 - a;
  uint32_t rb = (d & 0xff00ffu) * keep;
  uint32_t g = (d & 0x00ff00u) * keep;
  rb = (rb + ((rb >> 8) & 0xff00ffu) + 0x800080u) >> 8;
  g = (g + ((g >> 8) & 0x00ff00u) + 0x008000u) >> 8;
  return 0xff000000u | (rb & 0xff00ffu) | (g & 0x00ff00u);
}

}  // namespace

Canvas::Canvas(int width, int height, Rgb windowColor, const GlyphAtlas& glyphs)
    : width_(width),
      height_(height),
      pixels_(static_cast<size_t>(width) * height, windowColor),
      windowColor_(windowColor),
      brush_(windowColor),
      glyphs_(&glyphs) {}

// Fills the rectangle (already clipped and not empty) row by row: the first
// row pixel by pixel, the others as copies of it, which the C library copies
// in wide blocks.
void Canvas::Fill(int left, int top, int right, int bottom, Rgb colour) {
  Rgb* first = pixels_.data() + static_cast<size_t>(top) * width_ + left;
  std::fill(first, first + (right - left), colour);
  const size_t bytes = static_cast<size_t>(right - left) * sizeof(Rgb);
  for (int y = top + 1; y < bottom; ++y) {
    std::memcpy(pixels_.data() + static_cast<size_t>(y) * width_ + left, first, bytes);
  }
}

void Canvas::FillRect(int left, int top, int right, int bottom) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width_);
  bottom = std::min(bottom, height_);
  if (left >= right || top >= bottom) return;
  Fill(left, top, right, bottom, brush_);
}

void Canvas::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

void Canvas::LineTo(int x, int y) {
  int x0 = penX_, y0 = penY_;
  penX_ = x;
  penY_ = y;
  const int w = width_, h = height_;
  Rgb* rows = pixels_.data();
  if (x0 == x) {  // vertical: the common case of the plots' bars
    if (x < 0 || x >= w || y == y0) return;
    // Rows y0 up to y, y itself excluded, clipped to the image.
    int from = y > y0 ? y0 : y + 1, to = y > y0 ? y - 1 : y0;
    from = std::max(from, 0);
    to = std::min(to, h - 1);
    for (int py = from; py <= to; ++py) rows[static_cast<size_t>(py) * w + x] = pen_;
    return;
  }
  // Integer line algorithm, stepping along the major axis; the end point is
  // not painted.
  int dx = std::abs(x - x0), dy = std::abs(y - y0);
  int sx = x > x0 ? 1 : -1, sy = y > y0 ? 1 : -1;
  int error = dx - dy;
  while (x0 != x || y0 != y) {
    if (x0 >= 0 && y0 >= 0 && x0 < w && y0 < h) rows[static_cast<size_t>(y0) * w + x0] = pen_;
    int twice = 2 * error;
    if (twice > -dy) {
      error -= dy;
      x0 += sx;
    }
    if (twice < dx) {
      error += dx;
      y0 += sy;
    }
  }
}

int Canvas::TextWidth(std::string_view text) const {
  int64_t width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    width += glyphs_->Advance64(text[i], i + 1 < text.size() ? text[i + 1] : 0);
  }
  return static_cast<int>((width + 32) >> 6);
}

void Canvas::TextOut(int x, int y, std::string_view text) {
  const GlyphAtlas& atlas = *glyphs_;
  const int w = width_, h = height_;
  // The opaque background over the advance and the font's height.
  const int left = std::max(x, 0), top = std::max(y, 0);
  const int right = std::min(x + TextWidth(text), w), bottom = std::min(y + atlas.height, h);
  if (left < right && top < bottom) Fill(left, top, right, bottom, windowColor_);
  // The glyphs, each at its pen position in 1/64 pixel: the whole pixel and
  // the quarter the fraction is rounded to.
  Rgb* rows = pixels_.data();
  int64_t pen = int64_t{x} * 64;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i], next = i + 1 < text.size() ? text[i + 1] : 0;
    const int64_t at = pen + 1;
    const int px0 = static_cast<int>(at >> 6);
    const GlyphAtlas::Glyph& g = atlas.glyphs[GlyphAtlas::Index(c)][(at & 63) >> 4];
    const uint8_t* mask = atlas.coverage.data() + g.offset;
    for (int my = 0; my < g.height; ++my) {
      const int py = y + g.top + my;
      if (py < 0 || py >= h) continue;
      Rgb* row = rows + static_cast<size_t>(py) * w;
      for (int mx = 0; mx < g.width; ++mx) {
        const unsigned a = mask[my * g.width + mx];
        const int px = px0 + g.left + mx;
        if (a == 0 || px < 0 || px >= w) continue;
        row[px] = Darken(row[px], a);
      }
    }
    pen += atlas.Advance64(c, next);
  }
}
