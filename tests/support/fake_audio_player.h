#pragma once

#include "platform/audio_player.h"

#include <QList>

// Records what it was asked to play; `startResult` decides whether playback "starts".
class FakeAudioPlayer : public AudioPlayer
{
    Q_OBJECT
public:
    using AudioPlayer::AudioPlayer;

    QCoro::Task<bool> playWav(QByteArray wav) override
    {
        wavs.append(wav);
        co_return startResult;
    }
    QCoro::Task<bool> playFile(QUrl source) override
    {
        files.append(source);
        co_return startResult;
    }

    bool startResult = true;
    QList<QByteArray> wavs;
    QList<QUrl> files;
};
