#pragma once

// A camera for tests: available or not as the test says; the test pushes the frames.

#include "platform/camera_frames.h"

#include <QPointer>

class FakeCameraFrames : public CameraFrames
{
    Q_OBJECT
public:
    using CameraFrames::CameraFrames;

    bool isAvailable() const override { return available; }
    void start(QObject* output) override
    {
        started = true;
        ++startCount;
        videoOutput = output;
    }
    void stop() override { started = false; }

    // Delivers a frame as the camera would (only while started).
    void push(const QImage& frame)
    {
        if (started)
            Q_EMIT frameReady(frame);
    }
    void fail(const QString& reason) { Q_EMIT failed(reason); }

    bool available = true;
    bool started = false;
    int startCount = 0;
    QPointer<QObject> videoOutput;
};
