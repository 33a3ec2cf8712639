#include "platform/qt_host_resolver.h"

#include <QCoroSignal>
#include <QHostInfo>
#include <QObject>
#include <QPointer>

namespace {

// Carries the answer of one look-up as a signal that a coroutine can await with a limit.
class HostLookup : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void done(const QHostInfo& info);
};

} // namespace

QCoro::Task<std::optional<QList<QHostAddress>>> QtHostResolver::lookup(QString host, std::chrono::milliseconds limit)
{
    auto* watcher = new HostLookup;
    QPointer<HostLookup> guard(watcher);
    const int id = QHostInfo::lookupHost(host, watcher, [watcher](const QHostInfo& info) { Q_EMIT watcher->done(info); });
    const std::optional<QHostInfo> info = co_await qCoro(watcher, &HostLookup::done, limit);
    if (!info)
        QHostInfo::abortHostLookup(id);
    if (guard)
        guard->deleteLater();
    if (!info || info->error() != QHostInfo::NoError)
        co_return std::nullopt;
    co_return info->addresses();
}

#include "qt_host_resolver.moc"
