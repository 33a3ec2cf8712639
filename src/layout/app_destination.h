#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Every place the shell can show, by id; each role has its own table of them (HomeShellState).
// QML reads them as Destination.Fleet, Destination.Trips, ...
namespace Destination {
Q_NAMESPACE
QML_ELEMENT
enum Id {
    Dashboard,
    Fleet,
    Operations,
    MaintenanceGroup,
    People,
    More,
    FuelForm,
    Trips,
    DriverHistory,
    Reservations,
    Profile,
    Maintenance,
    Vehicles,
};
Q_ENUM_NS(Id)
} // namespace Destination

// One navigation entry of the shell: its id, its label, the icon shown when it is not selected and the one
// shown when it is (Material Icons names).
class AppDestination
{
    Q_GADGET
    Q_PROPERTY(int id READ id CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QString selectedIcon READ selectedIcon CONSTANT)

public:
    AppDestination() = default;
    AppDestination(Destination::Id id, QString label, QString icon, QString selectedIcon)
        : m_id(id), m_label(std::move(label)), m_icon(std::move(icon)), m_selectedIcon(std::move(selectedIcon))
    {
    }

    Destination::Id id() const { return m_id; }
    const QString& label() const { return m_label; }
    const QString& icon() const { return m_icon; }
    const QString& selectedIcon() const { return m_selectedIcon; }

    bool operator==(const AppDestination&) const = default;

private:
    Destination::Id m_id = Destination::Dashboard;
    QString m_label;
    QString m_icon;
    QString m_selectedIcon;
};

Q_DECLARE_METATYPE(AppDestination)
