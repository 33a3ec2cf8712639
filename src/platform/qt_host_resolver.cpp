#include "platform/qt_host_resolver.h"

#include <QCoroTimer>
#include <QHostInfo>
#include <QTimer>

QCoro::Task<std::optional<QList<QHostAddress>>> QtHostResolver::lookup(QString host, std::chrono::milliseconds limit)
{
    // One timer ends the wait: at the limit, or at once when the answer arrives. It is also the
    // answer's receiver, so an answer that comes after we gave up is dropped by Qt.
    QTimer wake;
    wake.setSingleShot(true);
    std::optional<QHostInfo> info;
    const int id = QHostInfo::lookupHost(host, &wake, [&info, &wake](const QHostInfo& answer) {
        info = answer;
        wake.start(0);
    });
    if (!info) {
        wake.start(limit);
        co_await wake;
    }
    if (!info) {
        QHostInfo::abortHostLookup(id);
        co_return std::nullopt;
    }
    if (info->error() != QHostInfo::NoError)
        co_return std::nullopt;
    co_return info->addresses();
}
