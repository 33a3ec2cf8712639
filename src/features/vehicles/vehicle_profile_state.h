#pragma once

#include "data/store/app_store.h"
#include "history_model.h"
#include "models/fine_record.h"
#include "models/fuel_record.h"
#include "models/maintenance_schedule.h"
#include "models/trip.h"
#include "models/vehicle.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The sheet of one vehicle: its register data, trips, fuel records, cost of ownership, schedules and
// fines, taken from the store's lists (matched by plate) when the vehicle is set. Every text the tabs
// show is made here.
class VehicleProfileState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString vehicleKey READ vehicleKey WRITE setVehicleKey NOTIFY vehicleKeyChanged)
    Q_PROPERTY(QString plate READ plate NOTIFY contentChanged)
    Q_PROPERTY(QString photoUrl READ photoUrl NOTIFY contentChanged)
    // The photo's address against the store's server, or empty.
    Q_PROPERTY(QString photoSource READ photoSource NOTIFY contentChanged)
    // Card rows: lists of { label, value }; an empty list hides its card.
    Q_PROPERTY(QVariantList dataRows READ dataRows NOTIFY contentChanged)
    Q_PROPERTY(QVariantList acquisitionRows READ acquisitionRows NOTIFY contentChanged)
    Q_PROPERTY(QVariantList deactivationRows READ deactivationRows NOTIFY contentChanged)
    // The vehicle's histories (see HistoryModel).
    Q_PROPERTY(HistoryModel* trips READ trips CONSTANT)
    Q_PROPERTY(HistoryModel* fuelRecords READ fuelRecords CONSTANT)
    Q_PROPERTY(HistoryModel* schedules READ schedules CONSTANT)
    Q_PROPERTY(HistoryModel* fines READ fines CONSTANT)
    // { title, amount, icon, tone } per cost card, and the total.
    Q_PROPERTY(QVariantList costCards READ costCards NOTIFY contentChanged)
    Q_PROPERTY(QString totalCost READ totalCost NOTIFY contentChanged)
    Q_PROPERTY(QStringList tabLabels READ tabLabels CONSTANT)

public:
    struct Costs
    {
        double acquisition = 0.0;
        double fuel = 0.0;
        double maintenance = 0.0;
        double fines = 0.0;
        double total() const { return acquisition + fuel + maintenance + fines; }
    };

    explicit VehicleProfileState(QObject* parent = nullptr);

    // Rejected refuellings were never paid for, so they are no cost; pending schedules are not yet.
    static Costs costsOf(const Vehicle& vehicle, const QList<FuelRecord>& fuel, const QList<MaintenanceSchedule>& schedules,
                         const QList<FineRecord>& fines);
    // "R$ 1234.50"
    static QString money(double amount);
    static QString dateText(const QDateTime& date);
    static QVariantList dataRowsOf(const Vehicle& vehicle);
    static QVariantList acquisitionRowsOf(const Vehicle& vehicle);
    static QVariantList deactivationRowsOf(const Vehicle& vehicle);
    static HistoryModel::Row tripRow(const Trip& trip);
    static HistoryModel::Row fuelRow(const FuelRecord& record);
    static HistoryModel::Row scheduleRow(const MaintenanceSchedule& schedule);
    static HistoryModel::Row fineRow(const FineRecord& fine);
    static QStringList tabLabels();

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    QString vehicleKey() const { return m_key; }
    void setVehicleKey(const QString& key);
    QString plate() const { return m_vehicle.plate(); }
    QString photoUrl() const { return m_vehicle.photoUrl().value_or(QString()); }
    QString photoSource() const;
    QVariantList dataRows() const { return dataRowsOf(m_vehicle); }
    QVariantList acquisitionRows() const { return acquisitionRowsOf(m_vehicle); }
    QVariantList deactivationRows() const { return deactivationRowsOf(m_vehicle); }
    HistoryModel* trips() { return &m_trips; }
    HistoryModel* fuelRecords() { return &m_fuel; }
    QVariantList costCards() const { return m_costCards; }
    QString totalCost() const { return m_totalCost; }
    HistoryModel* schedules() { return &m_schedules; }
    HistoryModel* fines() { return &m_fines; }

Q_SIGNALS:
    void storeChanged();
    void vehicleKeyChanged();
    void contentChanged();

private:
    void rebuild();

    QPointer<AppStore> m_store;
    QString m_key;
    Vehicle m_vehicle;
    HistoryModel m_trips, m_fuel, m_schedules, m_fines;
    QVariantList m_costCards;
    QString m_totalCost;
};
