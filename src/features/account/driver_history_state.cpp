/*
 * Shows the signed-in driver's own trips and fuel records, taken from the store's shared lists,
 * each as a tile. Two record models expose the store's lists with a card role. Two filter models
 * on top of them keep only the rows the current user owns, and both filters' countChanged feed
 * countsChanged. setStore rebuilds the filters against the new lists; setUser refilters them,
 * because the predicates read m_user each time they are called.
 */
#include "driver_history_state.h"

#include "data/store/record_list.h"
#include "shared/widgets/badge_level.h"
#include "signed_in_user.h"

DriverHistoryState::DriverHistoryState(QObject* parent)
    : QObject(parent), m_tripModel(this), m_fuelModel(this), m_shownTrips(this), m_shownFuel(this)
{
    m_tripModel.addRole<Trip>("card", [](const Trip& trip) { return QVariant(tripTileOf(trip)); });
    m_fuelModel.addRole<FuelRecord>("card", [](const FuelRecord& record) { return QVariant(fuelTileOf(record)); });
    m_shownTrips.setSourceModel(&m_tripModel);
    m_shownFuel.setSourceModel(&m_fuelModel);
    connect(&m_shownTrips, &RecordFilterModel::countChanged, this, &DriverHistoryState::countsChanged);
    connect(&m_shownFuel, &RecordFilterModel::countChanged, this, &DriverHistoryState::countsChanged);
}

// ---- Rules --------------------------------------------------------------------------------------

QVariantMap DriverHistoryState::tripTileOf(const Trip& trip)
{
    // A trip with no final km is in progress, which leaves endKm and total empty; a finished trip
    // from 1200 to 1350 km shows "Total: 150 km".
    const bool inProgress = !trip.endKm().has_value();
    // Observations made only of blanks give an empty text; any other observations keep their own
    // spacing after "Obs: ".
    const QString observations = trip.observations().value_or(QString());
    return {
        {QStringLiteral("key"), recordKey(trip)},
        {QStringLiteral("route"), trip.origin() + QStringLiteral(" \u2192 ") + trip.destination()},
        {QStringLiteral("purpose"), trip.purpose()},
        {QStringLiteral("inProgress"), inProgress},
        {QStringLiteral("statusText"), inProgress ? QStringLiteral("Em andamento") : QStringLiteral("Concluida")},
        {QStringLiteral("level"), inProgress ? BadgeLevel::Info : BadgeLevel::Neutral},
        {QStringLiteral("startKm"), QStringLiteral("Km inicial: %1").arg(trip.startKm())},
        {QStringLiteral("endKm"), inProgress ? QString() : QStringLiteral("Km final: %1").arg(*trip.endKm())},
        {QStringLiteral("total"),
         inProgress ? QString() : QStringLiteral("Total: %1 km").arg(*trip.endKm() - trip.startKm())},
        {QStringLiteral("observations"),
         observations.trimmed().isEmpty() ? QString() : QStringLiteral("Obs: ") + observations},
    };
}

QVariantMap DriverHistoryState::fuelTileOf(const FuelRecord& record)
{
    // Figures are liters with one decimal, total with two, then the odometer; 40 liters, 250 and
    // 12000 km give "40.0 L · R$ 250.00 · 12000 km". A record counts as approved only when its
    // status equals approvedLabel exactly.
    return {
        {QStringLiteral("key"), recordKey(record)},
        {QStringLiteral("plate"), record.plate()},
        {QStringLiteral("figures"), QStringLiteral("%1 L \u00b7 R$ %2 \u00b7 %3 km")
                                        .arg(QString::number(record.liters(), 'f', 1),
                                             QString::number(record.total(), 'f', 2))
                                        .arg(record.odometerKm())},
        {QStringLiteral("status"), record.status()},
        {QStringLiteral("approved"), record.status() == approvedLabel()},
        {QStringLiteral("level"), record.status() == approvedLabel() ? BadgeLevel::Ok : BadgeLevel::Neutral},
    };
}

// ---- Properties ---------------------------------------------------------------------------------

void DriverHistoryState::setStore(AppStore* store)
{
    if (store == m_store)
        return;
    m_store = store;
    // The filters are cleared before the lists change, because the old predicates hold pointers
    // into the previous store's lists.
    m_shownTrips.setFilter(nullptr);
    m_shownFuel.setFilter(nullptr);
    m_tripModel.setList(store ? &store->tripList() : nullptr);
    m_fuelModel.setList(store ? &store->fuelRecordList() : nullptr);
    if (store) {
        RecordList<Trip>* trips = &store->tripList();
        RecordList<FuelRecord>* fuel = &store->fuelRecordList();
        // The predicates keep the lists by pointer and read m_user on every call, so a change of
        // user only needs a refilter.
        m_shownTrips.setFilter([this, trips](int row) { return m_user.owns(trips->at(row)); });
        m_shownFuel.setFilter([this, fuel](int row) {
            const FuelRecord& record = fuel->at(row);
            // Fuel records are matched through their driver id and driver text, not through the
            // whole record as trips are.
            return m_user.owns(record.driverId(), record.driver());
        });
    }
    Q_EMIT storeChanged();
    // countsChanged is emitted even when the filtered counts stay the same, because the lists
    // behind them have been replaced.
    Q_EMIT countsChanged();
}

void DriverHistoryState::setUser(const AppUser& user)
{
    if (user == m_user)
        return;
    m_user = user;
    // Both filtered views are rebuilt for the new user; changes in their counts arrive through
    // their countChanged.
    m_shownTrips.refilter();
    m_shownFuel.refilter();
    Q_EMIT userChanged();
}

void DriverHistoryState::setUserFromQml(const QVariant& user)
{
    // The QML value is converted by signedInUserFrom and then goes through setUser's equality
    // check.
    setUser(signedInUserFrom(user));
}

void DriverHistoryState::setCurrentTab(int tab)
{
    // Only tabs 0 and 1 exist; any other value, or the tab already shown, is ignored.
    if (tab == m_currentTab || tab < 0 || tab > 1)
        return;
    m_currentTab = tab;
    Q_EMIT currentTabChanged();
}
