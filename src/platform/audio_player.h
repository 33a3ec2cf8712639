#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QUrl>

// Plays short sounds: WAV bytes held in memory or a sound file among the application's assets.
// One source at a time; a new sound replaces the one playing.
class AudioPlayer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~AudioPlayer() override = default;

    // Completes once playback has started (true) or could not start (false); never throws.
    virtual QCoro::Task<bool> playWav(QByteArray wav) = 0;
    // source: a resource ("qrc:/..."), a local file ("file:..."), or a plain path.
    virtual QCoro::Task<bool> playFile(QUrl source) = 0;
};
