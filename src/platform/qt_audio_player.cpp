/*
 * Plays sounds through a media-module object, created on first use as a child and called only by
 * name through the meta-object system. Its startSettled is relayed as this player's own, so
 * playWav can await it.
 */
#include "platform/qt_audio_player.h"

#include "platform/media_module.h"

#include <QCoroSignal>
#include <QFile>

QtAudioPlayer::QtAudioPlayer(QObject* parent) : AudioPlayer(parent) {}

// The module's object is a child: it stops playing as it goes.
QtAudioPlayer::~QtAudioPlayer() = default;

QObject* QtAudioPlayer::output()
{
    // Asked again after a failed load: the module loader remembers the failure, so that costs nothing.
    if (!m_output) {
        m_output = MediaModule::create("sound", this);
        if (m_output)
            connect(m_output, SIGNAL(startSettled(bool)), this, SIGNAL(startSettled(bool)));
    }
    return m_output;
}

QCoro::Task<bool> QtAudioPlayer::playWav(QByteArray wav)
{
    if (wav.isEmpty())
        co_return false;
    QObject* out = output();
    int state = 0;
    if (!out || !QMetaObject::invokeMethod(out, "play", Qt::DirectConnection, Q_RETURN_ARG(int, state),
                                           Q_ARG(QByteArray, wav)))
        co_return false;
    // A result of 0 or more is final, and only 1 counts as playing. A negative result means the
    // answer comes later through startSettled, awaited for at most kStartLimit.
    if (state >= 0)
        co_return state == 1;
    QPointer<QtAudioPlayer> self(this);
    const auto settled = co_await qCoro(this, &QtAudioPlayer::startSettled, kStartLimit);
    // The player may be destroyed during the wait. A timed-out wait gives nullopt, hence
    // value_or(false).
    if (!self)
        co_return false;
    co_return settled.value_or(false);
}

QCoro::Task<bool> QtAudioPlayer::playFile(QUrl source)
{
    QString path;
    // A qrc URL becomes the ":/..." path QFile reads. Any other non-local URL is tried as plain
    // text.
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
