#pragma once

#include "platform/camera_frames.h"

#include <QPointer>

// The camera through Qt Multimedia, in the media module. Nothing is loaded or opened before the
// first question: building this object costs nothing at start-up. Without the module there is no
// camera.
class QtCameraFrames : public CameraFrames
{
    Q_OBJECT
public:
    explicit QtCameraFrames(QObject* parent = nullptr);
    ~QtCameraFrames() override;

    bool isAvailable() const override;
    void start(QObject* videoOutput) override;
    void stop() override;

private:
    QObject* camera() const;

    mutable QPointer<QObject> m_camera;
};
