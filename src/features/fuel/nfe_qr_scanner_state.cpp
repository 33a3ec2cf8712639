/*
 * Drives the receipt QR scanner page from two sources, camera frames and a picked picture, and
 * sends both into accept, which hands back the first code and drops every later one. The camera in
 * use is remembered so stopCamera can detach exactly its connections; setDevice, accept and the
 * destructor all stop it. readImageTask checks a QPointer after each await because the page can be
 * destroyed while the picker or the decoder is pending.
 */
#include "nfe_qr_scanner_state.h"

#include "data/qr_reader.h"

NfeQrScannerState::NfeQrScannerState(QObject* parent) : QObject(parent)
{
    // Routing detected codes to accept gives camera scans the same once-only rule as picked
    // pictures.
    connect(&m_scanner, &NfeFrameScanner::detected, this, &NfeQrScannerState::accept);
}

NfeQrScannerState::~NfeQrScannerState()
{
    stopCamera();
}

QString NfeQrScannerState::noCodeMessage()
{
    return QStringLiteral("Nenhum QR Code de NFC-e encontrado na imagem.");
}

QString NfeQrScannerState::cameraFailedMessage(const QString& reason)
{
    return QStringLiteral("Nao foi possivel usar a camera: %1").arg(reason);
}

QString NfeQrScannerState::pickTitle()
{
    return QStringLiteral("Imagem do QR Code da nota fiscal");
}

void NfeQrScannerState::setDevice(DeviceFacilities* device)
{
    if (device == m_device)
        return;
    // The old device's camera is stopped before the swap so its frames no longer reach the
    // scanner.
    stopCamera();
    m_device = device;
    Q_EMIT deviceChanged();
}

CameraFrames* NfeQrScannerState::camera() const
{
    return m_device ? m_device->camera() : nullptr;
}

bool NfeQrScannerState::cameraAvailable() const
{
    CameraFrames* frames = camera();
    return frames && frames->isAvailable();
}

void NfeQrScannerState::startCamera(QObject* videoOutput)
{
    // Once a code has been handed back, starting again does nothing.
    if (m_resultReturned || !cameraAvailable())
        return;
    // Stopping first keeps a second start from doubling the frame connections.
    stopCamera();
    m_cameraInUse = camera();
    connect(m_cameraInUse, &CameraFrames::frameReady, &m_scanner, &NfeFrameScanner::offer);
    connect(m_cameraInUse, &CameraFrames::failed, this,
            [this](const QString& reason) { setMessage(cameraFailedMessage(reason)); });
    m_cameraInUse->start(videoOutput);
}

void NfeQrScannerState::stopCamera()
{
    if (!m_cameraInUse)
        return;
    // Only the connections to this object and to the scanner are removed, leaving other listeners
    // of the camera in place.
    m_cameraInUse->disconnect(this);
    m_cameraInUse->disconnect(&m_scanner);
    m_cameraInUse->stop();
    m_cameraInUse = nullptr;
}

void NfeQrScannerState::readImage()
{
    readImageTask();
}

QCoro::Task<void> NfeQrScannerState::readImageTask()
{
    ImageCapture* capture = m_device ? m_device->imageCapture() : nullptr;
    if (m_resultReturned || m_readingImage || !capture)
        co_return;
    QPointer<NfeQrScannerState> self(this);
    setReadingImage(true);
    setMessage({});
    std::optional<QByteArray> picked;
    try {
        picked = co_await capture->pickImage(pickTitle());
    } catch (...) {
        // A failed pick is treated like a cancel.
        picked.reset();
    }
    if (!self)
        co_return;
    if (!picked) {
        // Cancelled: nothing to say.
        setReadingImage(false);
        co_return;
    }
    // An empty text means no receipt code was found in the picture.
    const QString text = co_await QrReader::readNfceTextFromBytes(std::move(*picked));
    if (!self)
        co_return;
    setReadingImage(false);
    if (text.isEmpty())
        setMessage(noCodeMessage());
    else
        accept(text);
}

void NfeQrScannerState::accept(const QString& rawText)
{
    // A later code, such as a frame that arrives after a picture was read, is dropped.
    if (m_resultReturned)
        return;
    // The flag is set before stopping and emitting, so a reentrant call from a slot of scanned is
    // ignored.
    m_resultReturned = true;
    stopCamera();
    setMessage({});
    Q_EMIT resultReturnedChanged();
    Q_EMIT scanned(rawText);
}

void NfeQrScannerState::setMessage(const QString& message)
{
    if (message == m_message)
        return;
    m_message = message;
    Q_EMIT messageChanged();
}

void NfeQrScannerState::setReadingImage(bool reading)
{
    if (reading == m_readingImage)
        return;
    m_readingImage = reading;
    Q_EMIT readingImageChanged();
}
