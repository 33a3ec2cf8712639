/*
 * Reports network interfaces through QNetworkInformation. start() loads the backend once and
 * subscribes to its reachability and transport-medium signals, and each of them re-announces
 * currentKinds(). currentKinds() turns the backend's state into a list of interface kinds,
 * answering Ethernet when no backend is loaded or the medium is unknown.
 */
#include "platform/qt_network_interface_report.h"

#include <QNetworkInformation>

QtNetworkInterfaceReport::QtNetworkInterfaceReport(QObject* parent) : NetworkInterfaceReport(parent) {}

void QtNetworkInterfaceReport::start()
{
    // A second start() does nothing, so the signals are never connected twice.
    if (m_started)
        return;
    m_started = true;
    // Taken before loading, this is the no-backend answer (Ethernet); a loaded backend that
    // reports, say, Disconnected (an empty list) then differs and is announced.
    const QList<InterfaceKind> before = currentKinds();
    // A backend another part of the program already loaded is reused.
    m_backend = QNetworkInformation::instance() || QNetworkInformation::loadDefaultBackend();
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!m_backend || !info) {
        // Cleared so that currentKinds() keeps the no-backend answer.
        m_backend = false;
        return;
    }
    connect(info, &QNetworkInformation::reachabilityChanged, this, [this] { Q_EMIT changed(currentKinds()); });
    connect(info, &QNetworkInformation::transportMediumChanged, this, [this] { Q_EMIT changed(currentKinds()); });
    const QList<InterfaceKind> now = currentKinds();
    if (now != before)
        Q_EMIT changed(now);
}

QList<InterfaceKind> QtNetworkInterfaceReport::currentKinds() const
{
    const QNetworkInformation* info = m_backend ? QNetworkInformation::instance() : nullptr;
    if (!info)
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
