#pragma once

#include "platform/network_interface_report.h"

// The interface report from QNetworkInformation. When the platform offers no backend, or the
// medium is unknown while the network is reachable, it reports Ethernet, a kind that counts as a
// connection, so that the host-name probe decides whether the device is online.
class QtNetworkInterfaceReport : public NetworkInterfaceReport
{
    Q_OBJECT
public:
    explicit QtNetworkInterfaceReport(QObject* parent = nullptr);

    QList<InterfaceKind> currentKinds() const override;
    bool hasBackend() const { return m_backend; }

private:
    bool m_backend = false;
};
