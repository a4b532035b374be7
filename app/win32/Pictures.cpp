/*
 * Paints a small loudspeaker into a new bitmap through a temporary memory DC. The speaker goes
 * down first, then either the waves or the cross over it, so the later shapes cover the earlier
 * one. Each helper puts back what it found selected before deleting its own pens and brushes,
 * because GDI does not delete an object that is still selected.
 */
#include "app/win32/Pictures.h"

namespace {

constexpr int kSize = 21;

void DrawSpeaker(HDC dc) {
  HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, black);
  HBRUSH dark = CreateSolidBrush(RGB(128, 128, 128));
  HGDIOBJ oldBrush = SelectObject(dc, dark);
  Rectangle(dc, 2, 7, 7, 15);  // the magnet box
  HBRUSH light = CreateSolidBrush(RGB(192, 192, 192));
  SelectObject(dc, light);
  const POINT cone[] = {{6, 7}, {11, 2}, {11, 18}, {6, 14}};
  Polygon(dc, cone, 4);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(light);
  DeleteObject(dark);
  DeleteObject(black);
}

void DrawWaves(HDC dc) {
  HPEN navy = CreatePen(PS_SOLID, 1, RGB(0, 0, 128));
  HGDIOBJ oldPen = SelectObject(dc, navy);
  for (int k = 0; k < 3; ++k) {
    // Radii 3, 6 and 9 around (11, 10). The largest box ends at x = 21, which GDI excludes, so the
    // arc still fits the picture.
    const int r = 3 + 3 * k;
    // Arcs drawn counter-clockwise from the lower right to the upper right.
    Arc(dc, 11 - r, 10 - r, 11 + r + 1, 10 + r + 1, 11 + r, 10 + r, 11 + r, 10 - r);
  }
  SelectObject(dc, oldPen);
  DeleteObject(navy);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HPEN none = static_cast<HPEN>(GetStockObject(NULL_PEN));
  oldPen = SelectObject(dc, none);
  HGDIOBJ oldBrush = SelectObject(dc, red);
  Ellipse(dc, 15, 1, 21, 7);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(red);
}

void DrawSilence(HDC dc) {
  HPEN maroon = CreatePen(PS_SOLID, 2, RGB(128, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, maroon);
  MoveToEx(dc, 14, 8, nullptr);
  LineTo(dc, 19, 13);
  MoveToEx(dc, 19, 8, nullptr);
  LineTo(dc, 14, 13);
  SelectObject(dc, oldPen);
  DeleteObject(maroon);
}

}  // namespace

HBITMAP LoudspeakerPicture(bool sounding) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen DC: a new memory DC holds a monochrome bitmap, and one compatible with
  // that would lose the colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kSize, kSize);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all = {0, 0, kSize, kSize};
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  DrawSpeaker(dc);
  if (sounding) {
    DrawWaves(dc);
  } else {
    DrawSilence(dc);
  }
  // Deselected so that the caller can select the bitmap into another DC.
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}
