#pragma once

#include "models/vehicle.h"

#include <QList>
#include <QObject>
#include <QVariantList>

// A small observable holder of the fleet's vehicles, empty at creation. The shell fills it from the
// application store; readers get a copy, so nobody changes the holder behind its back.
class VehicleStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList vehicles READ vehiclesVariant NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)

public:
    explicit VehicleStore(QObject* parent = nullptr);

    const QList<Vehicle> vehicles() const { return m_vehicles; }
    QVariantList vehiclesVariant() const;
    int count() const { return static_cast<int>(m_vehicles.size()); }
    bool isEmpty() const { return m_vehicles.isEmpty(); }

    // Replaces the list; listeners are told only when it differs.
    void setVehicles(QList<Vehicle> vehicles);

Q_SIGNALS:
    void changed();

private:
    QList<Vehicle> m_vehicles;
};
