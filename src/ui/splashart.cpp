/*
 * Paints the splash picture from code with QPainter, back to front: the backdrop first, then the
 * title block, then the module with its leads, terminals, name plate and lamps. The helpers share
 * one painter and set pen, brush and font without restoring them, so each must choose its own
 * before drawing. Positions are fixed picture coordinates, mostly offsets from the module's body
 * rectangle. Translated captions use the language in force at the call, so that has to be set up
 * beforehand.
 */
#include "ui/splashart.h"

#include "report/fonts.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace vx16t {

namespace {

// Divides the terminal strip and sizes the colour table below. A larger value would leave the
// added leads with default, invalid colours; a smaller one does not compile.
constexpr int kChannels = 8;

const QColor kInk(0x1d, 0x27, 0x33);
const QColor kHousing(0xe9, 0xec, 0xef);
const QColor kHousingEdge(0x9a, 0xa3, 0xad);
const QColor kTerminalBlock(0x2f, 0x8f, 0x4e);
const QColor kAccent(0xf0, 0x8a, 0x24);

// Thermocouple leads: the positive lead of each pair in its own colour, the negative one red
// (the usual colour code puts red on the negative lead).
const QColor kLeadColours[kChannels] = {
    QColor(0xf2, 0xc2, 0x1a), QColor(0xf2, 0xc2, 0x1a), QColor(0x2c, 0x6f, 0xd8),
    QColor(0x2c, 0x6f, 0xd8), QColor(0x7b, 0x4d, 0xb8), QColor(0x7b, 0x4d, 0xb8),
    QColor(0x3a, 0x3a, 0x3a), QColor(0x3a, 0x3a, 0x3a),
};

// Only the gradient follows the position of area; the grid and the trace are placed from 0, so
// area has to start at the origin.
void drawBackground(QPainter& p, const QRectF& area)
{
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0, QColor(0x0f, 0x2a, 0x52));
    sky.setColorAt(1, QColor(0x1f, 0x5a, 0x9a));
    p.fillRect(area, sky);

    // A faint grid, like the paper of a chart recorder.
    p.setPen(QPen(QColor(255, 255, 255, 18), 1));
    for (int x = 0; x <= area.width(); x += 32)
        p.drawLine(QPointF(x, 0), QPointF(x, area.height()));
    for (int y = 0; y <= area.height(); y += 32)
        p.drawLine(QPointF(0, y), QPointF(area.width(), y));

    // A temperature trace rising and settling.
    QPainterPath trace;
    trace.moveTo(0, 560);
    trace.cubicTo(180, 560, 220, 430, 360, 420);
    // Leaves the joint at (360, 420) with nearly the slope the first curve arrived with (-8/120
    // against -10/140), so no kink shows.
    trace.cubicTo(480, 412, 600, 440, 800, 436);
    p.setPen(QPen(QColor(0xff, 0x9d, 0x3b, 150), 3));
    // With a brush set, drawPath would fill the open curve as if it were closed.
    p.setBrush(Qt::NoBrush);
    p.drawPath(trace);
}

