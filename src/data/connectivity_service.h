#pragma once

#include "platform/network_interface_report.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <chrono>

class HostResolver;
class Clock;

// Decides whether the device is really online: an interface report plus a host-name probe.
// One shared instance for the run (instance()); tests construct their own.
class ConnectivityService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isOnline READ isOnline NOTIFY isOnlineChanged)

public:
    static constexpr std::chrono::milliseconds kProbeLimit{5000};
    static constexpr std::chrono::milliseconds kProbeSpacing{15000};

    ConnectivityService(NetworkInterfaceReport* report, HostResolver* resolver, const Clock* clock,
                        QString probeHost, QObject* parent = nullptr);
    ~ConnectivityService() override;

    // The shared instance; null until the root installs one.
    static ConnectivityService* instance();
    static void setInstance(ConnectivityService* service);

    void setProbeLimit(std::chrono::milliseconds limit) { m_probeLimit = limit; }
    void setProbeSpacing(std::chrono::milliseconds spacing) { m_probeSpacing = spacing; }

    bool isOnline() const { return m_isOnline; }
    QCoro::Task<void> init();
    void dispose();

    static bool hasConnection(const QList<InterfaceKind>& kinds);

Q_SIGNALS:
    // Sent once each time isOnline changes after init (the documented onChanged stream).
    void changed(bool isOnline);
    // Every change of the flag, the first decision of init included (for property bindings).
    void isOnlineChanged();

private:
    QCoro::Task<bool> activeCheck();
    QCoro::Task<void> onReport(QList<InterfaceKind> kinds);
    void setOnline(bool online);

    QPointer<NetworkInterfaceReport> m_report;
    HostResolver* m_resolver;
    const Clock* m_clock;
    QString m_probeHost;
    bool m_isOnline = true;
    QDateTime m_lastCheck;
    bool m_disposed = false;
    QMetaObject::Connection m_subscription;
    std::chrono::milliseconds m_probeLimit{kProbeLimit};
    std::chrono::milliseconds m_probeSpacing{kProbeSpacing};
};
