#pragma once

#include "data/store/app_store.h"
#include "data/store/record_list.h"
#include "data/store/record_list_model.h"
#include "history_model.h"
#include "models/fine_record.h"
#include "models/fuel_record.h"
#include "models/maintenance_schedule.h"
#include "models/trip.h"
#include "models/vehicle.h"

#include <QObject>
#include <QPointer>
#include <QCoroTask>
#include <optional>
#include <utility>
#include <QtQml/qqmlregistration.h>

// One label-value line of a register card ("Placa", "ABC1D23").
struct ProfileInfoRow
{
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString value MEMBER value)
public:
    QString label;
    QString value;
    QString key() const { return label; }
    bool operator==(const ProfileInfoRow&) const = default;
};

// One card of the cost of ownership: its title, the amount as money, its icon and its colour's name
// in the theme ("tertiary", "primary", "secondary", "orange").
struct ProfileCostCard
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString amount MEMBER amount)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString colorName MEMBER colorName)
public:
    QString title;
    QString amount;
    QString icon;
    QString colorName;
    QString key() const { return title; }
    bool operator==(const ProfileCostCard&) const = default;
};

// The sheet of one vehicle: its register data, trips, fuel records, cost of ownership, schedules and
// fines. Histories come from the store's lists (matched by plate); the cost of ownership is what the
// server sums over the vehicle's whole history, or, when the server cannot be asked, the sum over
// the records this device holds (said in costsNote). Every text the tabs show is made here.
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
    // Card rows (roles `label`, `value`); a card without rows is hidden.
    Q_PROPERTY(RecordListModel* dataRows READ dataRowsModel CONSTANT)
    Q_PROPERTY(RecordListModel* acquisitionRows READ acquisitionRowsModel CONSTANT)
    Q_PROPERTY(RecordListModel* deactivationRows READ deactivationRowsModel CONSTANT)
    // The vehicle's histories (see HistoryModel).
    Q_PROPERTY(HistoryModel* trips READ trips CONSTANT)
    Q_PROPERTY(HistoryModel* fuelRecords READ fuelRecords CONSTANT)
    Q_PROPERTY(HistoryModel* schedules READ schedules CONSTANT)
    Q_PROPERTY(HistoryModel* fines READ fines CONSTANT)
    // The cost cards (roles `title`, `amount`, `icon`, `colorName`), and the total.
    Q_PROPERTY(RecordListModel* costCards READ costCardsModel CONSTANT)
    Q_PROPERTY(QString totalCost READ totalCost NOTIFY contentChanged)
    // Empty when the costs are the server's sums over the whole history; otherwise says that they
    // cover only the records on this device.
    Q_PROPERTY(QString costsNote READ costsNote NOTIFY contentChanged)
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
    // The server's sums with the vehicle's purchase value.
    static Costs costsOf(const Vehicle& vehicle, const AppStore::VehicleCosts& sums);
    static QList<ProfileCostCard> costCardsOf(const Costs& costs);
    static QString localCostsNote()
    {
        return QStringLiteral("Somente os registros deste aparelho: sem conexao com o servidor.");
    }
    // "R$ 1234.50"
    static QString money(double amount);
    static QString dateText(const QDateTime& date);
    static QList<ProfileInfoRow> dataRowsOf(const Vehicle& vehicle);
    static QList<ProfileInfoRow> acquisitionRowsOf(const Vehicle& vehicle);
    static QList<ProfileInfoRow> deactivationRowsOf(const Vehicle& vehicle);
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
    const QList<ProfileInfoRow>& dataRows() const { return m_dataRows.items(); }
    const QList<ProfileInfoRow>& acquisitionRows() const { return m_acquisitionRows.items(); }
    const QList<ProfileInfoRow>& deactivationRows() const { return m_deactivationRows.items(); }
    RecordListModel* dataRowsModel() { return &m_dataRowsModel; }
    RecordListModel* acquisitionRowsModel() { return &m_acquisitionRowsModel; }
    RecordListModel* deactivationRowsModel() { return &m_deactivationRowsModel; }
    HistoryModel* trips() { return &m_trips; }
    HistoryModel* fuelRecords() { return &m_fuel; }
    const QList<ProfileCostCard>& costCards() const { return m_costCards.items(); }
    RecordListModel* costCardsModel() { return &m_costCardsModel; }
    QString totalCost() const { return m_totalCost; }
    QString costsNote() const { return m_costsNote; }
    // Asks the server for the vehicle's sums (done when the vehicle is set); the cards follow.
    QCoro::Task<void> loadCosts();
    HistoryModel* schedules() { return &m_schedules; }
    HistoryModel* fines() { return &m_fines; }

Q_SIGNALS:
    void storeChanged();
    void vehicleKeyChanged();
    void contentChanged();

private:
    void rebuild();
    void showCosts();

    QPointer<AppStore> m_store;
    QString m_key;
    Vehicle m_vehicle;
    HistoryModel m_trips, m_fuel, m_schedules, m_fines;
    RecordList<ProfileInfoRow> m_dataRows, m_acquisitionRows, m_deactivationRows;
    RecordList<ProfileCostCard> m_costCards;
    RecordListModel m_dataRowsModel, m_acquisitionRowsModel, m_deactivationRowsModel, m_costCardsModel;
    Costs m_localCosts;
    // The server's sums for the vehicle of that id, once they came.
    std::optional<std::pair<int, AppStore::VehicleCosts>> m_serverCosts;
    quint64 m_costsRequest = 0;
    QString m_totalCost;
    QString m_costsNote;
};
