#include "models/vehicle_store.h"

VehicleStore::VehicleStore(QObject* parent) : QObject(parent) {}

// Wraps each vehicle in a new QVariant for QML on every read; setVehicles compares lists element
// by element, so an identical list emits nothing.
QVariantList VehicleStore::vehiclesVariant() const
{
    QVariantList list;
    list.reserve(m_vehicles.size());
    for (const Vehicle& v : m_vehicles)
        list.append(QVariant::fromValue(v));
    return list;
}

void VehicleStore::setVehicles(QList<Vehicle> vehicles)
{
    if (vehicles == m_vehicles)
        return;
    m_vehicles = std::move(vehicles);
    Q_EMIT changed();
}
