#include "platform/qt_network_interface_report.h"

#include <QNetworkInformation>

QtNetworkInterfaceReport::QtNetworkInterfaceReport(QObject* parent) : NetworkInterfaceReport(parent)
{
    m_backend = QNetworkInformation::instance() || QNetworkInformation::loadDefaultBackend();
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!m_backend || !info)
        return;
    connect(info, &QNetworkInformation::reachabilityChanged, this, [this] { Q_EMIT changed(currentKinds()); });
    connect(info, &QNetworkInformation::transportMediumChanged, this, [this] { Q_EMIT changed(currentKinds()); });
}

QList<InterfaceKind> QtNetworkInterfaceReport::currentKinds() const
{
    const QNetworkInformation* info = QNetworkInformation::instance();
    if (!m_backend || !info)
        return {InterfaceKind::Ethernet};
    if (info->reachability() == QNetworkInformation::Reachability::Disconnected)
        return {};
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return {InterfaceKind::Ethernet};
    case QNetworkInformation::TransportMedium::Cellular:
        return {InterfaceKind::Mobile};
    case QNetworkInformation::TransportMedium::WiFi:
        return {InterfaceKind::WiFi};
    case QNetworkInformation::TransportMedium::Bluetooth:
        return {InterfaceKind::Bluetooth};
    case QNetworkInformation::TransportMedium::Unknown:
        break;
    }
    return {InterfaceKind::Ethernet};
}
