// The drawing surface of the main window's client area: a persistent image
// that handlers draw into at any time; the window only copies it to the
// screen. Lines and rectangles follow the classic raster rules: a line's end
// point is not painted, a filled rectangle excludes its right and bottom
// edges. Text is placed by its top-left corner on an opaque background in the
// window colour.
#pragma once

#include <QFont>
#include <QImage>
#include <QRgb>
#include <memory>
#include <string_view>

constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr QRgb kGreen = qRgb(0, 128, 0);
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kWhite = qRgb(255, 255, 255);

struct GlyphCache;

// The window's font: "System" at 13 pixels where the platform has it, a plain
// sans-serif font of that size otherwise. The plots' texts use it too.
QFont WindowFont();

class Canvas {
 public:
  Canvas(int width, int height, QRgb windowColor, const QFont& font);

  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }
  QRgb WindowColor() const { return windowColor_; }
  const QImage& Image() const { return image_; }
  // A read-only image over the canvas's pixels that shares nothing with it,
  // for copying to the screen: the toolkit may keep a reference to what it
  // draws, and a reference to the canvas itself would make the next drawing
  // copy all its pixels first.
  QImage ScreenView() const {
    return QImage(image_.constBits(), image_.width(), image_.height(),
                  image_.bytesPerLine(), image_.format());
  }
  QRgb Pixel(int x, int y) const;

  void SetPenColor(QRgb color) { pen_ = color; }
  void SetBrushColor(QRgb color) { brush_ = color; }
  void SetFont(const QFont& font);

  // Fills left <= x < right, top <= y < bottom with the brush colour.
  void FillRect(int left, int top, int right, int bottom);
  void MoveTo(int x, int y);
  // Draws from the pen position to (x, y), the end point excluded, and moves
  // the pen there.
  void LineTo(int x, int y);
  // Text with its top-left corner at (x, y), in the text colour (black) on an
  // opaque background of the window colour covering the text's advance,
  // trailing blanks included, and the font's height. Printable ASCII text is
  // drawn from a glyph cache built once per font (the same pixels as the
  // toolkit's text drawing, without its allocations); other text goes through
  // the toolkit.
  void TextOut(int x, int y, std::string_view text);

  int TextWidth(std::string_view text) const;
  int TextHeight() const;

 private:
  // First pixel of row 0 and the row stride, for one drawing operation (the
  // image detaches here if it is shared).
  QRgb* Rows(int& stride) {
    stride = static_cast<int>(image_.bytesPerLine() / sizeof(QRgb));
    return reinterpret_cast<QRgb*>(image_.bits());
  }
  void TextOutToolkit(int x, int y, std::string_view text);

  QImage image_;
  QRgb windowColor_;
  QRgb pen_ = kBlack;
  QRgb brush_;
  QFont font_;
  std::shared_ptr<const GlyphCache> glyphs_;
  int penX_ = 0;
  int penY_ = 0;
};
