#pragma once

#include "platform/camera_frames.h"

#include <QFuture>
#include <QPointer>
#include <QVideoFrame>
#include <memory>
#include <optional>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;

// The camera through Qt Multimedia. Nothing is opened before start(): building this object costs
// nothing at start-up. A frame is turned into a QImage on a worker thread (mapping and colour
// conversion take milliseconds per frame); frames that arrive while one is converted are dropped.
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
    void takeFrame(const QVideoFrame& frame);

    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
    // Ours when no view was given; otherwise the view's own sink.
    std::unique_ptr<QVideoSink> m_ownSink;
    QPointer<QVideoSink> m_sink;
    QFuture<void> m_conversion;
    mutable std::optional<bool> m_available;
};
