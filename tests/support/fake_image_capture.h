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
        // A copy: GCC 12 moves a member named in co_return, which would empty the answer for the next call.
        std::optional<QByteArray> copy = answer;
        co_return copy;
    }

    std::optional<QByteArray> answer;
    QStringList titles;
};