void drawTitle(QPainter& p)
{
    p.setPen(Qt::white);
    QFont name = SongtiFont(54, true);
    // Replaces the font families but keeps the size; the Chinese face comes last, as a fallback.
    // The spacing below stays with this font object, so the later lines are set normally.
    name.setFamilies({"DejaVu Sans", "Liberation Sans", "WenQuanYi Micro Hei"});
    name.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    p.setFont(name);
    p.drawText(QRectF(40, 34, 720, 90), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("VX16-T"));

    p.setPen(QColor(0xd6, 0xe6, 0xff));
    p.setFont(SongtiFont(20));
    p.drawText(QRectF(44, 124, 720, 40), Qt::AlignLeft | Qt::AlignVCenter,
               QCoreApplication::translate("splash", "八通道热电偶温度变送模块"));
    p.setFont(SongtiFont(12));
    p.drawText(QRectF(46, 164, 720, 28), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Modbus RTU  ·  RS-485  ·  K / J / E / T / S / B / N / R"));

    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawRect(QRectF(46, 200, 120, 5));
}

// One screw terminal seen from the front: a square opening with a slotted screw head.
void drawTerminal(QPainter& p, const QPointF& centre)
{
    p.setPen(QPen(QColor(0x1b, 0x4f, 0x2c), 1.5));
    p.setBrush(QColor(0x23, 0x6e, 0x3c));
    p.drawRoundedRect(QRectF(centre.x() - 12, centre.y() - 12, 24, 24), 3, 3);
    // The focal point lies 3 up and left of the centre, which puts the highlight there and makes
    // the head look lit from that side.
    QRadialGradient metal(centre, 9, centre - QPointF(3, 3));
    metal.setColorAt(0, QColor(0xf4, 0xf4, 0xf4));
    metal.setColorAt(1, QColor(0x8c, 0x93, 0x9a));
    p.setBrush(metal);
    p.setPen(QPen(QColor(0x55, 0x5b, 0x61), 1));
    p.drawEllipse(centre, 8.5, 8.5);
    p.setPen(QPen(QColor(0x44, 0x48, 0x4d), 2));
    p.drawLine(centre + QPointF(-5.5, 5.5), centre + QPointF(5.5, -5.5));
}

void drawLed(QPainter& p, const QPointF& centre, const QColor& colour, const QString& label)
{
    QRadialGradient glow(centre, 7);
    glow.setColorAt(0, colour.lighter(160));
    glow.setColorAt(1, colour);
    p.setPen(QPen(colour.darker(150), 1));
    p.setBrush(glow);
    p.drawEllipse(centre, 5.5, 5.5);
    p.setPen(kInk);
    p.setFont(SongtiFont(8));
    // The label box is 16 high and centred on the lamp, so both share one middle line.
    p.drawText(QRectF(centre.x() + 10, centre.y() - 8, 50, 16), Qt::AlignLeft | Qt::AlignVCenter,
               label);
}

void drawModule(QPainter& p)
{
    const QRectF body(150, 300, 500, 250);

    // DIN rail behind the module.
    p.setPen(Qt::NoPen);
    QLinearGradient rail(0, 405, 0, 445);
    rail.setColorAt(0, QColor(0xc9, 0xce, 0xd3));
    rail.setColorAt(1, QColor(0x7f, 0x87, 0x8f));
    p.setBrush(rail);
    // Wider than the body, which is painted over it: only x 60 to 150 and 650 to 740 stay visible
    // on either side.
    p.drawRect(QRectF(60, 405, 680, 40));

    // Housing with a soft shadow.
    p.setBrush(QColor(0, 0, 0, 70));
    // Relies on the pen still being off from the rail; an outline would give the shadow a hard
    // edge.
    p.drawRoundedRect(body.translated(8, 10), 14, 14);
    QLinearGradient shell(body.topLeft(), body.bottomLeft());
    shell.setColorAt(0, kHousing.lighter(104));
    shell.setColorAt(1, kHousing.darker(110));
    p.setBrush(shell);
    p.setPen(QPen(kHousingEdge, 2));
    p.drawRoundedRect(body, 14, 14);

    // Top strip: eight input pairs, + and - of each channel.
    const QRectF strip(body.left() + 16, body.top() + 14, body.width() - 32, 62);
    p.setPen(QPen(kTerminalBlock.darker(140), 1.5));
    p.setBrush(kTerminalBlock);
    p.drawRoundedRect(strip, 6, 6);
    // The strip is 500 - 32 = 468 wide, so a pair gets 58.5. The centres at 0.3 and 0.7 lie 23.4
    // apart, about one terminal's width, and the next pair starts 35.1 further on, which keeps the
    // pairs distinct.
    const double pairWidth = strip.width() / kChannels;
    for (int ch = 0; ch < kChannels; ++ch) {
        const double x0 = strip.left() + ch * pairWidth;
        const QPointF plus(x0 + pairWidth * 0.3, strip.top() + 31);
        const QPointF minus(x0 + pairWidth * 0.7, strip.top() + 31);

        // The leads of the thermocouple, running up out of the picture's module.
        p.setPen(QPen(kLeadColours[ch], 4, Qt::SolidLine, Qt::RoundCap));
        // Odd channels reach 8 higher, to 242 instead of 250. The dark block above takes the same
        // offset (218 to 236 instead of 226 to 244), so change both together; 218 still clears the
        // title's accent bar, which ends at 205.
        p.drawLine(plus, QPointF(plus.x(), 250 - (ch % 2) * 8));
        p.setPen(QPen(QColor(0xd8, 0x2b, 0x2b), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(minus, QPointF(minus.x(), 250 - (ch % 2) * 8));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x33, 0x33, 0x33));
        p.drawRoundedRect(QRectF(x0 + pairWidth * 0.18, 226 - (ch % 2) * 8, pairWidth * 0.64, 18),
                          4, 4);

        // Drawn after the leads, so that the screw heads cover their lower ends.
        drawTerminal(p, plus);
        drawTerminal(p, minus);

        p.setPen(kInk);
        p.setFont(SongtiFont(9, true));
        p.drawText(QRectF(x0, strip.bottom() + 4, pairWidth, 18), Qt::AlignCenter,
                   QStringLiteral("CH%1").arg(ch + 1));
        p.setFont(SongtiFont(8));
        p.drawText(QRectF(x0, strip.bottom() + 20, pairWidth, 14), Qt::AlignCenter,
                   QStringLiteral("+   −"));
    }

    // Name plate.
    const QRectF plate(body.left() + 24, body.top() + 126, 270, 92);
    p.setPen(QPen(QColor(0xb4, 0xbb, 0xc2), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(plate, 6, 6);
    p.setPen(kInk);
    p.setFont(SongtiFont(22, true));
    p.drawText(QRectF(plate.left() + 14, plate.top() + 8, 250, 40),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("VX16-T"));
    p.setFont(SongtiFont(10));
    p.drawText(QRectF(plate.left() + 14, plate.top() + 48, 250, 18),
               Qt::AlignLeft | Qt::AlignVCenter,
               QCoreApplication::translate("splash", "热电偶 × 8  →  Modbus RTU"));
    p.drawText(QRectF(plate.left() + 14, plate.top() + 66, 250, 18),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("24 V DC   RS-485"));
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawRect(QRectF(plate.right() - 10, plate.top() + 10, 4, plate.height() - 20));

    // Status lights.
    drawLed(p, QPointF(body.left() + 340, body.top() + 140), QColor(0x2e, 0xc4, 0x4b),
            QStringLiteral("PWR"));
    drawLed(p, QPointF(body.left() + 340, body.top() + 168), QColor(0xff, 0xb0, 0x1f),
            QStringLiteral("RUN"));
    drawLed(p, QPointF(body.left() + 340, body.top() + 196), QColor(0x2f, 0x9b, 0xff),
            QStringLiteral("COM"));

    // Bottom strip: power and the serial line.
    const QRectF bottom(body.left() + 330, body.bottom() - 40, 150, 30);
    p.setPen(QPen(kTerminalBlock.darker(140), 1.5));
    p.setBrush(kTerminalBlock);
    p.drawRoundedRect(bottom, 5, 5);
    // The strip starts at x 480, so the centres fall at 499, 536.5, 574 and 611.5, leaving about 7
    // free at both ends. The caption to the left names them in the same order.
    for (int i = 0; i < 4; ++i)
        drawTerminal(p, QPointF(bottom.left() + 19 + i * 37.5, bottom.center().y()));
    p.setPen(kInk);
    p.setFont(SongtiFont(8));
    p.drawText(QRectF(bottom.left() - 110, bottom.top(), 104, 30),
               Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("V+  V-  A  B"));
}

} // namespace

QPixmap SplashPicture()
{
    QPixmap picture(kSplashPictureWidth, kSplashPictureHeight);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A new pixmap has undefined content, so this opaque fill must cover the whole picture and
    // come first.
    drawBackground(p, QRectF(0, 0, kSplashPictureWidth, kSplashPictureHeight));
    drawTitle(p);
    drawModule(p);
    return picture;
}

} // namespace vx16t
