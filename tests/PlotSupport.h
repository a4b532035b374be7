// Helpers of the plot tests: a canvas the size of the client area, text
// compared against the canvas's own rendering of the expected string, pixel
// queries, and window controls without a window.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Platform.h"
#include "core/WindowControls.h"
#if defined(_WIN32)
#include "app/win32/Win32GlyphAtlas.h"
#else
#include <QFont>

#include "app/qt/QtGlyphAtlas.h"
#endif
#include "views/Canvas.h"

namespace plot_test {

constexpr int kWidth = 565;
constexpr int kHeight = 507;
constexpr Rgb kFace = MakeRgb(239, 239, 239);

inline Canvas ClientCanvas() { return Canvas(kWidth, kHeight, kFace, WindowGlyphs()); }

// Whether the box of `text` placed at (x, y) shows exactly what the canvas
// draws for that text on a clear background.
inline ::testing::AssertionResult ShowsText(const Canvas& canvas, int x, int y,
                                            std::string_view text) {
  Canvas reference(canvas.Width(), canvas.Height(), canvas.WindowColor(), WindowGlyphs());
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

// The window's controls as plain values: what the plot and recording code
// read and make visible, without a window.
class FakeControls final : public WindowControls {
 public:
  static constexpr int kCount = kComponentCount;
  std::array<std::string, kCount> text{};
  std::array<bool, kCount> checked{};
  std::array<int, kCount> position{};
  std::array<bool, kCount> visible{};
  int repaints = 0;

  std::string& TextOf(Control c) { return text[static_cast<int>(c)]; }
  bool& CheckedOf(Control c) { return checked[static_cast<int>(c)]; }
  int& PositionOf(Control c) { return position[static_cast<int>(c)]; }

  std::string Text(Control c) const override { return text[static_cast<int>(c)]; }
  void SetText(Control c, std::string_view t) override { text[static_cast<int>(c)] = t; }
  bool Checked(Control c) const override { return checked[static_cast<int>(c)]; }
  void SetChecked(Control c, bool v) override { checked[static_cast<int>(c)] = v; }
  int Position(Control c) const override { return position[static_cast<int>(c)]; }
  void SetPosition(Control c, int p) override { position[static_cast<int>(c)] = p; }
  bool Visible(Control c) const override { return visible[static_cast<int>(c)]; }
  void SetVisible(Control c, bool v) override { visible[static_cast<int>(c)] = v; }
  void StopTimer() override {}
  void RepaintNow() override { ++repaints; }
};

// Records waits and messages instead of sleeping or blocking, and runs a
// hook inside each: where the real platform blocks, or runs the nested event
// loop of a message box in which timer ticks arrive.
class HookPlatform final : public Platform {
 public:
  HookPlatform() { SetPlatform(this); }
  ~HookPlatform() override { SetPlatform(nullptr); }
  HookPlatform(const HookPlatform&) = delete;
  HookPlatform& operator=(const HookPlatform&) = delete;

  void Sleep(int milliseconds) override {
    sleeps.push_back(milliseconds);
    if (duringWait) duringWait();
  }
  std::string CurrentDirectory() override { return currentDirectory; }
  void ShowMessage(const std::string& text) override {
    messages.push_back(text);
    if (duringMessage) duringMessage();
  }

  std::vector<int> sleeps;
  std::vector<std::string> messages;
  std::string currentDirectory = "/lab";
  std::function<void()> duringWait, duringMessage;
};

}  // namespace plot_test
