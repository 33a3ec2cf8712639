#pragma once

#include "models/vehicle.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

class AppStore;

// The vehicle a driver takes on a trip or refuels: the store's active vehicles as the labels of a
// ChoiceField, the chosen one (kept while it stays active, else the first), and the odometer entry,
// which choosing a vehicle fills with that vehicle's current km.
//
// "Active" is the vehicle's own isActive (status "Ativo"): a vehicle in "Revisao" is at the
// workshop, so neither trips nor refuelling offer it.
class VehicleChoice : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A page state owns its vehicle choice")
    // "{plate} - {brand} {model}" per active vehicle, in store order.
    Q_PROPERTY(QStringList labels READ labels NOTIFY vehiclesChanged)
    Q_PROPERTY(bool hasVehicles READ hasVehicles NOTIFY vehiclesChanged)
    // The chosen vehicle's row in labels, -1 for none.
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY choiceChanged)
    Q_PROPERTY(QString plate READ plate NOTIFY choiceChanged)
    // The odometer as typed.
    Q_PROPERTY(QString kmText READ kmText WRITE setKmText NOTIFY kmTextChanged)
    // The chosen vehicle's current km, or null.
    Q_PROPERTY(QVariant currentKm READ currentKmForQml NOTIFY choiceChanged)

public:
    explicit VehicleChoice(QObject* parent = nullptr);
    ~VehicleChoice() override;

    static QList<Vehicle> activeVehicles(const QList<Vehicle>& vehicles);
    static QString labelOf(const Vehicle& vehicle);
    // A km typed as a whole number (blanks around allowed), or none.
    static std::optional<int> parseKm(const QString& text);

    // Follows the store's vehicles; the choice is kept or moved to the first active vehicle.
    void setStore(AppStore* store);

    QStringList labels() const;
    bool hasVehicles() const { return !m_active.isEmpty(); }
    int currentIndex() const;
    void setCurrentIndex(int index);
    QString plate() const { return m_plate; }
    // Chooses the vehicle of that plate (none when it is not active); the km entry takes its km.
    void choose(const QString& plate);
    // The chosen vehicle, or none.
    std::optional<Vehicle> vehicle() const;
    // Any vehicle of the store by plate (active or not), or none.
    std::optional<Vehicle> vehicleByPlate(const QString& plate) const;
    std::optional<int> currentKm() const;
    QVariant currentKmForQml() const;

    QString kmText() const { return m_kmText; }
    void setKmText(const QString& text);
    std::optional<int> km() const { return parseKm(m_kmText); }
    // The km entry back to the chosen vehicle's current km (after a save).
    void refillKm();
    // The choice kept while its vehicle is active, else the first active vehicle with its km; no
    // active vehicle leaves nothing chosen and no km.
    void sync();

Q_SIGNALS:
    void vehiclesChanged();
    void choiceChanged();
    void kmTextChanged();

private:
    void setChoice(const QString& plate);

    QPointer<AppStore> m_store;
    QMetaObject::Connection m_connection;
    QList<Vehicle> m_active;
    QString m_plate;
    QString m_kmText;
};
