#include "data/qr_reader.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <ZXing/ReadBarcode.h>

#include <algorithm>

namespace QrReader {

namespace {

// Smaller pictures are not tried again at half size: a code in them would become too small.
constexpr int kHalfSizeRetryMinimum = 480;

QImage readImageFile(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Phone photos are stored sideways with an orientation tag.
    reader.setAutoTransform(true);
    return reader.read();
}

QString firstNfceText(const QStringList& texts)
{
    for (const QString& text : texts) {
        if (NfeData::parse(text))
            return text;
    }
    return {};
}

QStringList decodeGrey(const QImage& grey)
{
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    hints.setTryDownscale(true);
    QStringList texts;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (result.isValid())
            texts << QString::fromStdString(result.text());
    }
    return texts;
}

} // namespace

QStringList decodeTexts(const QImage& image)
{
    if (image.isNull())
        return {};
    QStringList texts = decodeGrey(image.format() == QImage::Format_Grayscale8
                                       ? image
                                       : image.convertToFormat(QImage::Format_Grayscale8));
    // The local threshold now and then misses a sharp code whose modules fall just so on the
    // pixel grid; the same picture at half size reads (a quarter of the work, only when nothing
    // was found).
    if (texts.isEmpty() && std::min(image.width(), image.height()) >= kHalfSizeRetryMinimum) {
        texts = decodeGrey(image.scaled(image.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_Grayscale8));
    }
    return texts;
}

std::optional<NfeData> readNfce(const QImage& image)
{
    const QString text = firstNfceText(decodeTexts(image));
    return text.isEmpty() ? std::nullopt : NfeData::parse(text);
}

QCoro::Task<QString> readNfceTextFromBytes(QByteArray imageFileBytes)
{
    QFuture<QString> future = QtConcurrent::run(
        [bytes = std::move(imageFileBytes)] { return firstNfceText(decodeTexts(readImageFile(bytes))); });
    co_return co_await future;
}

QCoro::Task<std::optional<NfeData>> readNfceFromBytes(QByteArray imageFileBytes)
{
    const QString text = co_await readNfceTextFromBytes(std::move(imageFileBytes));
    co_return text.isEmpty() ? std::nullopt : NfeData::parse(text);
}

} // namespace QrReader
