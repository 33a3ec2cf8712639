#pragma once

#include <QImage>
#include <QObject>
#include <QString>

// The device camera as a stream of pictures, with its live view shown on a QML VideoOutput item.
// Frames arrive on the object's thread as they are ready; a receiver that is slower than the
// camera should drop frames rather than queue them.
class CameraFrames : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~CameraFrames() override = default;

    // False where the device has no camera.
    virtual bool isAvailable() const = 0;
    // Opens the camera (rear one where there is a choice) and shows it on videoOutput (a
    // VideoOutput item; may be null: frames without a view). Starting a started camera moves
    // the view to the new output.
    virtual void start(QObject* videoOutput) = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void frameReady(const QImage& frame);
    // The camera could not be opened or stopped working.
    void failed(const QString& reason);
};
