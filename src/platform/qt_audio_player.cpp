#include "platform/qt_audio_player.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QCoroSignal>
#include <QFile>
#include <QMediaPlayer>

QtAudioPlayer::QtAudioPlayer(QObject* parent) : AudioPlayer(parent) {}

QtAudioPlayer::~QtAudioPlayer()
{
    if (m_player)
        m_player->stop();
}

QMediaPlayer* QtAudioPlayer::player()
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

QCoro::Task<bool> QtAudioPlayer::playWav(QByteArray wav)
{
    if (wav.isEmpty())
        co_return false;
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

    // Some backends settle inside play(); look before waiting for the signal.
    if (p->playbackState() == QMediaPlayer::PlayingState)
        co_return true;
    if (p->error() != QMediaPlayer::NoError)
        co_return false;
    QPointer<QtAudioPlayer> self(this);
    const auto settled = co_await qCoro(this, &QtAudioPlayer::startSettled, kStartLimit);
    if (!self)
        co_return false;
    co_return settled.value_or(false);
}

QCoro::Task<bool> QtAudioPlayer::playFile(QUrl source)
{
    QString path;
    if (source.scheme() == QLatin1String("qrc"))
        path = QLatin1Char(':') + source.path();
    else if (source.isLocalFile())
        path = source.toLocalFile();
    else
        path = source.toString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        co_return false;
    QByteArray bytes = file.readAll();
    co_return co_await playWav(std::move(bytes));
}
