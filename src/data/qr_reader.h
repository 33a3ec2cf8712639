#pragma once

#include "models/nfe_data.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

// QR codes in pictures: camera frames and image files. Every function may run on any thread.
namespace QrReader {

// The texts of the QR codes found, in the order the decoder reports them (rotated, tilted and
// downscaled codes included). Any image format: converted to 8-bit grey here.
QStringList decodeTexts(const QImage& image);

// The receipt data of the first code whose text is a receipt address.
std::optional<NfeData> readNfce(const QImage& image);

// The text of the first code of an image file (PNG, JPEG...; EXIF orientation applied) that is a
// receipt address, or an empty text. The file is decoded and searched on a worker thread.
QCoro::Task<QString> readNfceTextFromBytes(QByteArray imageFileBytes);

// The receipt data of an image file, read as readNfceTextFromBytes does.
QCoro::Task<std::optional<NfeData>> readNfceFromBytes(QByteArray imageFileBytes);

} // namespace QrReader
