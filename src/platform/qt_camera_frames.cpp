#include "platform/qt_camera_frames.h"

#include "platform/media_module.h"

QtCameraFrames::QtCameraFrames(QObject* parent) : CameraFrames(parent) {}

// The module's object is a child: it stops the camera and waits for its last conversion as it goes.
QtCameraFrames::~QtCameraFrames() = default;

QObject* QtCameraFrames::camera() const
{
    // Asked again after a failed load: the module loader remembers the failure, so that costs nothing.
    if (!m_camera) {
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
    if (!isAvailable()) {
        Q_EMIT failed(QStringLiteral("Nenhuma camera encontrada"));
        return;
    }
    QMetaObject::invokeMethod(m_camera, "start", Qt::DirectConnection, Q_ARG(QObject*, videoOutput));
}

void QtCameraFrames::stop()
{
    if (m_camera)
        QMetaObject::invokeMethod(m_camera, "stop", Qt::DirectConnection);
}
