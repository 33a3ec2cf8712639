/*
 * Renders PNG pictures for seed data: an instrument cluster showing a kilometre reading, and a
 * fuel receipt with litres, a total and a QR-like block. Both public functions paint on a QImage
 * with QPainter, write numbers through drawNumber, which lays out the characters and hands each
 * digit to drawDigit, and end by encoding the image with png. The receipt's line widths and QR
 * cells come from a generator seeded by the caller, so the same seed always gives the same
 * picture.
 */
#include "seed.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

namespace veloma::server {

namespace {

// Seven-segment digits drawn as shapes: the pictures need no fonts, so the server runs headless.
void drawDigit(QPainter& p, const QRectF& box, int digit, const QColor& on)
{
    // Bit i of an entry lights segs[i] below, so bit 0 is segment a and bit 6 is g.
    static const int segments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const double w = box.width();
    const double h = box.height();
    const double t = w * 0.16;   // stroke thickness
    const double x = box.left();
    const double y = box.top();
    // Each vertical segment runs from the edge of a horizontal bar to the edge of the middle bar;
    // for example, b ends at y + h/2 - t/2, which is exactly where g begins.
    const QRectF segs[7] = {
        {x + t, y, w - 2 * t, t},                    // a: top
        {x + w - t, y + t, t, h / 2 - 1.5 * t},      // b: top right
        {x + w - t, y + h / 2 + 0.5 * t, t, h / 2 - 1.5 * t},   // c: bottom right
        {x + t, y + h - t, w - 2 * t, t},            // d: bottom
        {x, y + h / 2 + 0.5 * t, t, h / 2 - 1.5 * t},    // e: bottom left
        {x, y + t, t, h / 2 - 1.5 * t},              // f: top left
        {x + t, y + h / 2 - t / 2, w - 2 * t, t},    // g: middle
    };
    // An out-of-range digit is clamped, so -1 draws as 0 and 12 draws as 9.
    const int mask = segments[std::clamp(digit, 0, 9)];
    for (int i = 0; i < 7; ++i) {
        QPainterPath path;
        path.addRoundedRect(segs[i], t / 2.5, t / 2.5);
        // Unlit segments are still filled, faintly, at alpha 28 of 255.
        p.fillPath(path, (mask & (1 << i)) ? on : QColor(on.red(), on.green(), on.blue(), 28));
    }
}

void drawNumber(QPainter& p, const QString& text, QPointF origin, double digitW, double digitH, const QColor& on)
{
    double x = origin.x();
    // Advances: a digit moves x by 1.3 digitW, a point or comma by 0.45 digitW, anything else by
    // 0.6 digitW; with digitW 16 from x 60, "12.5" puts its digits at 60, 80.8 and 108.8.
    for (QChar c : text) {
        if (c.isDigit()) {
            drawDigit(p, QRectF(x, origin.y(), digitW, digitH), c.digitValue(), on);
            x += digitW * 1.3;
        } else if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
            // The brush and pen stay set after return, so the caller's later fills use this
            // colour.
            p.setBrush(on);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(x + digitW * 0.12, origin.y() + digitH - digitW * 0.1), digitW * 0.1, digitW * 0.1);
            x += digitW * 0.45;
        } else {
            x += digitW * 0.6;
        }
    }
}

// Encodes in memory through a QBuffer over the returned array; no file is written.
QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// A negative km is shown as 0, and the reading is padded to at least six digits, e.g. 4213 becomes
// "004213".
QByteArray odometerPicture(qint64 km)
{
    QImage image(480, 300, QImage::Format_RGB32);
    image.fill(QColor(0x1E, 0x22, 0x28));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Instrument cluster: a round bezel and the odometer window.
    p.setPen(QPen(QColor(0x55, 0x5B, 0x66), 10));
    p.setBrush(QColor(0x10, 0x12, 0x16));
    p.drawEllipse(QPointF(240, 150), 200, 200);
    p.setPen(QPen(QColor(0xD0, 0xD4, 0xDA), 4));
    // Thirteen ticks from 210° down to -30° in 20° steps, on a ring of radius 170 to 185; y
    // subtracts the sine because image y grows downward.
    for (int i = 0; i <= 12; ++i) {
        const double a = (210 - i * 20) * M_PI / 180.0;
        p.drawLine(QPointF(240 + 170 * std::cos(a), 150 - 170 * std::sin(a)),
                   QPointF(240 + 185 * std::cos(a), 150 - 185 * std::sin(a)));
    }
    p.setPen(QPen(QColor(0xE5, 0x39, 0x35), 6, Qt::SolidLine, Qt::RoundCap));
    // The needle points at a fixed 2.4 radians whatever km is.
    p.drawLine(QPointF(240, 150), QPointF(240 + 150 * std::cos(2.4), 150 - 150 * std::sin(2.4)));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x06, 0x2A, 0x12));
    p.drawRoundedRect(QRectF(100, 190, 280, 70), 8, 8);
    const QString digits = QString::number(std::max<qint64>(0, km)).rightJustified(6, QLatin1Char('0'));
    // Six digits advancing 39 px from x 118: the last one ends at 343, inside the window that
    // spans 100 to 380.
    drawNumber(p, digits, QPointF(118, 202), 30, 46, QColor(0x7C, 0xFF, 0x9A));
    p.end();
    return png(image);
}

QByteArray receiptPicture(double liters, double total, quint32 seed)
{
    QRandomGenerator rng(seed);
    QImage image(360, 560, QImage::Format_RGB32);
    image.fill(QColor(0x8A, 0x8F, 0x96));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFB, 0xFA, 0xF5));
    p.drawRect(QRectF(30, 10, 300, 540));
    // Printed lines stand for the text of a fiscal coupon.
    p.setBrush(QColor(0x40, 0x40, 0x40));
    double y = 30;
    for (int i = 0; i < 14; ++i) {
        const double w = 80 + rng.bounded(180);
        p.drawRoundedRect(QRectF(i < 3 ? 180 - w / 2 : 50, y, w, 7), 2, 2);
        y += i == 2 || i == 8 ? 22 : 14;
    }
    p.setBrush(QColor(0x20, 0x20, 0x20));
    p.drawRect(QRectF(50, y + 4, 260, 2));
    drawNumber(p, QString::number(liters, 'f', 2), QPointF(60, y + 18), 16, 26, QColor(0x20, 0x20, 0x20));
    drawNumber(p, QString::number(total, 'f', 2), QPointF(60, y + 58), 22, 36, QColor(0x10, 0x10, 0x10));
    // A QR-like block with the three finder squares.
    const double cell = 6;
    const QPointF q(105, 380);
    // A 25 by 25 grid of 6 px cells spans 105 to 255 and is centred on the paper. The generator is
    // drawn for every cell, including finder cells, which then overwrite it with an outer ring, a
    // light ring and a 3 by 3 core.
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 25; ++c) {
            const bool finder = (r < 7 && c < 7) || (r < 7 && c > 17) || (r > 17 && c < 7);
            bool dark = rng.bounded(2) == 1;
            if (finder) {
                const int rr = r > 17 ? r - 18 : r;
                const int cc = c > 17 ? c - 18 : c;
                dark = rr == 0 || rr == 6 || cc == 0 || cc == 6 || (rr >= 2 && rr <= 4 && cc >= 2 && cc <= 4);
            }
            if (dark)
                p.drawRect(QRectF(q.x() + c * cell, q.y() + r * cell, cell, cell));
        }
    }
    p.end();
    return png(image);
}

} // namespace veloma::server
