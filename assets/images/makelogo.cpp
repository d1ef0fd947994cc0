// Draws the built-in logo (assets/images/logo.png): a teal tile with an open ledger and a rising mark.
// Build and run once when the logo changes:
//   g++ -std=c++20 -fPIC makelogo.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/makelogo
//   QT_QPA_PLATFORM=offscreen /tmp/makelogo logo.png
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int size = 512;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Tile.
    QLinearGradient tile(0, 0, size, size);
    tile.setColorAt(0, QColor(0x00, 0x96, 0x88));
    tile.setColorAt(1, QColor(0x00, 0x4D, 0x40));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(16, 16, size - 32, size - 32), 104, 104);

    // Open ledger: two pages meeting at a spine.
    p.setBrush(QColor(0xFF, 0xFF, 0xFF));
    QPainterPath left;
    left.moveTo(256, 168);
    left.cubicTo(208, 136, 150, 128, 104, 140);
    left.lineTo(104, 372);
    left.cubicTo(150, 360, 208, 368, 256, 400);
    left.closeSubpath();
    QPainterPath right;
    right.moveTo(256, 168);
    right.cubicTo(304, 136, 362, 128, 408, 140);
    right.lineTo(408, 372);
    right.cubicTo(362, 360, 304, 368, 256, 400);
    right.closeSubpath();
    p.drawPath(left);
    p.setBrush(QColor(0xE0, 0xF2, 0xF1));
    p.drawPath(right);

    // Ruled lines on the left page.
    p.setPen(QPen(QColor(0x80, 0xCB, 0xC4), 10, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i) {
        const qreal y = 196 + i * 44;
        p.drawLine(QPointF(132, y), QPointF(228, y + 12));
    }

    // Rising mark on the right page.
    p.setPen(QPen(QColor(0x00, 0x69, 0x5C), 18, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath rise;
    rise.moveTo(286, 326);
    rise.lineTo(324, 282);
    rise.lineTo(350, 304);
    rise.lineTo(384, 222);
    p.drawPath(rise);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x00, 0x69, 0x5C));
    QPainterPath head;
    head.moveTo(396, 194);
    head.lineTo(398, 246);
    head.lineTo(358, 228);
    head.closeSubpath();
    p.drawPath(head);
    p.end();

    return image.save(QString::fromLocal8Bit(argc > 1 ? argv[1] : "logo.png")) ? 0 : 1;
}
