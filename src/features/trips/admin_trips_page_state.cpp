/*
 * Turns the paged server trip list into the QML state of the administrators' trips page. It holds
 * the filter criteria, the open and finished counts, and the detail sheet of one trip. Criteria
 * setters feed listFilters into the PagedRecordModel, and the model's criteriaChanged then reruns
 * the counts request. Store list changes either refresh the rows or rebuild the vehicle and driver
 * choices. A pending trip id is honoured only after componentComplete. It is first looked up among
 * the loaded rows, and fetched by id only once the list has answered. Every coroutine checks a
 * QPointer to itself after each co_await and drops its answer if the page is gone or the answer is
 * stale.
 */
#include "features/trips/admin_trips_page_state.h"

#include "data/error_message.h"
#include "models/json_read.h"
#include "platform/clock.h"
#include "platform/url_opener.h"
#include "shared/widgets/badge_level.h"

#include <QLocale>
#include <QVariantList>
#include <algorithm>
#include <cmath>

namespace {

// One row of the sheet's metrics list, read by QML as {label, value}.
QVariantMap metric(const QString& label, const QString& value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

// Prints with as few digits as round-trip the double, so -23.5 gives "-23.5" rather than a fixed
// number of decimals.
QString shortest(double value)
{
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

// Builds the map button's map from a single link, so `available`, `text` and `url` cannot
// disagree; without coordinates or a host, `url` is an empty string and the text gains "
// indisponivel".
QVariantMap mapButton(const QString& label, const QString& host, std::optional<double> latitude,
                      std::optional<double> longitude)
{
    const QUrl url = AdminTripsPageState::mapsSearchLink(host, latitude, longitude);
    return {
        {QStringLiteral("label"), label},
        {QStringLiteral("available"), !url.isEmpty()},
        {QStringLiteral("text"), AdminTripsPageState::mapButtonText(label, !url.isEmpty())},
        {QStringLiteral("url"), url.toString(QUrl::FullyEncoded)},
    };
}

QString allVehicles()
{
    return QStringLiteral("Todos os veiculos");
}

QString allDrivers()
{
    return QStringLiteral("Todos os motoristas");
}

} // namespace

// m_status is built from the static texts and follows m_trips, so its empty and count texts track
// every load of the model.
AdminTripsPageState::AdminTripsPageState(QObject* parent) : QObject(parent), m_trips(this), m_status(listTexts(), this)
{
    m_trips.setPath(QStringLiteral("/api/trips"));
    // The card depends on tolerance(), which reads the device, so setDevice invalidates this role
    // to rebuild the cards.
    m_trips.addRole<Trip>("card", [this](const Trip& trip) { return QVariant(cardOf(trip, tolerance())); });
    m_status.follow(&m_trips);
    // A search applies once typing pauses: the counts follow it then.
    connect(&m_trips, &PagedListModel::criteriaChanged, this, [this] { refreshCountsTask(); });
    // setSearchText does not emit criteriaChanged itself; the model's queryChanged is forwarded
    // here instead.
    connect(&m_trips, &PagedListModel::queryChanged, this, &AdminTripsPageState::criteriaChanged);
    // A trip to open is looked for in the first answer before it is asked for by id.
    connect(&m_trips, &PagedListModel::loadFinished, this, [this] {
        // Set on success or failure alike: after the first answer, a pending trip not among the
        // rows is fetched by id.
        m_listAnswered = true;
        openPendingWhenPossible();
    });
    connect(&m_trips, &PagedListModel::loadFailed, this, [this] {
        m_listAnswered = true;
        openPendingWhenPossible();
    });
}

AdminTripsPageState::~AdminTripsPageState() = default;

// ---- Rules --------------------------------------------------------------------------------------

QString AdminTripsPageState::stateLabel(const Trip& trip)
{
    return isOpen(trip) ? QStringLiteral("Aberta") : QStringLiteral("Finalizada");
}

int AdminTripsPageState::stateLevel(const Trip& trip)
{
    return isOpen(trip) ? openLevel() : finishedLevel();
}

QString AdminTripsPageState::stateIcon(const Trip& trip)
{
    return isOpen(trip) ? QStringLiteral("route") : QStringLiteral("flag");
}

int AdminTripsPageState::openLevel()
{
    return BadgeLevel::Warning;
}

int AdminTripsPageState::finishedLevel()
{
    return BadgeLevel::Ok;
}

QString AdminTripsPageState::formatDateTime(const std::optional<QDateTime>& at)
{
    // Both an absent moment and an invalid QDateTime print as "-".
    if (!at || !at->isValid())
        return QStringLiteral("-");
    return at->toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString AdminTripsPageState::titleLine(const Trip& trip)
{
    return trip.plate() + QStringLiteral(" - ") + trip.driver();
}

QString AdminTripsPageState::routeLine(const Trip& trip)
{
    return trip.origin() + QStringLiteral(" -> ") + trip.destination();
}

QString AdminTripsPageState::timesLine(const Trip& trip)
{
    const QString start = formatDateTime(trip.startedAt());
    return isOpen(trip) ? start : start + QStringLiteral(" ate ") + formatDateTime(trip.finishedAt());
}

QString AdminTripsPageState::realKmText(const Trip& trip)
{
    if (!trip.endKm())
        return QStringLiteral("-");
    // The end is widened to qint64 before subtracting, so the difference is computed in 64 bits;
    // e.g. 1000 to 1120 gives "120".
    return QString::number(qint64(*trip.endKm()) - trip.startKm());
}

QString AdminTripsPageState::gpsKmText(std::optional<double> gpsKm)
{
    // NaN and infinities count as no distance, so they print "-" rather than "nan" or "inf".
    if (!gpsKm || !std::isfinite(*gpsKm))
        return QStringLiteral("-");
    return QString::number(*gpsKm, 'f', 1);
}

QString AdminTripsPageState::differenceText(const Trip& trip, std::optional<double> gpsKm)
{
    if (!trip.endKm() || !gpsKm || !std::isfinite(*gpsKm))
        return QStringLiteral("-");
    // Worked example: start 1000, end 1120, GPS 112.34 gives |120 - 112.34| = 7.66, printed "7.7
    // km"; the sign is dropped, so a GPS figure above the odometer reads the same way.
    const double difference = std::abs(double(qint64(*trip.endKm()) - trip.startKm()) - *gpsKm);
    return QString::number(difference, 'f', 1) + QStringLiteral(" km");
}

QString AdminTripsPageState::routeWarning(const Trip& trip, std::optional<double> gpsKm, double tolerancePercent)
{
    // Copies the trip's data and substitutes the figure the sheet shows, so the warning is judged
    // against that figure rather than the trip's stored GPS distance; a nullopt gpsKm clears it in
    // the copy.
    Trip::Data data = trip.data();
    data.gpsDistanceKm = gpsKm;
    return Trip(data).odometerDiffersFromRoute(tolerancePercent) ? QStringLiteral("Km diverge do GPS") : QString();
}

QUrl AdminTripsPageState::mapsSearchLink(const QString& host, std::optional<double> latitude,
                                         std::optional<double> longitude)
{
    // A blank host, either coordinate missing, or a non-finite coordinate yields an empty QUrl;
    // mapButton and openInMaps both read emptiness as unavailable.
    if (host.trimmed().isEmpty() || !latitude || !longitude || !std::isfinite(*latitude) || !std::isfinite(*longitude))
        return {};
    // The host is trimmed and UTF-8 encoded, and the coordinates are printed in their shortest
    // form, joined by a literal comma.
    const QByteArray link = QByteArrayLiteral("https://") + host.trimmed().toUtf8()
                            + QByteArrayLiteral("/maps/search/?api=1&query=") + shortest(*latitude).toLatin1() + ','
                            + shortest(*longitude).toLatin1();
    // The bytes are read as already encoded, in strict mode.
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

QString AdminTripsPageState::mapButtonText(const QString& label, bool available)
{
    return available ? label : label + QStringLiteral(" indisponivel");
}

QString AdminTripsPageState::serverStatusOf(int stateFilter)
{
    switch (stateFilter) {
    case OpenOnly:
        // The open chip sends three server statuses; the page itself calls a trip open by its
        // missing end odometer.
        return QStringLiteral("OPEN,IN_PROGRESS,PAUSED");
    case FinishedOnly:
        return QStringLiteral("COMPLETED");
    default:
        // AllStates and any value outside the enum send an empty status.
        return QString();
    }
}

std::optional<std::pair<QDate, QDate>> AdminTripsPageState::periodRange(int period, const QDate& today)
{
    // An invalid today gives no range, so listFilters sends no from/to.
    if (!today.isValid())
        return std::nullopt;
    const QDate monthStart(today.year(), today.month(), 1);
    switch (period) {
    case Today:
        return std::pair{today, today};
    case Last7Days:
        // Both ends are inclusive: on the 15th, Last7Days runs from the 9th to the 15th, which is
        // seven days.
        return std::pair{today.addDays(-6), today};
    case Last30Days:
        return std::pair{today.addDays(-29), today};
    case ThisMonth:
        return std::pair{monthStart, today};
    case LastMonth:
        // On any day of a month this runs from the first of the previous month to the day before
        // this month's first, that month's last day, whatever its length.
        return std::pair{monthStart.addMonths(-1), monthStart.addDays(-1)};
    default:
        return std::nullopt;
    }
}

const ListStatus::Texts& AdminTripsPageState::listTexts()
{
    // Built once and shared; the constructor hands this reference to m_status.
    static const ListStatus::Texts texts{
        QStringLiteral("Nenhuma viagem registrada."),
        QStringLiteral("Nenhuma viagem encontrada."),
        QStringLiteral("1 viagem"),
        QStringLiteral("%1 viagens"),
    };
    return texts;
}

QVariantMap AdminTripsPageState::cardOf(const Trip& trip, double tolerancePercent)
{
    return {
        {QStringLiteral("key"), recordKey(trip)},
        {QStringLiteral("title"), titleLine(trip)},
        {QStringLiteral("route"), routeLine(trip)},
        {QStringLiteral("times"), timesLine(trip)},
        {QStringLiteral("status"), stateLabel(trip)},
        {QStringLiteral("level"), stateLevel(trip)},
        {QStringLiteral("icon"), stateIcon(trip)},
        {QStringLiteral("warning"), routeWarning(trip, trip.gpsDistanceKm(), tolerancePercent)},
    };
}

QVariantMap AdminTripsPageState::detailOf(const Trip& trip, std::optional<double> gpsKm, double tolerancePercent,
                                          const QString& mapsHost)
{
    const QVariantList metrics{
        metric(QStringLiteral("Veiculo"), trip.plate()),
        metric(QStringLiteral("Motorista"), trip.driver()),
        metric(QStringLiteral("Origem"), trip.origin()),
        metric(QStringLiteral("Destino"), trip.destination()),
        metric(QStringLiteral("Saida"), formatDateTime(trip.startedAt())),
        metric(QStringLiteral("Chegada"), formatDateTime(trip.finishedAt())),
        metric(QStringLiteral("Km inicial"), QString::number(trip.startKm())),
        metric(QStringLiteral("Km final"),
               trip.endKm() ? QString::number(*trip.endKm()) : QStringLiteral("Em andamento")),
        metric(QStringLiteral("Km real"), realKmText(trip)),
        metric(QStringLiteral("Km por GPS"), gpsKmText(gpsKm)),
        metric(QStringLiteral("Diferenca"), differenceText(trip, gpsKm)),
    };
    // A missing photo becomes an empty reference; detail() resolves an address only for a
    // non-empty one.
    const QString photo = trip.odometerPhotoUrl().value_or(QString()).trimmed();
    return {
        {QStringLiteral("key"), recordKey(trip)},
        {QStringLiteral("id"), optionalToVariant(trip.id())},
        {QStringLiteral("status"), stateLabel(trip)},
        {QStringLiteral("level"), stateLevel(trip)},
        {QStringLiteral("icon"), stateIcon(trip)},
        {QStringLiteral("metrics"), metrics},
        {QStringLiteral("observations"), trip.observations().value_or(QString()).trimmed()},
        {QStringLiteral("warning"), routeWarning(trip, gpsKm, tolerancePercent)},
        {QStringLiteral("startMap"),
         mapButton(QStringLiteral("Abrir saida no mapa"), mapsHost, trip.startLatitude(), trip.startLongitude())},
        {QStringLiteral("endMap"),
         mapButton(QStringLiteral("Abrir chegada no mapa"), mapsHost, trip.endLatitude(), trip.endLongitude())},
        {QStringLiteral("canShowRoute"), trip.id().has_value()},
        {QStringLiteral("photo"),
         QVariantMap{{QStringLiteral("reference"), photo},
                     {QStringLiteral("buttonText"), QStringLiteral("Ver foto do odometro")},
                     {QStringLiteral("title"), QStringLiteral("Odometro")},
                     {QStringLiteral("emptyText"), QStringLiteral("Nenhuma foto de odometro enviada.")}}},
    };
}

// ---- Properties ---------------------------------------------------------------------------------

void AdminTripsPageState::setStore(AppStore* store)
{
    if (store == m_store)
        return;
    // The old store's connections go first, so a replaced store can no longer trigger refreshes or
    // rebuilds.
    disconnect(m_storeTrips);
    disconnect(m_storeVehicles);
    disconnect(m_storeDrivers);
    m_store = store;
    if (store) {
        // A poll or a sync that changed the store's trips: the pages shown are asked for again.
        m_storeTrips = connect(&store->tripList(), &RecordListBase::changed, this, [this] { refresh(); });
        m_storeVehicles = connect(&store->vehicleList(), &RecordListBase::changed, this, [this] { rebuildChoices(); });
        m_storeDrivers = connect(&store->driverList(), &RecordListBase::changed, this, [this] { rebuildChoices(); });
    }
    // The choices are rebuilt and the criteria reapplied before the model gets the store, because
    // listFilters reads the store's clock for the period range.
    rebuildChoices();
    applyCriteria();
    m_trips.setStore(store);
    refreshCountsTask();
    Q_EMIT storeChanged();
    // A pending trip id may be waiting only for a store; it is tried now.
    openPendingWhenPossible();
}

void AdminTripsPageState::setDevice(DeviceFacilities* device)
{
    if (device == m_device)
        return;
    m_device = device;
    // Cards embed the device's odometer tolerance, so a new device rebuilds them, and the open
    // sheet is told to redraw for the same reason.
    m_trips.invalidateRole("card");
    Q_EMIT deviceChanged();
    if (m_detailTrip)
        Q_EMIT detailChanged();
}

double AdminTripsPageState::tolerance() const
{
    // Without a device, the tolerance falls back to DeviceFacilities' default.
    return m_device ? m_device->odometerTolerancePercent() : DeviceFacilities::kDefaultOdometerTolerancePercent;
}

QStringList AdminTripsPageState::stateFilterLabels()
{
    return {QStringLiteral("Todas"), QStringLiteral("Em andamento"), QStringLiteral("Finalizadas")};
}

void AdminTripsPageState::setStateFilter(int filter)
{
    // Values outside the enum and the current value are ignored, so no restart happens.
    if (filter < AllStates || filter > FinishedOnly || filter == m_stateFilter)
        return;
    m_stateFilter = filter;
    applyCriteria();
}

QStringList AdminTripsPageState::vehicleLabels() const
{
    QStringList labels{allVehicles()};
    // Label 0 is "all vehicles"; label i is m_vehicles[i - 1], which keeps indexes in step with
    // setVehicleIndex.
    for (const auto& [id, plate] : m_vehicles)
        labels << plate;
    return labels;
}

int AdminTripsPageState::vehicleIndex() const
{
    for (qsizetype i = 0; i < m_vehicles.size(); ++i) {
        if (m_vehicles.at(i).first == m_vehicleId)
            return int(i) + 1;
    }
    // 0 both when no vehicle is chosen and when the chosen id is not among the current choices.
    return 0;
}

void AdminTripsPageState::setVehicleIndex(int index)
{
    // Any index outside 1..size, 0 included, maps to no vehicle restriction.
    const std::optional<int> id =
        index >= 1 && index <= m_vehicles.size() ? std::optional<int>(m_vehicles.at(index - 1).first) : std::nullopt;
    if (id == m_vehicleId)
        return;
    m_vehicleId = id;
    applyCriteria();
}

QStringList AdminTripsPageState::driverLabels() const
{
    QStringList labels{allDrivers()};
    for (const auto& [id, name] : m_drivers)
        labels << name;
    return labels;
}

int AdminTripsPageState::driverIndex() const
{
    for (qsizetype i = 0; i < m_drivers.size(); ++i) {
        if (m_drivers.at(i).first == m_driverId)
            return int(i) + 1;
    }
    return 0;
}

void AdminTripsPageState::setDriverIndex(int index)
{
    const std::optional<int> id =
        index >= 1 && index <= m_drivers.size() ? std::optional<int>(m_drivers.at(index - 1).first) : std::nullopt;
    if (id == m_driverId)
        return;
    m_driverId = id;
    applyCriteria();
}

QStringList AdminTripsPageState::periodLabels()
{
    return {QStringLiteral("Qualquer data"), QStringLiteral("Hoje"), QStringLiteral("Ultimos 7 dias"),
            QStringLiteral("Ultimos 30 dias"), QStringLiteral("Este mes"), QStringLiteral("Mes passado")};
}

void AdminTripsPageState::setPeriod(int period)
{
    if (period < AnyTime || period > LastMonth || period == m_period)
        return;
    m_period = period;
    applyCriteria();
}

void AdminTripsPageState::setSearchText(const QString& text)
{
    m_trips.setQuery(text);
}

bool AdminTripsPageState::hasCriteria() const
{
    // A query of only spaces does not count as a criterion.
    return m_stateFilter != AllStates || m_period != AnyTime || m_vehicleId || m_driverId
           || !m_trips.query().trimmed().isEmpty();
}

QMap<QString, QString> AdminTripsPageState::listFilters() const
{
    QMap<QString, QString> filters;
    // `status` is always present, with an empty value for all states; refreshCountsTask removes
    // it.
    filters.insert(QStringLiteral("status"), serverStatusOf(m_stateFilter));
    if (m_vehicleId)
        filters.insert(QStringLiteral("vehicleId"), QString::number(*m_vehicleId));
    if (m_driverId)
        filters.insert(QStringLiteral("driverId"), QString::number(*m_driverId));
    // Today comes from the store's clock when there is one, else the system date, taken in local
    // time so the period follows the user's calendar day.
    const QDate today = m_store && m_store->clock() ? m_store->clock()->now().toLocalTime().date()
                                                    : QDate::currentDate();
    if (const auto range = periodRange(m_period, today)) {
        filters.insert(QStringLiteral("from"), range->first.toString(Qt::ISODate));
        filters.insert(QStringLiteral("to"), range->second.toString(Qt::ISODate));
    }
    return filters;
}

void AdminTripsPageState::applyCriteria()
{
    // One restart for all of them; the model tells criteriaChanged, which brings the counts.
    m_trips.setFilters(listFilters());
    Q_EMIT criteriaChanged();
}

void AdminTripsPageState::clearCriteria()
{
    // Every criterion is reset before the single applyCriteria, so the list restarts once rather
    // than once per criterion.
    m_stateFilter = AllStates;
    m_period = AnyTime;
    m_vehicleId.reset();
    m_driverId.reset();
    m_trips.setQuery(QString());
    applyCriteria();
}

void AdminTripsPageState::rebuildChoices()
{
    m_vehicles.clear();
    m_drivers.clear();
    if (m_store) {
        for (const Vehicle& v : m_store->vehicles()) {
            // Records without an id cannot be filtered on, so they get no choice.
            if (v.id())
                m_vehicles.append({*v.id(), v.plate()});
        }
        for (const Driver& d : m_store->drivers()) {
            if (d.id())
                m_drivers.append({*d.id(), d.name()});
        }
    }
    // The sort is locale-aware on the label, so the dropdown order matches what the user reads,
    // not the id order.
    std::sort(m_vehicles.begin(), m_vehicles.end(),
              [](const auto& a, const auto& b) { return a.second.localeAwareCompare(b.second) < 0; });
    std::sort(m_drivers.begin(), m_drivers.end(),
              [](const auto& a, const auto& b) { return a.second.localeAwareCompare(b.second) < 0; });
    Q_EMIT choicesChanged();
    Q_EMIT criteriaChanged(); // the indexes moved with the labels
}

void AdminTripsPageState::setPendingTripId(const QVariant& id)
{
    // Only the value the page is built with counts: the shell builds a new page for each routed
    // notification, and the page it replaces sees the new value too.
    if (m_complete)
        return;
    // The QVariant is reduced by optionalIdOf; a value equal to the current one sends no change.
    const std::optional<int> next = optionalIdOf(id);
    if (next == m_pendingId)
        return;
    m_pendingId = next;
    Q_EMIT pendingTripIdChanged();
}

void AdminTripsPageState::setDetailOpen(bool open)
{
    // The sheet cannot be opened without a trip; closing it keeps m_detailTrip, so reopening shows
    // the same trip.
    if (open == m_detailOpen || (open && !m_detailTrip))
        return;
    m_detailOpen = open;
    Q_EMIT detailOpenChanged();
}

QVariantMap AdminTripsPageState::detail() const
{
    if (!m_detailTrip)
        return {};
    // The sheet's GPS figure combines the trip and the recorded route length loaded so far; see
    // gpsKmOf.
    const std::optional<double> gps = gpsKmOf(*m_detailTrip, m_detailRouteKm);
    QVariantMap detail = detailOf(*m_detailTrip, gps, tolerance(), m_device ? m_device->webMapsHost() : QString());
    QVariantMap photo = detail.value(QStringLiteral("photo")).toMap();
    const QString reference = photo.value(QStringLiteral("reference")).toString();
    // The photo address is resolved by the store only when there is a store and a reference;
    // otherwise it is empty.
    photo.insert(QStringLiteral("address"),
                 m_store && !reference.isEmpty() ? m_store->fileUrl(reference).toString() : QString());
    detail.insert(QStringLiteral("photo"), photo);
    return detail;
}

// ---- Actions ------------------------------------------------------------------------------------

bool AdminTripsPageState::openDetail(const QString& key)
{
    // Only rows already loaded in the model can be opened by key; false when none matches.
    const qsizetype row = m_trips.records().indexOfKey(key);
    if (row < 0)
        return false;
    showDetail(m_trips.records().at(row));
    return true;
}

void AdminTripsPageState::showDetail(const Trip& trip)
{
    // An empty key never counts as the same trip, so two keyless trips cannot share a route
    // figure.
    const bool sameTrip = m_detailTrip && recordKey(*m_detailTrip) == recordKey(trip) && !recordKey(trip).isEmpty();
    m_detailTrip = trip;
    // A different trip drops the old route length, so another trip's figure is never shown.
    if (!sameTrip)
        m_detailRouteKm.reset();
    Q_EMIT detailChanged();
    setDetailOpen(true);
    // The route length is fetched only where gpsKmOf would use it: open trips, or finished ones
    // without their own figure.
    if (trip.id() && (isOpen(trip) || !trip.gpsDistanceKm()))
        loadRouteKm(*trip.id());
}

std::optional<double> AdminTripsPageState::gpsKmOf(const Trip& trip, std::optional<double> recordedKm)
{
    // The server keeps a finished trip's figure equal to its recorded route (late points included).
    if (!isOpen(trip) && trip.gpsDistanceKm())
        return trip.gpsDistanceKm();
    return recordedKm ? recordedKm : trip.gpsDistanceKm();
}

QCoro::Task<void> AdminTripsPageState::loadRouteKm(int tripId)
{
    if (!m_store)
        co_return;
    QPointer<AdminTripsPageState> self(this);
    const std::optional<double> km = co_await m_store->recordedRouteKm(tripId);
    // The answer is dropped if the page died, the sheet moved to another trip, nothing came back,
    // or the figure is unchanged.
    if (!self || !m_detailTrip || m_detailTrip->id() != tripId || !km || km == m_detailRouteKm)
        co_return;
    m_detailRouteKm = km;
    Q_EMIT detailChanged();
}

bool AdminTripsPageState::openInMaps(const QString& which)
{
    if (!m_detailTrip || !m_device || !m_device->urlOpener())
        return false;
    // Any value other than "start" opens the end point.
    const bool start = which == QLatin1String("start");
    const QUrl url = mapsSearchLink(m_device->webMapsHost(),
                                    start ? m_detailTrip->startLatitude() : m_detailTrip->endLatitude(),
                                    start ? m_detailTrip->startLongitude() : m_detailTrip->endLongitude());
    if (url.isEmpty())
        return false;
    m_device->urlOpener()->open(url); // what the platform makes of it is its own business
    return true;
}

void AdminTripsPageState::showRoute()
{
    // Without a trip id nothing is sent, matching the sheet's canShowRoute.
    if (m_detailTrip && m_detailTrip->id())
        Q_EMIT routeRequested(*m_detailTrip->id());
}

void AdminTripsPageState::refresh()
{
    // Without a store there is nothing to ask; the model keeps its rows.
    if (!m_store)
        return;
    m_trips.refresh();
    refreshCountsTask();
}

QCoro::Task<void> AdminTripsPageState::refreshCountsTask()
{
    if (!m_store || !m_store->tripAdmin())
        co_return;
    // Each call takes a new number; an answer whose number is no longer the latest is dropped, so
    // a slow older request cannot overwrite newer counts.
    const quint64 request = ++m_countsRequest;
    QMap<QString, QString> filters = listFilters();
    // The counts tell both states of what the other criteria select.
    filters.remove(QStringLiteral("status"));
    const QString query = m_trips.query().trimmed();
    // The list's search text travels in the model's query, so the counts add it as `q` to select
    // the same trips.
    if (!query.isEmpty())
        filters.insert(QStringLiteral("q"), query);
    QPointer<AdminTripsPageState> self(this);
    std::optional<TripAdminArea::Counts> counts;
    try {
        counts = co_await m_store->tripAdmin()->counts(filters);
    } catch (...) {
        // The list says what failed; the counts keep their last figures.
    }
    // An error, a stale request or unchanged counts send no countsChanged.
    if (!self || request != m_countsRequest || !counts || *counts == m_counts)
        co_return;
    m_counts = *counts;
    Q_EMIT countsChanged();
}

void AdminTripsPageState::componentComplete()
{
    // From here on setPendingTripId ignores new values.
    m_complete = true;
    openPendingWhenPossible();
}

void AdminTripsPageState::openPendingWhenPossible()
{
    // Inside QML the sheet exists only once the page is complete.
    if (!m_complete || !m_pendingId || !m_store)
        return;
    // A trip already among the loaded rows opens without a request; the id is cleared first, so
    // showDetail cannot start this path again.
    if (const std::optional<Trip> listed = m_trips.records().findById(*m_pendingId)) {
        m_pendingId.reset();
        Q_EMIT pendingTripIdChanged();
        Q_EMIT pendingTripCleared();
        showDetail(*listed);
        return;
    }
    // The fetch by id waits until the list has answered, so a trip in the first page is not
    // fetched twice, and m_fetchingPending keeps one fetch at a time.
    if (m_listAnswered && !m_fetchingPending)
        openPendingTask();
}

QCoro::Task<void> AdminTripsPageState::openPendingTask()
{
    if (!m_pendingId || !m_store || !m_store->tripAdmin())
        co_return;
    const int id = *m_pendingId;
    // Cleared after the await only while the page lives.
    m_fetchingPending = true;
    QPointer<AdminTripsPageState> self(this);
    std::optional<Trip> trip;
    QString failure;
    try {
        trip = co_await m_store->tripAdmin()->trip(id);
    } catch (...) {
        // The failure text is kept for the snack bar message below.
        failure = errorMessageOf(std::current_exception());
    }
    if (!self)
        co_return;
    m_fetchingPending = false;
    // The loaded rows may have brought it first.
    if (m_pendingId != id)
        co_return;
    // A trip that could not be fetched also clears the pending id, so the shell is told in both
    // cases and the fetch is not retried.
    m_pendingId.reset();
    Q_EMIT pendingTripIdChanged();
    Q_EMIT pendingTripCleared();
    if (trip)
        showDetail(*trip);
    else
        Q_EMIT message(QStringLiteral("Nao foi possivel abrir a viagem: ")
                       + (failure.isEmpty() ? QStringLiteral("Erro desconhecido") : failure));
}
