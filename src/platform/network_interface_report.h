#pragma once

#include <QList>
#include <QObject>

enum class InterfaceKind { Mobile, WiFi, Ethernet, Vpn, Bluetooth, Other, None };

// The platform's report of the active network interfaces, with change notifications.
class NetworkInterfaceReport : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~NetworkInterfaceReport() override = default;

    virtual QList<InterfaceKind> currentKinds() const = 0;

Q_SIGNALS:
    void changed(QList<InterfaceKind> kinds);
};
