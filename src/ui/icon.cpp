#include "ui/icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vx16t {

namespace {

// A blue tile with a thermometer whose bulb glows red, and a wave for the serial line.
QPixmap drawIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);

    QLinearGradient tile(0, 0, 0, 64);
    tile.setColorAt(0, QColor(0x2b, 0x6c, 0xd6));
    tile.setColorAt(1, QColor(0x12, 0x3a, 0x8a));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    // thermometer: white tube, red column and bulb
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(18, 8, 12, 38), 6, 6);
    p.drawEllipse(QPointF(24, 48), 10, 10);
    p.setBrush(QColor(0xe0, 0x30, 0x20));
    p.drawRoundedRect(QRectF(21, 20, 6, 28), 3, 3);
    p.drawEllipse(QPointF(24, 48), 7, 7);

    // scale marks
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
    for (int y = 14; y <= 38; y += 8)
        p.drawLine(QPointF(33, y), QPointF(38, y));

    // a square wave: the serial line
    QPainterPath wave;
    wave.moveTo(38, 52);
    wave.lineTo(42, 52);
    wave.lineTo(42, 44);
    wave.lineTo(48, 44);
    wave.lineTo(48, 52);
    wave.lineTo(54, 52);
    wave.lineTo(54, 44);
    wave.lineTo(57, 44);
    p.setPen(QPen(QColor(0xff, 0xd0, 0x40), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
    return pixmap;
}

} // namespace

QIcon AppIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(drawIcon(size));
    return icon;
}

} // namespace vx16t
