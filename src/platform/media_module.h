#pragma once

#include <QByteArrayView>
#include <QObject>

// Sound output and the camera live in a module of their own (platform/media/), loaded with the first
// sound or camera use: Qt Multimedia and the dozen audio libraries below it are then not loaded, at a
// cost of several milliseconds, at every start of the app.
namespace MediaModule {

// A new object of the module, owned by parent: "sound" (Q_INVOKABLE int play(QByteArray), signal
// startSettled(bool)) or "camera" (Q_INVOKABLE bool isAvailable(), start(QObject*), stop(), signals
// frameReady(QImage) and failed(QString)). Null when the module cannot be loaded (said once in
// the log) or the kind is unknown.
QObject* create(QByteArrayView kind, QObject* parent);

} // namespace MediaModule
