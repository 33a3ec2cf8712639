/*
 * Decodes image bytes, applies the image's orientation metadata, narrows the image to a maximum
 * width, flattens transparency onto white and encodes it as JPEG at the given quality. Answers
 * nullopt when the bytes cannot be decoded or the JPEG cannot be written.
 */
#include "data/photo_preparation.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

std::optional<QByteArray> preparePhoto(const QByteArray& bytes, int maxWidth, int quality)
{
    QBuffer input;
    input.setData(bytes);
    if (!input.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&input);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;

    // A maxWidth of zero or less turns scaling off. Scaling keeps the aspect ratio, so 4000×3000
    // scaled to 1600 becomes 1600×1200.
    if (maxWidth > 0 && image.width() > maxWidth)
        image = image.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    // JPEG has no transparency: transparent parts become white, not black.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = flat;
    }

    QByteArray out;
    QBuffer output(&out);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, "jpeg");
    writer.setQuality(quality);
    // A failed encode gives nullopt rather than partial bytes.
    if (!writer.write(image))
        return std::nullopt;
    return out;
}
