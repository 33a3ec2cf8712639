#include "data/nfe_frame_scanner.h"

#include "data/qr_reader.h"
#include "models/nfe_data.h"

#include <QtConcurrent/QtConcurrentRun>

NfeFrameScanner::NfeFrameScanner(QObject* parent) : NfeFrameScanner(&QrReader::decodeTexts, parent) {}

NfeFrameScanner::NfeFrameScanner(Decoder decoder, QObject* parent)
    : QObject(parent), m_decoder(std::move(decoder))
{
    connect(&m_watcher, &QFutureWatcher<QStringList>::finished, this, &NfeFrameScanner::finishFrame);
}

NfeFrameScanner::~NfeFrameScanner()
{
    // The worker uses only its own copies; it is left to end on its own.
    m_watcher.disconnect(this);
}

void NfeFrameScanner::offer(const QImage& frame)
{
    if (m_busy || m_detected || frame.isNull())
        return;
    m_busy = true;
    m_watcher.setFuture(QtConcurrent::run([decoder = m_decoder, frame]() -> QStringList {
        // A frame the decoder chokes on is a frame without a code.
        try {
            return decoder(frame);
        } catch (...) {
            return {};
        }
    }));
}

void NfeFrameScanner::reset()
{
    m_detected = false;
}

void NfeFrameScanner::finishFrame()
{
    m_busy = false;
    const QStringList texts = m_watcher.future().resultCount() > 0 ? m_watcher.result() : QStringList();
    if (!m_detected && !texts.isEmpty() && NfeData::parse(texts.constFirst())) {
        m_detected = true;
        Q_EMIT detected(texts.constFirst());
    }
    Q_EMIT frameDone();
}
