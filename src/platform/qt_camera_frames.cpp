#include "platform/qt_camera_frames.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoSink>
#include <QtConcurrent/QtConcurrentRun>

QtCameraFrames::QtCameraFrames(QObject* parent) : CameraFrames(parent) {}

QtCameraFrames::~QtCameraFrames()
{
    stop();
    // The worker holds no pointer to this object, but the frame it converts belongs to the camera.
    m_conversion.waitForFinished();
}

bool QtCameraFrames::isAvailable() const
{
    // Asking the platform for its devices starts its device monitor: only when a page needs it.
    if (!m_available)
        m_available = !QMediaDevices::videoInputs().isEmpty();
    return *m_available;
}

void QtCameraFrames::start(QObject* videoOutput)
{
    if (!isAvailable()) {
        Q_EMIT failed(QStringLiteral("Nenhuma camera encontrada"));
        return;
    }
    if (!m_camera) {
        QCameraDevice device = QMediaDevices::defaultVideoInput();
        for (const QCameraDevice& input : QMediaDevices::videoInputs()) {
            if (input.position() == QCameraDevice::BackFace) {
                device = input;
                break;
            }
        }
        m_camera = std::make_unique<QCamera>(device);
        m_session = std::make_unique<QMediaCaptureSession>();
        m_session->setCamera(m_camera.get());
        connect(m_camera.get(), &QCamera::errorOccurred, this,
                [this](QCamera::Error error, const QString& text) {
                    if (error != QCamera::NoError)
                        Q_EMIT failed(text);
                });
    }
    if (m_sink)
        disconnect(m_sink, nullptr, this, nullptr);
    if (videoOutput) {
        m_session->setVideoOutput(videoOutput);
        m_sink = m_session->videoSink();
        m_ownSink.reset();
    } else {
        if (!m_ownSink)
            m_ownSink = std::make_unique<QVideoSink>();
        m_session->setVideoSink(m_ownSink.get());
        m_sink = m_ownSink.get();
    }
    if (m_sink)
        connect(m_sink, &QVideoSink::videoFrameChanged, this, &QtCameraFrames::takeFrame);
    m_camera->start();
}

void QtCameraFrames::stop()
{
    if (m_sink)
        disconnect(m_sink, nullptr, this, nullptr);
    if (m_camera)
        m_camera->stop();
}

void QtCameraFrames::takeFrame(const QVideoFrame& frame)
{
    if (!frame.isValid() || m_conversion.isRunning())
        return;
    m_conversion = QtConcurrent::run([this, frame] {
        const QImage image = frame.toImage();
        if (image.isNull())
            return;
        // Queued to this object: dropped if it is destroyed first (the destructor waits for us).
        QMetaObject::invokeMethod(
            this, [this, image] { Q_EMIT frameReady(image); }, Qt::QueuedConnection);
    });
}
