#pragma once

// Pictures of receipt QR codes made on the spot (the code drawn with the QR writer of the decoding
// library), for the reader's tests and benchmarks.

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QRandomGenerator>
#include <QString>

namespace ReceiptPictures {

// A receipt printed in contingency: access key | QR version | environment | day | total | digest |
// token id | hash.
inline QString receiptAddress(const QString& total)
{
    return QStringLiteral("https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx?p=43240512345678000195650010000123459123456780"
                          "|2|1|15|%1|6a4f2b9c0d8e7f6a5b4c3d2e1f0a9b8c7d6e5f4a|1|0f3e5d7c9b1a2c4e6f8a0b2d4f6a8c0e2b4d6f8a")
        .arg(total);
}

inline const QString kForeign = QStringLiteral("https://example.com/promo?cupom=ABASTECA10");

// The code as black and white modules, one pixel each, with the quiet zone.
inline QImage qrCode(const QString& text)
{
    const ZXing::BitMatrix bits =
        ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(4).encode(text.toStdString(), 0, 0);
    QImage image(bits.width(), bits.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < bits.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < bits.width(); ++x)
            line[x] = bits.get(x, y) ? 0 : 255;
    }
    return image;
}

struct Placed
{
    QString text;
    QPointF centre;   // fraction of the picture
    double side;      // pixels
    double degrees;
};

// A picture of a receipt as a phone takes it: uneven paper with printed lines and sensor noise,
// the code tilted and scaled.
inline QImage photo(QSize size, const QList<Placed>& codes, quint32 seed = 7)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient paper(0, 0, size.width(), size.height());
    paper.setColorAt(0, QColor(214, 208, 196));
    paper.setColorAt(1, QColor(168, 160, 150));
    painter.fillRect(image.rect(), paper);
    QRandomGenerator random(seed);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 60; ++i) {
        painter.setBrush(QColor(60, 60, 60, 120));
        painter.drawRect(QRectF(random.bounded(size.width()), random.bounded(size.height()),
                                80 + random.bounded(400), 10 + random.bounded(8)));
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Placed& code : codes) {
        painter.save();
        painter.translate(code.centre.x() * size.width(), code.centre.y() * size.height());
        painter.rotate(code.degrees);
        painter.drawImage(QRectF(-code.side / 2, -code.side / 2, code.side, code.side), qrCode(code.text));
        painter.restore();
    }
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(random.bounded(41)) - 20;
            const QRgb p = line[x];
            line[x] = qRgb(qBound(0, qRed(p) + n, 255), qBound(0, qGreen(p) + n, 255), qBound(0, qBlue(p) + n, 255));
        }
    }
    return image;
}

inline QByteArray fileBytes(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

} // namespace ReceiptPictures
