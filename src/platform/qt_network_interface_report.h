#pragma once

#include "platform/network_interface_report.h"

// The interface report from QNetworkInformation. When the platform offers no backend, or the
// medium is unknown while the network is reachable, it reports Ethernet, a kind that counts as a
// connection, so that the host-name probe decides whether the device is online.
//
// Loading the backend loads plugins and may talk to the system bus (tens of milliseconds), so it
// waits for start(): until then the report answers as if there were no backend.
class QtNetworkInterfaceReport : public NetworkInterfaceReport
{
    Q_OBJECT
public:
    explicit QtNetworkInterfaceReport(QObject* parent = nullptr);

    // Loads the backend; announces the interfaces when they differ from what was reported before.
    void start();

    QList<InterfaceKind> currentKinds() const override;
    bool hasBackend() const { return m_backend; }

private:
    bool m_started = false;
    bool m_backend = false;
};
