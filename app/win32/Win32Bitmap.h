// 32-bit pixels with GDI: the format of a top-down 32-bit bitmap, and a DIB
// section of that format to draw into or copy the screen into.
#pragma once

#include <windows.h>

#include <cstdint>

// 32 bits a pixel (0x00RRGGBB as a word), rows from the top.
BITMAPINFO TopDownFormat(int width, int height);

// A DIB section of TopDownFormat selected into its own memory DC, which is
// compatible with `like` (the screen when null).
class DibSection {
 public:
  DibSection(int width, int height, HDC like = nullptr);
  ~DibSection();
  DibSection(const DibSection&) = delete;
  DibSection& operator=(const DibSection&) = delete;

  HDC dc() const { return dc_; }
  // The pixels, rows from the top: after drawing into the DC, GdiFlush()
  // before reading them.
  const uint32_t* Pixels() const { return bits_; }
  uint32_t At(int x, int y) const { return bits_[static_cast<size_t>(y) * width_ + x]; }
  // Sets every pixel, once GDI has finished drawing.
  void Fill(uint32_t pixel);

 private:
  int width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  uint32_t* bits_ = nullptr;
};
