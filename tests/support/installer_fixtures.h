#pragma once

// Installer downloads for the update tests: a 256 KiB installer, its digest, and the streamed answers
// of the download server.

#include "streaming_server.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <chrono>

inline QByteArray installerBytes()
{
    QByteArray bytes;
    bytes.reserve(256 * 1024);
    for (int i = 0; bytes.size() < 256 * 1024; ++i)
        bytes += QByteArray::number(i * 7919) + ';';
    return bytes.left(256 * 1024);
}

inline QString digestOf(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The body in chunks of chunkSize, 15 ms apart, with or without a Content-Length.
inline StreamedAnswer streamed(const QByteArray& body, bool sendLength, int chunkSize = 16 * 1024)
{
    StreamedAnswer a;
    a.body = body;
    a.sendLength = sendLength;
    a.chunkSize = chunkSize;
    a.chunkDelay = std::chrono::milliseconds(15);
    return a;
}

inline StreamedAnswer status(int code)
{
    StreamedAnswer a;
    a.status = code;
    a.body = "indisponivel";
    return a;
}
