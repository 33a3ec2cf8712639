#pragma once

#include "data/device_facilities.h"
#include "data/nfe_frame_scanner.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// State of the receipt QR scanner page: the camera's frames go through the frame scanner until
// the first code that is a receipt address; where there is no camera, a picture chosen with the
// picture taker is searched instead. Either way scanned() is emitted once, with the code's text.
class NfeQrScannerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DeviceFacilities* device READ device WRITE setDevice NOTIFY deviceChanged)
    // The device has a camera to show and scan.
    Q_PROPERTY(bool cameraAvailable READ cameraAvailable NOTIFY deviceChanged)
    // A code was handed back; nothing else will be.
    Q_PROPERTY(bool resultReturned READ resultReturned NOTIFY resultReturnedChanged)
    // A chosen picture is being read.
    Q_PROPERTY(bool readingImage READ readingImage NOTIFY readingImageChanged)
    // Why the last picture or the camera gave nothing; empty otherwise.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)

public:
    explicit NfeQrScannerState(QObject* parent = nullptr);
    ~NfeQrScannerState() override;

    static QString noCodeMessage();
    static QString cameraFailedMessage(const QString& reason);
    // The chooser's caption.
    static QString pickTitle();

    DeviceFacilities* device() const { return m_device; }
    void setDevice(DeviceFacilities* device);
    bool cameraAvailable() const;
    bool resultReturned() const { return m_resultReturned; }
    bool readingImage() const { return m_readingImage; }
    const QString& message() const { return m_message; }

    // Shows the camera on videoOutput (a VideoOutput item) and scans its frames.
    Q_INVOKABLE void startCamera(QObject* videoOutput);
    Q_INVOKABLE void stopCamera();
    // Lets the user choose a picture and reads the first receipt code in it, off the UI thread.
    Q_INVOKABLE void readImage();
    QCoro::Task<void> readImageTask();

Q_SIGNALS:
    void deviceChanged();
    void resultReturnedChanged();
    void readingImageChanged();
    void messageChanged();
    void scanned(const QString& rawText);

private:
    CameraFrames* camera() const;
    void accept(const QString& rawText);
    void setMessage(const QString& message);
    void setReadingImage(bool reading);

    QPointer<DeviceFacilities> m_device;
    QPointer<CameraFrames> m_cameraInUse;
    NfeFrameScanner m_scanner;
    bool m_resultReturned = false;
    bool m_readingImage = false;
    QString m_message;
};
