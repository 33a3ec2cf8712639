#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

// Looks for a receipt QR code in a stream of camera frames. One frame is decoded at a time, on a
// worker thread; frames offered meanwhile are dropped, so a fast camera never piles up work. Only
// the first code of a frame is looked at, and detected() is emitted once, for the first code whose
// text is a receipt address; other codes are ignored without a word. reset() looks again.
class NfeFrameScanner : public QObject
{
    Q_OBJECT
public:
    // Texts of the codes in a frame; called on a worker thread.
    using Decoder = std::function<QStringList(const QImage&)>;

    // Decodes with QrReader::decodeTexts.
    explicit NfeFrameScanner(QObject* parent = nullptr);
    explicit NfeFrameScanner(Decoder decoder, QObject* parent = nullptr);
    ~NfeFrameScanner() override;

    // Takes the frame unless a frame is being decoded or a code was already detected.
    void offer(const QImage& frame);
    void reset();

    bool busy() const { return m_busy; }
    bool hasDetected() const { return m_detected; }

Q_SIGNALS:
    void detected(const QString& rawText);
    // A frame was decoded (with or without a code); the next one offered will be taken.
    void frameDone();

private:
    void finishFrame();

    Decoder m_decoder;
    QFutureWatcher<QStringList> m_watcher;
    bool m_busy = false;
    bool m_detected = false;
};
