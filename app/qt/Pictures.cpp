#include "app/qt/Pictures.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <cmath>

namespace {

void DrawSpeaker(QPainter& p, double scale) {
  p.scale(scale, scale);
  p.setPen(QPen(Qt::black, 1.0));
  p.setBrush(QColor(128, 128, 128));
  // Magnet box and cone.
  p.drawRect(QRectF(2, 7, 4, 7));
  QPolygonF cone;
  cone << QPointF(6, 7) << QPointF(11, 2.5) << QPointF(11, 18.5) << QPointF(6, 14);
  p.setBrush(QColor(192, 192, 192));
  p.drawPolygon(cone);
}

}  // namespace

QPixmap LoudspeakerPicture(bool sounding) {
  QPixmap pixmap(21, 21);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, true);
  DrawSpeaker(p, 1.0);
  if (sounding) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 128), 1.2));
    for (int k = 0; k < 3; ++k) {
      double r = 3.0 + 2.6 * k;
      p.drawArc(QRectF(11 - r, 10.5 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 0, 0));
    p.drawEllipse(QRectF(15.5, 1.0, 4.5, 4.5));
  } else {
    // A silent speaker: a small cross where the waves would be.
    p.setPen(QPen(QColor(128, 0, 0), 1.4));
    p.drawLine(QPointF(14, 8), QPointF(19, 13));
    p.drawLine(QPointF(19, 8), QPointF(14, 13));
  }
  return pixmap;
}

QIcon ApplicationIcon() {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    // A scope screen with a sine trace and a speaker in front.
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0, 0, 128));
    p.drawRect(1, 1, 29, 21);
    p.setPen(QPen(QColor(0, 255, 0), 1));
    QPainterPath wave;
    for (int x = 3; x <= 28; ++x) {
      double y = 11.5 - 7.0 * std::sin((x - 3) * 0.5);
      if (x == 3) wave.moveTo(x, y); else wave.lineTo(x, y);
    }
    p.drawPath(wave);
    p.setPen(QPen(QColor(255, 0, 0), 1));
    p.drawLine(3, 11, 28, 11);
    p.translate(6, 14);
    DrawSpeaker(p, 0.85);
  }
  // Reduce to the 16 colours of the classic icon palette.
  QVector<QRgb> palette = {qRgb(0, 0, 0),       qRgb(128, 0, 0),     qRgb(0, 128, 0),
                           qRgb(128, 128, 0),   qRgb(0, 0, 128),     qRgb(128, 0, 128),
                           qRgb(0, 128, 128),   qRgb(192, 192, 192), qRgb(128, 128, 128),
                           qRgb(255, 0, 0),     qRgb(0, 255, 0),     qRgb(255, 255, 0),
                           qRgb(0, 0, 255),     qRgb(255, 0, 255),   qRgb(0, 255, 255),
                           qRgb(255, 255, 255)};
  QImage indexed = image.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither);
  QImage withAlpha = indexed.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (qAlpha(image.pixel(x, y)) == 0) withAlpha.setPixel(x, y, qRgba(0, 0, 0, 0));
  return QIcon(QPixmap::fromImage(withAlpha));
}
