// The part of the platform layer that needs Qt Multimedia: sound output and the camera. It is built as
// a module that the app loads with the first sound or camera use (platform/media_module.h), because
// Qt Multimedia and the audio libraries below it would otherwise load, and cost time, at every start.
// The module shares no code with the app: the app drives these objects through Qt's meta-object
// system, by the names of their invokable methods and signals.
#include <QAudioOutput>
#include <QBuffer>
#include <QCamera>
#include <QCameraDevice>
#include <QFuture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>
#include <optional>

namespace {

// WAV bytes played through QMediaPlayer + QAudioOutput, fed from a QBuffer.
class SoundOutput : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~SoundOutput() override
    {
        if (m_player)
            m_player->stop();
    }

    // 1: playing; 0: could not start; -1: starting, and startSettled() follows.
    Q_INVOKABLE int play(const QByteArray& wav)
    {
        QMediaPlayer* p = player();
        p->stop();
        QPointer<QBuffer> previous = m_buffer;
        m_buffer = new QBuffer(this);
        m_buffer->setData(wav);
        m_buffer->open(QIODevice::ReadOnly);
        // The URL only tells the backend the container format.
        p->setSourceDevice(m_buffer, QUrl(QStringLiteral("sound.wav")));
        if (previous)
            previous->deleteLater();
        p->play();
        // Some backends settle inside play().
        if (p->playbackState() == QMediaPlayer::PlayingState)
            return 1;
        if (p->error() != QMediaPlayer::NoError)
            return 0;
        return -1;
    }

Q_SIGNALS:
    void startSettled(bool started);

private:
    QMediaPlayer* player()
    {
        if (!m_player) {
            m_player = new QMediaPlayer(this);
            m_output = new QAudioOutput(this);
            m_player->setAudioOutput(m_output);
            connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
                if (state == QMediaPlayer::PlayingState)
                    Q_EMIT startSettled(true);
            });
            connect(m_player, &QMediaPlayer::errorOccurred, this, [this] { Q_EMIT startSettled(false); });
        }
        return m_player;
    }

    QPointer<QMediaPlayer> m_player;
    QPointer<QAudioOutput> m_output;
    QPointer<QBuffer> m_buffer;
};

// The camera. A frame is turned into a QImage on a worker thread (mapping and colour conversion take
// milliseconds per frame); frames that arrive while one is converted are dropped.
class CameraStream : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~CameraStream() override
    {
        stop();
        // The worker holds no pointer to this object, but the frame it converts belongs to the camera.
        m_conversion.waitForFinished();
    }

    Q_INVOKABLE bool isAvailable()
    {
        // Asking the platform for its devices starts its device monitor: only when a page needs it.
        if (!m_available)
            m_available = !QMediaDevices::videoInputs().isEmpty();
        return *m_available;
    }

    // The rear camera where there is a choice, shown on videoOutput (a VideoOutput item, or null).
    // The app asks isAvailable() first and says so when there is none.
    Q_INVOKABLE void start(QObject* videoOutput)
    {
        if (!isAvailable())
            return;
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
            connect(m_camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString& text) {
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
            connect(m_sink, &QVideoSink::videoFrameChanged, this, &CameraStream::takeFrame);
        m_camera->start();
    }

    Q_INVOKABLE void stop()
    {
        if (m_sink)
            disconnect(m_sink, nullptr, this, nullptr);
        if (m_camera)
            m_camera->stop();
    }

Q_SIGNALS:
    void frameReady(const QImage& frame);
    void failed(const QString& reason);

private:
    void takeFrame(const QVideoFrame& frame)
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

    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
    // Ours when no view was given; otherwise the view's own sink.
    std::unique_ptr<QVideoSink> m_ownSink;
    QPointer<QVideoSink> m_sink;
    QFuture<void> m_conversion;
    std::optional<bool> m_available;
};

} // namespace

// kind: "sound" or "camera". Null for any other kind.
extern "C" Q_DECL_EXPORT QObject* veloma_media_create(const char* kind, QObject* parent)
{
    const QByteArrayView k(kind);
    if (k == "sound")
        return new SoundOutput(parent);
    if (k == "camera")
        return new CameraStream(parent);
    return nullptr;
}

#include "media_module.moc"
