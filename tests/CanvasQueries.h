// Pixel queries on a canvas, with no toolkit: text compared against the
// canvas's own rendering of the expected string with its own font, the
// columns and the count of pixels of a colour.
#pragma once

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "views/Canvas.h"

namespace plot_test {

constexpr int kWidth = 565;
constexpr int kHeight = 507;
constexpr Rgb kFace = MakeRgb(239, 239, 239);

// Whether the box of `text` placed at (x, y) shows exactly what the canvas
// draws for that text on a clear background.
inline ::testing::AssertionResult ShowsText(const Canvas& canvas, int x, int y,
                                            std::string_view text) {
  Canvas reference(canvas.Width(), canvas.Height(), canvas.WindowColor(), canvas.Glyphs());
  reference.TextOut(x, y, text);
  const int width = reference.TextWidth(text), height = reference.TextHeight();
  for (int py = y; py < y + height && py < canvas.Height(); ++py) {
    for (int px = x; px < x + width && px < canvas.Width(); ++px) {
      if (canvas.Pixel(px, py) != reference.Pixel(px, py)) {
        return ::testing::AssertionFailure()
               << "\"" << text << "\" at (" << x << "," << y << ") differs at (" << px << ","
               << py << ")";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Columns x (in [x0, x1]) whose pixel in row y has the colour.
inline std::vector<int> ColumnsWith(const Canvas& canvas, int y, Rgb colour, int x0 = 0,
                                    int x1 = kWidth - 1) {
  std::vector<int> xs;
  for (int x = x0; x <= x1; ++x)
    if (canvas.Pixel(x, y) == colour) xs.push_back(x);
  return xs;
}

inline int CountPixels(const Canvas& canvas, Rgb colour, int top = 0, int bottom = kHeight) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < canvas.Width(); ++x) n += canvas.Pixel(x, y) == colour;
  return n;
}

}  // namespace plot_test
