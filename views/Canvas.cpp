#include "views/Canvas.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// Coverage masks of the printable ASCII glyphs of one font at the four
// horizontal sub-pixel positions the toolkit's text drawing uses, with the
// font's advances and kerning in 1/64 pixel. Text drawn from it is
// pixel-identical to QPainter::drawText on the canvas's image.
struct GlyphCache {
  static constexpr int kFirst = 32, kLast = 126, kCount = kLast - kFirst + 1;
  static constexpr int kSubPixels = 4;

  struct Glyph {
    int left = 0, top = 0;       // of the mask, from the pen pixel and the text's top
    int width = 0, height = 0;
    size_t offset = 0;           // into coverage
  };

  QFont font;
  int ascent = 0, height = 0;
  int32_t advance64[kCount] = {};
  int16_t kern64[kCount][kCount] = {};
  Glyph glyphs[kCount][kSubPixels];
  std::vector<uint8_t> coverage;

  static bool Printable(char c) { return c >= kFirst && c <= kLast; }

  // The advance of c followed by next (0 at the end of the text).
  int32_t Advance64(char c, char next) const {
    int32_t a = advance64[c - kFirst];
    return Printable(next) ? a + kern64[c - kFirst][next - kFirst] : a;
  }

  explicit GlyphCache(const QFont& f) : font(f) {
    QFontMetrics metrics(font);
    QFontMetricsF metricsF(font);
    ascent = metrics.ascent();
    height = metrics.height();
    QString all;
    for (int c = kFirst; c <= kLast; ++c) all.append(QChar(c));
    for (int c = 0; c < kCount; ++c) {
      advance64[c] = static_cast<int32_t>(std::lround(metricsF.horizontalAdvance(all[c]) * 64));
    }
    // Kerning of every pair: the kerned advance of a before b less its own.
    QRawFont raw = QRawFont::fromFont(font);
    QList<quint32> index = raw.glyphIndexesForString(all);
    if (index.size() == kCount) {
      std::vector<quint32> pairs(2 * kCount);
      std::vector<QPointF> kerned(2 * kCount), plain(2 * kCount);
      for (int a = 0; a < kCount; ++a) {
        for (int b = 0; b < kCount; ++b) {
          pairs[2 * b] = index[a];
          pairs[2 * b + 1] = index[b];
        }
        raw.advancesForGlyphIndexes(pairs.data(), kerned.data(), 2 * kCount, QRawFont::KernedAdvances);
        raw.advancesForGlyphIndexes(pairs.data(), plain.data(), 2 * kCount, QRawFont::SeparateAdvances);
        for (int b = 0; b < kCount; ++b) {
          kern64[a][b] = static_cast<int16_t>(std::lround((kerned[2 * b].x() - plain[2 * b].x()) * 64));
        }
      }
    }
    // Each glyph drawn black on white at each sub-pixel position; the
    // coverage is what the white lost. The cell leaves room for glyphs that
    // reach outside their advance or the font's height.
    int widest = 0;
    for (int c = 0; c < kCount; ++c) widest = std::max(widest, (advance64[c] + 63) / 64);
    const int pad = height / 2 + 2;
    QImage cell(widest + 3 * pad, height + 2 * pad, QImage::Format_RGB32);
    for (int c = 0; c < kCount; ++c) {
      for (int s = 0; s < kSubPixels; ++s) {
        cell.fill(kWhite);
        {
          QPainter painter(&cell);
          painter.setFont(font);
          painter.setPen(QColor(kBlack));
          painter.drawText(QPointF(pad + s / double(kSubPixels), pad + ascent), all.mid(c, 1));
        }
        int x0 = cell.width(), y0 = cell.height(), x1 = -1, y1 = -1;
        for (int y = 0; y < cell.height(); ++y) {
          const QRgb* row = reinterpret_cast<const QRgb*>(cell.constScanLine(y));
          for (int x = 0; x < cell.width(); ++x) {
            if (row[x] != kWhite) {
              x0 = std::min(x0, x), x1 = std::max(x1, x);
              y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
          }
        }
        Glyph& g = glyphs[c][s];
        g.offset = coverage.size();
        if (x1 < 0) continue;  // a blank
        g.left = x0 - pad, g.top = y0 - pad;
        g.width = x1 - x0 + 1, g.height = y1 - y0 + 1;
        for (int y = y0; y <= y1; ++y) {
          const QRgb* row = reinterpret_cast<const QRgb*>(cell.constScanLine(y));
          for (int x = x0; x <= x1; ++x) coverage.push_back(static_cast<uint8_t>(255 - qGreen(row[x])));
        }
      }
    }
  }
};

namespace {

// One cache per font for the life of the process (the program uses one font;
// tests build many canvases with it).
std::shared_ptr<const GlyphCache> GlyphsFor(const QFont& font) {
  static std::vector<std::shared_ptr<const GlyphCache>> caches;
  for (const auto& cache : caches)
    if (cache->font == font) return cache;
  caches.push_back(std::make_shared<GlyphCache>(font));
  return caches.back();
}

// Fills the rectangle (already clipped and not empty) row by row: the first
// row pixel by pixel, the others as copies of it, which the C library copies
// in wide blocks.
void Fill(QRgb* rows, int stride, int left, int top, int right, int bottom, QRgb colour) {
  QRgb* first = rows + top * stride + left;
  std::fill(first, first + (right - left), colour);
  const size_t bytes = static_cast<size_t>(right - left) * sizeof(QRgb);
  for (int y = top + 1; y < bottom; ++y) std::memcpy(rows + y * stride + left, first, bytes);
}

bool AllPrintable(std::string_view text) {
  return std::all_of(text.begin(), text.end(), GlyphCache::Printable);
}

// d * (255 - a) / 255 per channel, rounded as the toolkit's blend of an
// opaque black pen with coverage a.
inline QRgb Darken(QRgb d, unsigned a) {
  const unsigned keep = 255 - a;
  uint32_t rb = (d & 0xff00ffu) * keep;
  uint32_t g = (d & 0x00ff00u) * keep;
  rb = (rb + ((rb >> 8) & 0xff00ffu) + 0x800080u) >> 8;
  g = (g + ((g >> 8) & 0x00ff00u) + 0x008000u) >> 8;
  return 0xff000000u | (rb & 0xff00ffu) | (g & 0x00ff00u);
}

}  // namespace

QFont WindowFont() {
  QFont font(QStringLiteral("System"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(13);
  return font;
}

Canvas::Canvas(int width, int height, QRgb windowColor, const QFont& font)
    : image_(width, height, QImage::Format_RGB32),
      windowColor_(windowColor),
      brush_(windowColor),
      font_(font),
      glyphs_(GlyphsFor(font)) {
  image_.fill(windowColor);
}

QRgb Canvas::Pixel(int x, int y) const { return image_.pixel(x, y) | 0xff000000u; }

void Canvas::SetFont(const QFont& font) {
  font_ = font;
  glyphs_ = GlyphsFor(font);
}

void Canvas::FillRect(int left, int top, int right, int bottom) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, image_.width());
  bottom = std::min(bottom, image_.height());
  if (left >= right || top >= bottom) return;
  int stride = 0;
  QRgb* rows = Rows(stride);
  Fill(rows, stride, left, top, right, bottom, brush_);
}

void Canvas::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

void Canvas::LineTo(int x, int y) {
  int x0 = penX_, y0 = penY_;
  penX_ = x;
  penY_ = y;
  const int w = image_.width(), h = image_.height();
  int stride = 0;
  QRgb* rows = Rows(stride);
  if (x0 == x) {  // vertical: the common case of the plots' bars
    if (x < 0 || x >= w || y == y0) return;
    // Rows y0 up to y, y itself excluded, clipped to the image.
    int from = y > y0 ? y0 : y + 1, to = y > y0 ? y - 1 : y0;
    from = std::max(from, 0);
    to = std::min(to, h - 1);
    for (int py = from; py <= to; ++py) rows[py * stride + x] = pen_;
    return;
  }
  // Integer line algorithm, stepping along the major axis; the end point is
  // not painted.
  int dx = std::abs(x - x0), dy = std::abs(y - y0);
  int sx = x > x0 ? 1 : -1, sy = y > y0 ? 1 : -1;
  int error = dx - dy;
  while (x0 != x || y0 != y) {
    if (x0 >= 0 && y0 >= 0 && x0 < w && y0 < h) rows[y0 * stride + x0] = pen_;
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
  if (!AllPrintable(text)) {
    QFontMetrics metrics(font_);
    return metrics.horizontalAdvance(QString::fromLatin1(text.data(), static_cast<int>(text.size())));
  }
  int64_t width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    width += glyphs_->Advance64(text[i], i + 1 < text.size() ? text[i + 1] : 0);
  }
  return static_cast<int>((width + 32) >> 6);
}

int Canvas::TextHeight() const { return glyphs_->height; }

void Canvas::TextOut(int x, int y, std::string_view text) {
  if (!AllPrintable(text)) {
    TextOutToolkit(x, y, text);
    return;
  }
  const GlyphCache& cache = *glyphs_;
  const int w = image_.width(), h = image_.height();
  int stride = 0;
  QRgb* rows = Rows(stride);
  // The opaque background over the advance and the font's height.
  const int left = std::max(x, 0), top = std::max(y, 0);
  const int right = std::min(x + TextWidth(text), w), bottom = std::min(y + cache.height, h);
  if (left < right && top < bottom) Fill(rows, stride, left, top, right, bottom, windowColor_);
  // The glyphs, each at its pen position in 1/64 pixel: the whole pixel and
  // the quarter that the toolkit rounds the fraction to.
  int64_t pen = int64_t{x} * 64;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i], next = i + 1 < text.size() ? text[i + 1] : 0;
    const int64_t at = pen + 1;
    const int px0 = static_cast<int>(at >> 6);
    const GlyphCache::Glyph& g = cache.glyphs[c - GlyphCache::kFirst][(at & 63) >> 4];
    const uint8_t* mask = cache.coverage.data() + g.offset;
    for (int my = 0; my < g.height; ++my) {
      const int py = y + g.top + my;
      if (py < 0 || py >= h) continue;
      QRgb* row = rows + py * stride;
      for (int mx = 0; mx < g.width; ++mx) {
        const unsigned a = mask[my * g.width + mx];
        const int px = px0 + g.left + mx;
        if (a == 0 || px < 0 || px >= w) continue;
        row[px] = Darken(row[px], a);
      }
    }
    pen += cache.Advance64(c, next);
  }
}

void Canvas::TextOutToolkit(int x, int y, std::string_view text) {
  QString string = QString::fromLatin1(text.data(), static_cast<int>(text.size()));
  QFontMetrics metrics(font_);
  QPainter painter(&image_);
  painter.setFont(font_);
  painter.fillRect(x, y, metrics.horizontalAdvance(string), metrics.height(), QColor(windowColor_));
  painter.setPen(QColor(kBlack));
  painter.drawText(x, y + metrics.ascent(), string);
}
