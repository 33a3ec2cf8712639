#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The tabs of the administrator's group pages, by id: a group page and whoever routes to one of its
// tabs name the tab, never its position in the row.
namespace GroupTab {
Q_NAMESPACE
QML_ELEMENT
enum Id {
    // "Frota"
    Vehicles,
    Documents,
    Inspections,
    Reservations,
    // "Operacao"
    FuelRecords,
    Trips,
    LiveMap,
    Accidents,
    Stations,
    // "Manutencao"
    Schedules,
    Fines,
    Workshops,
    Parts,
    Templates,
    // "Pessoas"
    Users,
    Drivers,
    Scoring,
    // "Mais"
    Reports,
    Budget,
    Audit,
    Settings
};
Q_ENUM_NS(Id)
} // namespace GroupTab
