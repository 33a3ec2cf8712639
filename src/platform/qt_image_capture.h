#pragma once

#include "platform/image_capture.h"

// Pictures through an image file chooser, as on desktop. Phones should take the picture with the
// rear camera instead; that path is not built yet, so they get the platform's chooser as well.
class QtImageCapture : public ImageCapture
{
public:
    static QString fileFilter();

    QCoro::Task<std::optional<QByteArray>> pickImage(QString title) override;
};
