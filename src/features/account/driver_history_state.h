#pragma once

#include "data/store/app_store.h"
#include "data/store/record_filter_model.h"
#include "data/store/record_list_model.h"
#include "models/app_user.h"
#include "models/fuel_record.h"
#include "models/trip.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

// State of the driver's "Meu Historico": the store's trips and fuel records that belong to the
// signed-in driver, in the store's order, following the store's lists row by row, and the texts of
// their tiles.
class DriverHistoryState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    // The signed-in user: an AppUser, or a map with its fields.
    Q_PROPERTY(QVariant user READ userForQml WRITE setUserFromQml NOTIFY userChanged)
    // Roles are the records' properties, `record` and `key`.
    Q_PROPERTY(RecordFilterModel* trips READ trips CONSTANT)
    Q_PROPERTY(RecordFilterModel* fuelRecords READ fuelRecords CONSTANT)
    Q_PROPERTY(bool tripsEmpty READ tripsEmpty NOTIFY countsChanged)
    Q_PROPERTY(bool fuelEmpty READ fuelEmpty NOTIFY countsChanged)
    // 0 "Viagens", 1 "Abastecimentos".
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY currentTabChanged)
    Q_PROPERTY(QString tripsEmptyText READ tripsEmptyText CONSTANT)
    Q_PROPERTY(QString fuelEmptyText READ fuelEmptyText CONSTANT)

public:
    explicit DriverHistoryState(QObject* parent = nullptr);

    // ---- Rules ---------------------------------------------------------------------------------
    // A record is the user's when the user has a driver id equal to the record's, or when the
    // record's driver name, trimmed and in lower case, is the user's name the same way. A user
    // without a name matches no name: blank names would otherwise claim every unassigned record.
    static bool belongsTo(const std::optional<int>& driverId, const QString& driverName, const AppUser& user);
    static bool isMine(const Trip& trip, const AppUser& user) { return belongsTo(trip.driverId(), trip.driver(), user); }
    static bool isMine(const FuelRecord& record, const AppUser& user)
    {
        return belongsTo(record.driverId(), record.driver(), user);
    }
    static QString approvedLabel() { return QStringLiteral("Cadastrado"); }
    static QString tripsEmptyText() { return QStringLiteral("Nenhuma viagem registrada"); }
    static QString fuelEmptyText() { return QStringLiteral("Nenhum abastecimento registrado"); }
    // A trip's tile: key, route ("{origin} → {destination}"), purpose, inProgress (no final km),
    // statusText ("Em andamento" / "Concluida"), startKm ("Km inicial: n"), endKm ("Km final: n",
    // empty while in progress), total ("Total: n km", empty while in progress), observations
    // ("Obs: ...", empty without any).
    static QVariantMap tripTileOf(const Trip& trip);
    // A fuel record's tile: key, plate, figures ("{liters} L · R$ {total} · {km} km", litres with one
    // decimal, total with two), status, approved.
    static QVariantMap fuelTileOf(const FuelRecord& record);

    // ---- Properties ----------------------------------------------------------------------------
    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    const AppUser& user() const { return m_user; }
    void setUser(const AppUser& user);
    QVariant userForQml() const { return QVariant::fromValue(m_user); }
    void setUserFromQml(const QVariant& user);
    RecordFilterModel* trips() { return &m_shownTrips; }
    RecordFilterModel* fuelRecords() { return &m_shownFuel; }
    bool tripsEmpty() const { return m_shownTrips.count() == 0; }
    bool fuelEmpty() const { return m_shownFuel.count() == 0; }
    int currentTab() const { return m_currentTab; }
    void setCurrentTab(int tab);

    // The tile of a row's `record` role.
    Q_INVOKABLE QVariantMap tripTile(const QVariant& record) const;
    Q_INVOKABLE QVariantMap fuelTile(const QVariant& record) const;

Q_SIGNALS:
    void storeChanged();
    void userChanged();
    void countsChanged();
    void currentTabChanged();

private:
    QPointer<AppStore> m_store;
    AppUser m_user;
    RecordListModel m_tripModel;
    RecordListModel m_fuelModel;
    RecordFilterModel m_shownTrips;
    RecordFilterModel m_shownFuel;
    int m_currentTab = 0;
};
