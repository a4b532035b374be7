#include "views/Canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

Canvas::Canvas(int width, int height, QRgb windowColor, const QFont& font)
    : image_(width, height, QImage::Format_RGB32),
      windowColor_(windowColor),
      brush_(windowColor),
      font_(font) {
  image_.fill(windowColor);
}

QRgb Canvas::Pixel(int x, int y) const { return image_.pixel(x, y) | 0xff000000u; }

void Canvas::SetFont(const QFont& font) { font_ = font; }

void Canvas::FillRect(int left, int top, int right, int bottom) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, image_.width());
  bottom = std::min(bottom, image_.height());
  for (int y = top; y < bottom; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
    std::fill(row + left, row + right, brush_);
  }
}

void Canvas::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

void Canvas::LineTo(int x, int y) {
  int x0 = penX_, y0 = penY_;
  penX_ = x;
  penY_ = y;
  if (x0 == x) {  // vertical: the common case of the plots' bars
    if (x < 0 || x >= image_.width()) return;
    int step = y > y0 ? 1 : -1;
    for (int py = y0; py != y; py += step) Plot(x, py);
    return;
  }
  // Integer line algorithm, stepping along the major axis; the end point is
  // not painted.
  int dx = std::abs(x - x0), dy = std::abs(y - y0);
  int sx = x > x0 ? 1 : -1, sy = y > y0 ? 1 : -1;
  int error = dx - dy;
  while (x0 != x || y0 != y) {
    Plot(x0, y0);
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
  QFontMetrics metrics(font_);
  return metrics.horizontalAdvance(QString::fromLatin1(text.data(), static_cast<int>(text.size())));
}

int Canvas::TextHeight() const { return QFontMetrics(font_).height(); }

void Canvas::TextOut(int x, int y, std::string_view text) {
  QString string = QString::fromLatin1(text.data(), static_cast<int>(text.size()));
  QFontMetrics metrics(font_);
  QPainter painter(&image_);
  painter.setFont(font_);
  painter.fillRect(x, y, metrics.horizontalAdvance(string), metrics.height(), QColor(windowColor_));
  painter.setPen(QColor(kBlack));
  painter.drawText(x, y + metrics.ascent(), string);
}
