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

// State of the driver's "Meu Historico": the store's trips and fuel records the signed-in driver
// owns (AppUser::owns), in the store's order, following the store's lists row by row, each row with
// its tile's texts.
class DriverHistoryState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    // The signed-in user: an AppUser, or a map with its fields.
    Q_PROPERTY(QVariant user READ userForQml WRITE setUserFromQml NOTIFY userChanged)
    // Roles are the records' properties, `record`, `key` and `card` (tripTileOf / fuelTileOf).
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
    static QString approvedLabel() { return QStringLiteral("Cadastrado"); }
    static QString tripsEmptyText() { return QStringLiteral("Nenhuma viagem registrada"); }
    static QString fuelEmptyText() { return QStringLiteral("Nenhum abastecimento registrado"); }
    // A trip's tile: key, route ("{origin} → {destination}"), purpose, inProgress (no final km),
    // statusText ("Em andamento" / "Concluida"), level (Info in progress, Neutral after), startKm
    // ("Km inicial: n"), endKm ("Km final: n", empty while in progress), total ("Total: n km", empty
    // while in progress), observations ("Obs: ...", empty without any).
    static QVariantMap tripTileOf(const Trip& trip);
    // A fuel record's tile: key, plate, figures ("{liters} L · R$ {total} · {km} km", litres with one
    // decimal, total with two), status, approved, level (Ok when approved, Neutral otherwise).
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
