/*
 * Sets up 32-bit pixels that GDI and the program share: the DC draws into the bitmap, and bits_
 * points at the same memory.
 */
#include "app/win32/Win32Bitmap.h"

#include <algorithm>

BITMAPINFO TopDownFormat(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // negative: the top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

DibSection::DibSection(int width, int height, HDC like) : width_(width), height_(height) {
  const BITMAPINFO info = TopDownFormat(width, height);
  dc_ = CreateCompatibleDC(like);
  bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
  old_ = SelectObject(dc_, bitmap_);
}

DibSection::~DibSection() {
  // GDI does not delete a bitmap that is still selected, so the old one goes back first.
  SelectObject(dc_, old_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

void DibSection::Fill(uint32_t pixel) {
  // GDI batches its drawing; without the flush a pending call could land on top of the fill.
  GdiFlush();
  std::fill(bits_, bits_ + static_cast<size_t>(width_) * height_, pixel);
}
