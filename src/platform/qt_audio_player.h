#pragma once

#include "platform/audio_player.h"

#include <QPointer>
#include <chrono>

class QAudioOutput;
class QBuffer;
class QMediaPlayer;

// AudioPlayer on Qt Multimedia (QMediaPlayer + QAudioOutput), fed from a QBuffer so that in-memory
// WAV bytes and resource files take the same path.
class QtAudioPlayer : public AudioPlayer
{
    Q_OBJECT
public:
    // Longest wait for playback to start; without an audio device some backends never answer.
    static constexpr std::chrono::milliseconds kStartLimit{3000};

    explicit QtAudioPlayer(QObject* parent = nullptr);
    ~QtAudioPlayer() override;

    QCoro::Task<bool> playWav(QByteArray wav) override;
    QCoro::Task<bool> playFile(QUrl source) override;

Q_SIGNALS:
    void startSettled(bool started);

private:
    QMediaPlayer* player();

    QPointer<QMediaPlayer> m_player;
    QPointer<QAudioOutput> m_output;
    QPointer<QBuffer> m_buffer;
};
