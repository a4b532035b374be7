#include "app/qt/Pictures.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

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

// The program's picture, app/KesvoTest.ico, which the Windows program
// carries as its icon resource too.
QIcon ApplicationIcon() { return QIcon(QStringLiteral(":/KesvoTest.ico")); }
