/*
 * Paints the icon in a fixed 32-unit coordinate system that the painter scales to the requested
 * pixel size. PaintMainIcon works from back to front, panel first and coins last, so later shapes
 * cover what they overlap. MainIcon repeats that drawing once per size and gathers the results in
 * one QIcon.
 */
#include "CalcUnit/MainIcon.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QPointF>
#include <QRectF>

#include <array>

namespace quorvan {
namespace {

// Colours of the standard 16-colour palette.
const QColor kBlack(0, 0, 0);
const QColor kNavy(0, 0, 128);
const QColor kBlue(0, 0, 255);
const QColor kGray(128, 128, 128);
const QColor kSilver(192, 192, 192);
const QColor kWhite(255, 255, 255);

constexpr qreal kCoinWidth = 9.0;
constexpr qreal kCoinHeight = 4.0;
constexpr qreal kCoinStep = 2.0;

// The gray ellipse lies one unit lower and is drawn first, so the silver face leaves only its
// lower rim visible as the coin's edge.
void PaintCoin(QPainter& painter, QPointF centre) {
  const QRectF face(centre.x() - kCoinWidth / 2, centre.y() - kCoinHeight / 2, kCoinWidth, kCoinHeight);
  painter.setPen(QPen(kBlack, 0.8));
  painter.setBrush(kGray);
  painter.drawEllipse(face.translated(0, 1));
  painter.setBrush(kSilver);
  painter.drawEllipse(face);
  painter.setPen(QPen(kWhite, 0.8));
  painter.drawLine(QPointF(face.left() + 2.5, face.top() + 1.2), QPointF(face.right() - 3.5, face.top() + 1.2));
}

// Coins go from the bottom up, each face overlapping the coin beneath: three coins have their
// centres at y 28, 26 and 24.
void PaintStack(QPainter& painter, qreal centreX, int coins) {
  constexpr qreal kBottomCentreY = 28.0;
  for (int coin = 0; coin < coins; ++coin) PaintCoin(painter, QPointF(centreX, kBottomCentreY - coin * kCoinStep));
}

}  // namespace

QImage PaintMainIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, so it is cleared before anything is painted.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, size > 32);
  // Pen widths scale too: at size 64 a 1.0 pen is two pixels wide.
  painter.scale(size / 32.0, size / 32.0);

  // The chart panel with two faint grid lines.
  painter.setPen(QPen(kBlack, 1.0));
  painter.setBrush(kNavy);
  // The half-unit offsets centre a one-unit pen on whole pixels at size 32: the edge at 2.5 covers
  // 2 to 3.
  painter.drawRect(QRectF(2.5, 2.5, 27.0, 19.0));
  painter.setPen(QPen(kBlue, 1.0));
  painter.drawLine(QPointF(4.0, 8.5), QPointF(28.0, 8.5));
  painter.drawLine(QPointF(4.0, 14.5), QPointF(28.0, 14.5));

  // The line of the chart, rising to the right across the upper part.
  painter.setPen(QPen(kWhite, 1.5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  const std::array<QPointF, 7> zigZag = {QPointF(4.5, 17.5), QPointF(8.5, 12.5),  QPointF(11.5, 15.5),
                                         QPointF(16.5, 8.5), QPointF(19.5, 11.5), QPointF(23.5, 5.5),
                                         QPointF(27.5, 4.5)};
  painter.drawPolyline(zigZag.data(), static_cast<int>(zigZag.size()));

  // Three stacks in front of the panel, growing to the right.
  PaintStack(painter, 13.0, 3);
  PaintStack(painter, 20.0, 4);
  PaintStack(painter, 26.5, 6);

  // Two loose coins at the lower left.
  PaintCoin(painter, QPointF(5.0, 29.0));
  PaintCoin(painter, QPointF(4.5, 24.5));
  return image;
}

QIcon MainIcon() {
  QIcon icon;
  // QPixmap needs the GUI application object to exist first; PaintMainIcon alone uses only QImage.
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(QPixmap::fromImage(PaintMainIcon(size)));
  return icon;
}

}  // namespace quorvan
