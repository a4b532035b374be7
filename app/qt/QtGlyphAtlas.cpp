/*
 * Draws each character once per sub-pixel position and keeps only the inked rectangle, so that
 * text can later be put together from stored masks. Measures are whole pixels for the line and
 * 64ths of a pixel for advances and kerning. The masks of all glyphs lie end to end in one byte
 * array, and each glyph records its offset, size and place.
 */
#include "app/qt/QtGlyphAtlas.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <memory>

QFont WindowFont() {
  QFont font(QStringLiteral("System"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(13);
  return font;
}

void RasterizeGlyphAtlas(const QFont& font, GlyphAtlas& atlas) {
  constexpr int kCount = GlyphAtlas::kCount, kSubPixels = GlyphAtlas::kSubPixels;
  QFontMetrics metrics(font);
  QFontMetricsF metricsF(font);
  atlas.ascent = metrics.ascent();
  atlas.height = metrics.height();
  QString all;
  for (int c = GlyphAtlas::kFirst; c <= GlyphAtlas::kLast; ++c) all.append(QChar(c));
  for (int c = 0; c < kCount; ++c) {
    atlas.advance64[c] = static_cast<int32_t>(std::lround(metricsF.horizontalAdvance(all[c]) * 64));
  }
  // Kerning of every pair: the kerned advance of a before b less its own.
  QRawFont raw = QRawFont::fromFont(font);
  QList<quint32> index = raw.glyphIndexesForString(all);
  // Needs exactly one glyph index per character, since a and b index both lists; otherwise kern64
  // is left as it was.
  if (index.size() == kCount) {
    std::vector<quint32> pairs(2 * kCount);
    std::vector<QPointF> kerned(2 * kCount), plain(2 * kCount);
    for (int a = 0; a < kCount; ++a) {
      for (int b = 0; b < kCount; ++b) {
        // One row holds a, b0, a, b1 and so on, so entry 2 * b is the advance of a before b.
        // Kerned 7.0 against plain 7.5 gives -0.5 * 64 = -32.
        pairs[2 * b] = index[a];
        pairs[2 * b + 1] = index[b];
      }
      raw.advancesForGlyphIndexes(pairs.data(), kerned.data(), 2 * kCount, QRawFont::KernedAdvances);
      raw.advancesForGlyphIndexes(pairs.data(), plain.data(), 2 * kCount, QRawFont::SeparateAdvances);
      for (int b = 0; b < kCount; ++b) {
        atlas.kern64[a][b] = static_cast<int16_t>(std::lround((kerned[2 * b].x() - plain[2 * b].x()) * 64));
      }
    }
  }
  // Each glyph drawn black on white at each sub-pixel position; the coverage
  // is what the white lost. The cell leaves room for glyphs that reach outside
  // their advance or the font's height.
  int widest = 0;
  for (int c = 0; c < kCount; ++c) widest = std::max(widest, (atlas.advance64[c] + 63) / 64);
  const int pad = atlas.height / 2 + 2;
  QImage cell(widest + 3 * pad, atlas.height + 2 * pad, QImage::Format_RGB32);
  atlas.coverage.clear();
  for (int c = 0; c < kCount; ++c) {
    for (int s = 0; s < kSubPixels; ++s) {
      cell.fill(Qt::white);
      {
        QPainter painter(&cell);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(pad + s / double(kSubPixels), pad + atlas.ascent), all.mid(c, 1));
      }
      // The box starts inside out, so x1 is still -1 if no pixel was inked.
      int x0 = cell.width(), y0 = cell.height(), x1 = -1, y1 = -1;
      for (int y = 0; y < cell.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(cell.constScanLine(y));
        for (int x = 0; x < cell.width(); ++x) {
          if ((row[x] & 0xffffffu) != 0xffffffu) {
            x0 = std::min(x0, x), x1 = std::max(x1, x);
            y0 = std::min(y0, y), y1 = std::max(y1, y);
          }
        }
      }
      GlyphAtlas::Glyph& g = atlas.glyphs[c][s];
      g = GlyphAtlas::Glyph();
      g.offset = atlas.coverage.size();
      if (x1 < 0) continue;  // a blank
      // Relative to the pen and the top of the line, so negative where ink reaches beyond them: x0
      // = 9 with pad = 10 gives -1.
      g.left = x0 - pad, g.top = y0 - pad;
      g.width = x1 - x0 + 1, g.height = y1 - y0 + 1;
      for (int y = y0; y <= y1; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(cell.constScanLine(y));
        // Rows are packed without gaps, so a mask takes width * height bytes from its offset on.
        for (int x = x0; x <= x1; ++x) atlas.coverage.push_back(static_cast<uint8_t>(255 - qGreen(row[x])));
      }
    }
  }
}

const GlyphAtlas& WindowGlyphs() {
  // Qt's fonts need the application object, so the first call must come after its construction.
  static const std::unique_ptr<GlyphAtlas> atlas = [] {
    auto made = std::make_unique<GlyphAtlas>();
    RasterizeGlyphAtlas(WindowFont(), *made);
    return made;
  }();
  return *atlas;
}
