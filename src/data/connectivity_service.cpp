/*
 * Decides online state in two steps: the report's interface kinds say a connection is possible,
 * then a lookup of the probe host confirms it. init makes the first decision and subscribes to the
 * report, and later reports go through onReport, which emits changed only when the flag flips.
 * Probes are spaced through m_lastCheck.
 */
#include "data/connectivity_service.h"

#include "platform/clock.h"
#include "platform/host_resolver.h"

namespace {

QPointer<ConnectivityService>& sharedInstance()
{
    // QPointer clears itself when the installed service is destroyed, so instance() then returns
    // null instead of a dangling pointer.
    static QPointer<ConnectivityService> instance;
    return instance;
}

} // namespace

// m_lastCheck starts in 2000 so that, with a current clock, the first probe is never throttled.
ConnectivityService::ConnectivityService(NetworkInterfaceReport* report, HostResolver* resolver, const Clock* clock,
                                         QString probeHost, QObject* parent)
    : QObject(parent), m_report(report), m_resolver(resolver), m_clock(clock), m_probeHost(std::move(probeHost)),
      m_lastCheck(QDate(2000, 1, 1), QTime(0, 0))
{
}

ConnectivityService::~ConnectivityService()
{
    dispose();
}

ConnectivityService* ConnectivityService::instance()
{
    return sharedInstance();
}

void ConnectivityService::setInstance(ConnectivityService* service)
{
    sharedInstance() = service;
}

bool ConnectivityService::hasConnection(const QList<InterfaceKind>& kinds)
{
    // One usable kind is enough: {Bluetooth, WiFi} gives true, while an empty list gives false.
    for (InterfaceKind kind : kinds) {
        switch (kind) {
        case InterfaceKind::Mobile:
        case InterfaceKind::WiFi:
        case InterfaceKind::Ethernet:
        case InterfaceKind::Vpn:
            return true;
        case InterfaceKind::Bluetooth:
        case InterfaceKind::Other:
        case InterfaceKind::None:
            break;
        }
    }
    return false;
}

void ConnectivityService::setOnline(bool online)
{
    if (online == m_isOnline)
        return;
    m_isOnline = online;
    Q_EMIT isOnlineChanged();
}

QCoro::Task<bool> ConnectivityService::activeCheck()
{
    const QDateTime now = m_clock->now();
    // With 15000 ms spacing, a call 10 s after the last probe returns the current flag without a
    // lookup; m_lastCheck is set before the lookup, so calls made during it are throttled too.
    if (m_lastCheck.msecsTo(now) < m_probeSpacing.count())
        co_return m_isOnline;
    m_lastCheck = now;

    QPointer<ConnectivityService> self(this);
    std::optional<QList<QHostAddress>> addresses;
    try {
        addresses = co_await m_resolver->lookup(m_probeHost, m_probeLimit);
    } catch (const std::exception&) {
        addresses.reset();
    }
    if (!self)
        co_return false;
    // A thrown lookup, an empty answer or a null first address all mean offline.
    co_return addresses && !addresses->isEmpty() && !addresses->first().isNull();
}

QCoro::Task<void> ConnectivityService::init()
{
    QPointer<ConnectivityService> self(this);
    if (!m_report || m_disposed)
        co_return;
    bool online = hasConnection(m_report->currentKinds());
    // The first decision is not a change: listeners only hear about later ones.
    setOnline(online);
    if (online) {
        online = co_await activeCheck();
        if (!self || m_disposed)
            co_return;
        setOnline(online);
    }
    // m_subscription keeps a repeated init from connecting a second time; the task onReport
    // returns is not awaited.
    if (m_report && !m_subscription)
        m_subscription = connect(m_report, &NetworkInterfaceReport::changed, this,
                                 [this](QList<InterfaceKind> kinds) { onReport(std::move(kinds)); });
}

QCoro::Task<void> ConnectivityService::onReport(QList<InterfaceKind> kinds)
{
    QPointer<ConnectivityService> self(this);
    bool online = false;
    if (hasConnection(kinds)) {
        online = co_await activeCheck();
        if (!self)
            co_return;
    }
    // activeCheck may hand back the cached flag, so a report arriving within the spacing while an
    // interface is usable changes nothing.
    if (m_disposed || online == m_isOnline)
        co_return;
    setOnline(online);
    Q_EMIT changed(online);
}

void ConnectivityService::dispose()
{
    m_disposed = true;
    if (m_subscription) {
        disconnect(m_subscription);
        m_subscription = {};
    }
}
