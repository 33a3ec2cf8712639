#include "platform/qt_camera_frames.h"

#include "platform/media_module.h"

QtCameraFrames::QtCameraFrames(QObject* parent) : CameraFrames(parent) {}

// The module's object is a child: it stops the camera and waits for its last conversion as it goes.
QtCameraFrames::~QtCameraFrames() = default;

QObject* QtCameraFrames::camera() const
{
    if (!m_cameraTried) {
        m_cameraTried = true;
        auto* self = const_cast<QtCameraFrames*>(this);
        m_camera = MediaModule::create("camera", self);
        if (m_camera) {
            connect(m_camera, SIGNAL(frameReady(QImage)), self, SIGNAL(frameReady(QImage)));
            connect(m_camera, SIGNAL(failed(QString)), self, SIGNAL(failed(QString)));
        }
    }
    return m_camera;
}

bool QtCameraFrames::isAvailable() const
{
    bool available = false;
    QObject* cam = camera();
    return cam && QMetaObject::invokeMethod(cam, "isAvailable", Qt::DirectConnection, Q_RETURN_ARG(bool, available))
           && available;
}

void QtCameraFrames::start(QObject* videoOutput)
{
    QObject* cam = camera();
    if (!cam || !QMetaObject::invokeMethod(cam, "start", Qt::DirectConnection, Q_ARG(QObject*, videoOutput)))
        Q_EMIT failed(QStringLiteral("Nenhuma camera encontrada"));
}

void QtCameraFrames::stop()
{
    if (m_camera)
        QMetaObject::invokeMethod(m_camera, "stop", Qt::DirectConnection);
}
