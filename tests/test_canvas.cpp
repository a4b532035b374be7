// The drawing surface's raster rules.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>

#include "app/qt/QtGlyphAtlas.h"
#include "views/Canvas.h"

namespace {

const Rgb kFace = MakeRgb(240, 240, 240);

Canvas MakeCanvas() { return Canvas(40, 30, kFace, WindowGlyphs()); }

int CountPixels(const Canvas& canvas, Rgb colour) {
  int n = 0;
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x) n += canvas.Pixel(x, y) == colour;
  return n;
}

TEST(Canvas, LinesLeaveTheirEndPointUnpainted) {
  struct Case {
    int x0, y0, x1, y1;
    int painted;
  };
  const Case cases[] = {
      {5, 20, 5, 10, 10},  // vertical up, as the bars are drawn
      {5, 10, 5, 20, 10},  // vertical down
      {2, 3, 12, 3, 10},   // horizontal
      {2, 2, 8, 8, 6},     // diagonal
      {3, 3, 3, 3, 0},     // a line to its own start paints nothing
  };
  for (const Case& c : cases) {
    Canvas canvas = MakeCanvas();
    canvas.SetPenColor(kRed);
    canvas.MoveTo(c.x0, c.y0);
    canvas.LineTo(c.x1, c.y1);
    EXPECT_EQ(CountPixels(canvas, kRed), c.painted) << c.x0 << "," << c.y0 << "-" << c.x1 << "," << c.y1;
    if (c.painted) {
      EXPECT_EQ(canvas.Pixel(c.x0, c.y0), kRed) << "start point painted";
    }
    EXPECT_NE(canvas.Pixel(c.x1, c.y1), kRed) << "end point not painted";
  }
}

TEST(Canvas, LinesContinueFromThePenAndClipAtTheEdges) {
  Canvas canvas = MakeCanvas();
  canvas.SetPenColor(kBlue);
  canvas.MoveTo(-5, 4);
  canvas.LineTo(45, 4);  // runs off both edges
  EXPECT_EQ(CountPixels(canvas, kBlue), 40);
  canvas.SetPenColor(kGreen);
  canvas.LineTo(45, 10);  // from the pen's last position, off the canvas
  EXPECT_EQ(CountPixels(canvas, kGreen), 0);
}

TEST(Canvas, FilledRectangleExcludesRightAndBottomEdges) {
  Canvas canvas = MakeCanvas();
  canvas.SetBrushColor(kBlack);
  canvas.FillRect(2, 3, 6, 8);
  EXPECT_EQ(CountPixels(canvas, kBlack), 4 * 5);
  EXPECT_EQ(canvas.Pixel(2, 3), kBlack);
  EXPECT_EQ(canvas.Pixel(5, 7), kBlack);
  EXPECT_EQ(canvas.Pixel(6, 7), kFace);
  EXPECT_EQ(canvas.Pixel(5, 8), kFace);
  canvas.FillRect(-10, -10, 100, 100);  // clipped, no fault
  EXPECT_EQ(CountPixels(canvas, kBlack), 40 * 30);
}

TEST(Canvas, TextHasAnOpaqueBackgroundIncludingTrailingBlanks) {
  Canvas canvas(120, 40, kFace, WindowGlyphs());
  canvas.SetBrushColor(kRed);
  canvas.FillRect(0, 0, 120, 40);
  canvas.TextOut(10, 5, "80 ");
  int advance = canvas.TextWidth("80 ");
  int height = canvas.TextHeight();
  EXPECT_GT(advance, canvas.TextWidth("80")) << "the trailing blank has an advance";
  // Every pixel of the text's box is either text (dark) or window colour;
  // none of the red below survives inside it, also under the blank.
  for (int y = 5; y < 5 + height; ++y) {
    for (int x = 10; x < 10 + advance; ++x) {
      ASSERT_NE(canvas.Pixel(x, y), kRed) << x << "," << y;
    }
  }
  EXPECT_EQ(canvas.Pixel(10 + advance - 1, 5), kFace) << "blank area is window colour";
  EXPECT_EQ(canvas.Pixel(10 + advance, 5), kRed) << "nothing right of the advance";
  EXPECT_EQ(canvas.Pixel(9, 5), kRed) << "nothing left of the corner";
  EXPECT_EQ(canvas.Pixel(10, 5 + height), kRed) << "nothing below the line";
  // Some dark text pixels exist.
  int dark = 0;
  for (int y = 5; y < 5 + height; ++y)
    for (int x = 10; x < 10 + advance; ++x) dark += qGray(canvas.Pixel(x, y)) < 100;
  EXPECT_GT(dark, 5);
}

}  // namespace
