#pragma once

// Picture taking for tests: answers the bytes set by the test (nullopt as a cancelled chooser).

#include "platform/image_capture.h"

#include <QStringList>

class FakeImageCapture : public ImageCapture
{
public:
    QCoro::Task<std::optional<QByteArray>> pickImage(QString title) override
    {
        titles << title;
        co_return answer;
    }

    std::optional<QByteArray> answer;
    QStringList titles;
};
