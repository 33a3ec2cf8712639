#pragma once

#include "data/location_service.h"
#include "platform/camera_frames.h"
#include "platform/image_capture.h"
#include "platform/url_opener.h"

#include <QObject>
#include <QString>

// The device's facilities that pages use (GPS, picture taking, the camera's frames, opening links) with the installation
// values that go with them. Made once by the composition root and handed down to the pages.
class DeviceFacilities : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString webMapsHost READ webMapsHost CONSTANT)
    Q_PROPERTY(CameraFrames* camera READ camera CONSTANT)

public:
    // Odometer and recorded route may differ by this much before a trip is flagged (percent).
    static constexpr double kDefaultOdometerTolerancePercent = 20.0;

    DeviceFacilities(LocationService* location, ImageCapture* imageCapture, UrlOpener* urlOpener,
                     QString webMapsHost, double odometerTolerancePercent = kDefaultOdometerTolerancePercent,
                     CameraFrames* camera = nullptr, QObject* parent = nullptr)
        : QObject(parent), m_location(location), m_imageCapture(imageCapture), m_urlOpener(urlOpener),
          m_camera(camera), m_webMapsHost(std::move(webMapsHost)),
          m_odometerTolerancePercent(odometerTolerancePercent)
    {
    }

    // Never null: a device without GPS has a LocationService over no source.
    LocationService* location() const { return m_location; }
    // Null where nothing can take pictures.
    ImageCapture* imageCapture() const { return m_imageCapture; }
    // Null where the platform cannot open links.
    UrlOpener* urlOpener() const { return m_urlOpener; }
    // Null where the build has no camera access; otherwise ask isAvailable().
    CameraFrames* camera() const { return m_camera; }
    const QString& webMapsHost() const { return m_webMapsHost; }
    double odometerTolerancePercent() const { return m_odometerTolerancePercent; }

private:
    LocationService* m_location;
    ImageCapture* m_imageCapture;
    UrlOpener* m_urlOpener;
    CameraFrames* m_camera;
    QString m_webMapsHost;
    double m_odometerTolerancePercent;
};
