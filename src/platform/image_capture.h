#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <optional>

// Takes a picture: the rear camera where the device has one, an image file chooser elsewhere.
class ImageCapture
{
public:
    virtual ~ImageCapture() = default;
    // The picked image's bytes as stored (any format Qt reads), or nullopt when the user cancelled or
    // the file could not be read. title: the chooser's caption.
    virtual QCoro::Task<std::optional<QByteArray>> pickImage(QString title) = 0;
};
