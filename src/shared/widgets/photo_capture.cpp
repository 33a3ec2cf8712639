/*
 * Runs one photo pick as a coroutine: the device's capture returns raw bytes, a worker thread
 * prepares them, and only a prepared photo replaces the stored bytes. busy covers both the pick
 * and the preparation, and pick() starts the task from QML without waiting for its outcome.
 */
#include "photo_capture.h"

#include "data/photo_preparation.h"
#include "platform/image_capture.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

PhotoCapture::PhotoCapture(QString title, QObject* parent) : QObject(parent), m_title(std::move(title)) {}

QString PhotoCapture::previewOf(const QByteArray& jpeg)
{
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64());
}

void PhotoCapture::setBytes(std::optional<QByteArray> bytes)
{
    // Equal bytes emit nothing, so setting the same photo again does not refresh the preview.
    if (bytes == m_bytes)
        return;
    m_bytes = std::move(bytes);
    Q_EMIT photoChanged();
}

void PhotoCapture::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void PhotoCapture::pick()
{
    pickTask();
}

QCoro::Task<PhotoCapture::Outcome> PhotoCapture::pickTask()
{
    if (!m_capture || m_busy)
        co_return Outcome::Unavailable;
    // The object may be destroyed during either co_await, so this guarded pointer is checked after
    // each one before any member is touched.
    QPointer<PhotoCapture> self(this);
    setBusy(true);
    std::optional<QByteArray> picked;
    try {
        picked = co_await m_capture->pickImage(m_title);
    } catch (...) {
        // A capture that throws counts as a cancelled pick.
        picked.reset();
    }
    if (!self)
        co_return Outcome::Cancelled;
    if (!picked) {
        setBusy(false);
        co_return Outcome::Cancelled;
    }
    // Turning, scaling and encoding a camera picture takes a while: not on the UI thread.
    const QByteArray original = *picked;
    // A named future: GCC 12 mishandles temporaries that live across a co_await.
    QFuture<std::optional<QByteArray>> work = QtConcurrent::run([original] { return preparePhoto(original); });
    const std::optional<QByteArray> prepared = co_await work;
    if (!self)
        co_return Outcome::Cancelled;
    setBusy(false);
    if (!prepared) {
        Q_EMIT failed(unreadableText());
        co_return Outcome::Unreadable;
    }
    setBytes(prepared);
    co_return Outcome::Taken;
}
