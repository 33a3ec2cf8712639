#pragma once

#include "platform/audio_player.h"

#include <QPointer>
#include <chrono>

// AudioPlayer on Qt Multimedia (QMediaPlayer + QAudioOutput, in the media module), fed from a buffer
// so that in-memory WAV bytes and resource files take the same path. The module is loaded with the
// first sound; without it nothing plays and every call answers false.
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
    QObject* output();

    QPointer<QObject> m_output;
};
