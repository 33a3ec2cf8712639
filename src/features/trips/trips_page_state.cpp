#include "trips_page_state.h"

#include "data/api_exception.h"
#include "data/location_service.h"
#include "data/photo_preparation.h"
#include "data/store/store_inputs.h"
#include "platform/image_capture.h"
#include "platform/url_opener.h"

#include <QLocale>
#include <QVariantMap>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace {

const QString kInactive = QStringLiteral("Inativo");

QString photoName(const char* prefix, const QDateTime& at)
{
    return QString::fromLatin1(prefix) + QString::number(at.toMSecsSinceEpoch()) + QStringLiteral(".jpg");
}

// A start refused with its own message (nothing was sent or queued).
class StartRefused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

QString coordinateText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString onlineCardKey(int id)
{
    return QStringLiteral("trip:") + QString::number(id);
}

QString offlineCardKey(const QString& localId)
{
    return QStringLiteral("offline:") + localId;
}

} // namespace

TripsPageState::TripsPageState(QObject* parent) : QObject(parent), m_finishForm(this)
{
    m_estimateTimer.setSingleShot(true);
    m_estimateTimer.setInterval(kEstimateDelay);
    connect(&m_estimateTimer, &QTimer::timeout, this, [this] { estimateTask(); });
    m_messageTimer.setSingleShot(true);
    connect(&m_messageTimer, &QTimer::timeout, this, &TripsPageState::dismissMessage);
    m_elapsedTimer.setInterval(kElapsedRefresh);
    connect(&m_elapsedTimer, &QTimer::timeout, this, &TripsPageState::rebuildInProgress);
}

TripsPageState::~TripsPageState()
{
    for (const QMetaObject::Connection& c : std::as_const(m_storeConnections))
        disconnect(c);
}

// ---- Rules --------------------------------------------------------------------------------------

QList<Vehicle> TripsPageState::activeVehicles(const QList<Vehicle>& vehicles)
{
    QList<Vehicle> active;
    for (const Vehicle& v : vehicles) {
        if (v.status() != kInactive)
            active.append(v);
    }
    return active;
}

QString TripsPageState::vehicleLabel(const Vehicle& vehicle)
{
    return QStringLiteral("%1 - %2 %3").arg(vehicle.plate(), vehicle.brand(), vehicle.model());
}

std::optional<int> TripsPageState::parseKm(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (const QChar c : trimmed) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const int km = trimmed.toInt(&ok);
    return ok ? std::optional<int>(km) : std::nullopt;
}

std::optional<Driver> TripsPageState::resolveDriver(const QList<Driver>& drivers, std::optional<int> userDriverId,
                                                    const QString& userName)
{
    if (userDriverId) {
        for (const Driver& d : drivers) {
            if (d.id() == userDriverId)
                return d;
        }
    }
    const QString name = userName.trimmed().toLower();
    for (const Driver& d : drivers) {
        if (d.name().trimmed().toLower() == name)
            return d;
    }
    return std::nullopt;
}

bool TripsPageState::isCurrentDriverTrip(const Trip& trip, std::optional<int> userDriverId, const QString& userName)
{
    if (userDriverId)
        return trip.driverId() == userDriverId;
    return trip.driver().trimmed().toLower() == userName.trimmed().toLower();
}

QList<Trip> TripsPageState::onlineInProgress(const QList<Trip>& trips, std::optional<int> userDriverId,
                                             const QString& userName)
{
    QList<Trip> shown;
    for (const Trip& t : trips) {
        if (t.isActive() && isCurrentDriverTrip(t, userDriverId, userName))
            shown.append(t);
    }
    return shown;
}

QList<OfflineTrip> TripsPageState::offlineInProgress(const QList<OfflineTrip>& trips, const QString& userName)
{
    QList<OfflineTrip> shown;
    for (const OfflineTrip& t : trips) {
        if (t.driverName() == userName && !t.endKm())
            shown.append(t);
    }
    return shown;
}

QString TripsPageState::formatElapsed(qint64 minutes)
{
    minutes = std::max<qint64>(minutes, 0);
    if (minutes < 60)
        return QStringLiteral("%1min").arg(minutes);
    if (minutes < 24 * 60)
        return QStringLiteral("%1h %2min").arg(minutes / 60).arg(minutes % 60);
    return QStringLiteral("%1d %2h").arg(minutes / (24 * 60)).arg((minutes / 60) % 24);
}

QString TripsPageState::formatElapsed(const QDateTime& from, const QDateTime& now)
{
    return formatElapsed(from.secsTo(now) / 60);
}

QUrl TripsPageState::mapsLink(const QString& host, const QString& origin, const QString& destination)
{
    const QByteArray link = QByteArrayLiteral("https://") + host.toUtf8() + QByteArrayLiteral("/maps/dir/?api=1&origin=") +
                            QUrl::toPercentEncoding(origin.trimmed()) + QByteArrayLiteral("&destination=") +
                            QUrl::toPercentEncoding(destination.trimmed()) + QByteArrayLiteral("&travelmode=driving");
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

QString TripsPageState::healthText(TripTrackingService::Health health, int bufferedCount)
{
    using Health = TripTrackingService::Health;
    switch (health) {
    case Health::Live:
        return QStringLiteral("GPS ativo — registrando sua rota");
    case Health::Buffering:
        return QStringLiteral("Sem conexao com o servidor — %1 ponto(s) aguardando envio").arg(bufferedCount);
    case Health::NoPermission:
        return QStringLiteral("GPS desativado ou sem permissao — a rota nao esta sendo registrada");
    case Health::NoLocation:
        return QStringLiteral("Aparelho sem GPS — a rota nao esta sendo registrada");
    case Health::Off:
        break;
    }
    return QStringLiteral("Rastreamento desligado");
}

QString TripsPageState::lastPointText(const std::optional<QDateTime>& lastPointAt, const QDateTime& now)
{
    if (!lastPointAt || !lastPointAt->isValid())
        return QStringLiteral("Nenhum ponto registrado ainda");
    const qint64 seconds = lastPointAt->secsTo(now);
    if (seconds < 60)
        return QStringLiteral("Ultimo ponto ha menos de 1 min");
    return QStringLiteral("Ultimo ponto ha ") + formatElapsed(seconds / 60);
}

BadgeLevel::Level TripsPageState::healthLevel(TripTrackingService::Health health)
{
    using Health = TripTrackingService::Health;
    switch (health) {
    case Health::Live:
        return BadgeLevel::Ok;
    case Health::Buffering:
        return BadgeLevel::Warning;
    case Health::NoPermission:
    case Health::NoLocation:
        return BadgeLevel::Danger;
    case Health::Off:
        break;
    }
    return BadgeLevel::Neutral;
}

std::optional<double> TripsPageState::routeLengthKm(const Json& points)
{
    if (!points.is_array())
        return std::nullopt;
    std::optional<LocationPoint> last;
    double km = 0.0;
    for (const Json& item : points) {
        if (!item.is_object())
            continue;
        const auto lat = item.find("latitude");
        const auto lng = item.find("longitude");
        if (lat == item.end() || lng == item.end() || !lat->is_number() || !lng->is_number())
            continue;
        const LocationPoint point{lat->get<double>(), lng->get<double>()};
        if (!std::isfinite(point.latitude) || !std::isfinite(point.longitude))
            continue;
        if (last)
            km += LocationService::distanceKm(*last, point);
        last = point;
    }
    return last ? std::optional<double>(km) : std::nullopt;
}

QString TripsPageState::syncBannerText(int pending)
{
    return pending > 0 ? QStringLiteral("%1 item(ns) aguardando sincronizacao").arg(pending) : QString();
}

QString TripsPageState::syncMessage(int pending)
{
    return QStringLiteral("%1 item(ns) aguardando sincronizacao. Serao enviados automaticamente quando houver conexao.")
        .arg(pending);
}

QString TripsPageState::errorTextOf(const std::exception& error)
{
    if (const auto* api = dynamic_cast<const ApiException*>(&error))
        return api->toString();
    return QString::fromUtf8(error.what());
}

QStringList TripsPageState::tabLabels()
{
    return {QStringLiteral("Nova Viagem"), QStringLiteral("Em Andamento")};
}

QStringList TripsPageState::purposeOptions()
{
    return {QStringLiteral("Reuniao"), QStringLiteral("Entrega"), QStringLiteral("Vistoria"), QStringLiteral("Outro")};
}

// ---- Properties ---------------------------------------------------------------------------------

void TripsPageState::setStore(AppStore* store)
{
    if (store == m_store)
        return;
    for (const QMetaObject::Connection& c : std::as_const(m_storeConnections))
        disconnect(c);
    m_storeConnections.clear();
    m_store = store;
    m_tracking = store ? store->tracking() : nullptr;
    if (store) {
        m_storeConnections << connect(store, &AppStore::vehiclesChanged, this, [this] {
            syncSelectedVehicle();
            Q_EMIT vehiclesChanged();
            Q_EMIT formChanged();
        });
        m_storeConnections << connect(store, &AppStore::tripsChanged, this, &TripsPageState::rebuildInProgress);
        m_storeConnections << connect(store, &AppStore::offlineTripsChanged, this, &TripsPageState::rebuildInProgress);
        m_storeConnections << connect(store, &AppStore::pendingSyncCountChanged, this, &TripsPageState::syncChanged);
        m_storeConnections << connect(m_tracking, &TripTrackingService::changed, this, &TripsPageState::rebuildInProgress);
        m_storeConnections << connect(m_tracking, &TripTrackingService::bufferChanged, this,
                                      &TripsPageState::rebuildInProgress);
    }
    Q_EMIT storeChanged();
    syncSelectedVehicle();
    Q_EMIT vehiclesChanged();
    Q_EMIT formChanged();
    Q_EMIT syncChanged();
    rebuildInProgress();
}

void TripsPageState::setDevice(DeviceFacilities* device)
{
    if (device == m_device)
        return;
    m_device = device;
    Q_EMIT deviceChanged();
}

void TripsPageState::setUserName(const QString& name)
{
    if (name == m_userName)
        return;
    m_userName = name;
    Q_EMIT userChanged();
    rebuildInProgress();
}

void TripsPageState::setUserDriverId(std::optional<int> id)
{
    if (id == m_userDriverId)
        return;
    m_userDriverId = id;
    Q_EMIT userChanged();
    rebuildInProgress();
}

QVariant TripsPageState::userDriverIdForQml() const
{
    return m_userDriverId ? QVariant(*m_userDriverId) : QVariant();
}

void TripsPageState::setUserDriverIdFromQml(const QVariant& id)
{
    bool ok = false;
    const int value = id.toInt(&ok);
    setUserDriverId(id.isValid() && !id.isNull() && ok ? std::optional<int>(value) : std::nullopt);
}

void TripsPageState::setCurrentTab(int tab)
{
    if (tab < NewTripTab || tab > InProgressTab || tab == m_currentTab)
        return;
    m_currentTab = tab;
    Q_EMIT currentTabChanged();
}

QVariantList TripsPageState::vehicleOptions() const
{
    QVariantList options;
    if (!m_store)
        return options;
    for (const Vehicle& v : activeVehicles(m_store->vehicles()))
        options.append(QVariantMap{{QStringLiteral("value"), v.plate()}, {QStringLiteral("text"), vehicleLabel(v)}});
    return options;
}

bool TripsPageState::hasActiveVehicles() const
{
    return m_store && !activeVehicles(m_store->vehicles()).isEmpty();
}

std::optional<Vehicle> TripsPageState::vehicleByPlate(const QString& plate) const
{
    if (!m_store || plate.isEmpty())
        return std::nullopt;
    for (const Vehicle& v : m_store->vehicles()) {
        if (v.plate() == plate)
            return v;
    }
    return std::nullopt;
}

void TripsPageState::syncSelectedVehicle()
{
    const QList<Vehicle> active = m_store ? activeVehicles(m_store->vehicles()) : QList<Vehicle>();
    if (active.isEmpty()) {
        m_selectedPlate.clear();
        m_kmText.clear();
        return;
    }
    for (const Vehicle& v : active) {
        if (v.plate() == m_selectedPlate)
            return;
    }
    m_selectedPlate = active.first().plate();
    m_kmText = QString::number(active.first().currentKm());
}

void TripsPageState::selectVehicle(const QString& plate)
{
    m_selectedPlate = plate;
    const std::optional<Vehicle> vehicle = vehicleByPlate(plate);
    m_kmText = vehicle ? QString::number(vehicle->currentKm()) : QString();
    Q_EMIT formChanged();
}

int TripsPageState::selectedVehicleIndex() const
{
    if (!m_store)
        return -1;
    const QList<Vehicle> active = activeVehicles(m_store->vehicles());
    for (qsizetype i = 0; i < active.size(); ++i) {
        if (active.at(i).plate() == m_selectedPlate)
            return int(i);
    }
    return -1;
}

void TripsPageState::setOriginText(const QString& text)
{
    if (text == m_originText)
        return;
    m_originText = text;
    Q_EMIT formChanged();
    onRouteFieldChanged();
}

void TripsPageState::setDestinationText(const QString& text)
{
    if (text == m_destinationText)
        return;
    m_destinationText = text;
    Q_EMIT formChanged();
    onRouteFieldChanged();
}

void TripsPageState::setKmText(const QString& text)
{
    if (text == m_kmText)
        return;
    m_kmText = text;
    Q_EMIT formChanged();
}

void TripsPageState::setPurpose(const QString& purpose)
{
    if (purpose == m_purpose || !purposeOptions().contains(purpose))
        return;
    m_purpose = purpose;
    Q_EMIT formChanged();
}

QString TripsPageState::kmHint() const
{
    if (const std::optional<Vehicle> vehicle = vehicleByPlate(m_selectedPlate))
        return QStringLiteral("Km cadastrado do veiculo: %1. Confirme o km real na foto abaixo.").arg(vehicle->currentKm());
    return QStringLiteral("Confirme o km na foto abaixo.");
}

void TripsPageState::setInspectionConfirmed(bool confirmed)
{
    if (confirmed == m_inspectionConfirmed)
        return;
    m_inspectionConfirmed = confirmed;
    Q_EMIT formChanged();
    Q_EMIT startingChanged();
}

QVariant TripsPageState::estimateForQml() const
{
    return m_estimate ? QVariant(*m_estimate) : QVariant();
}

QString TripsPageState::estimateText() const
{
    return m_estimate ? QStringLiteral("Distancia estimada: %1 km").arg(QString::number(*m_estimate, 'f', 1))
                      : QString();
}

QString TripsPageState::startButtonText() const
{
    return m_starting ? QStringLiteral("Iniciando...") : QStringLiteral("Iniciar viagem");
}

void TripsPageState::setEstimateDelay(int ms)
{
    if (ms == m_estimateTimer.interval())
        return;
    m_estimateTimer.setInterval(std::max(ms, 0));
    Q_EMIT estimateDelayChanged();
}

QString TripsPageState::syncBannerText() const
{
    return m_store ? syncBannerText(m_store->pendingSyncCount()) : QString();
}

void TripsPageState::setClock(const Clock* clock)
{
    m_clock = clock ? clock : &m_systemClock;
    rebuildInProgress();
}

QDateTime TripsPageState::now() const
{
    return m_clock->now();
}

bool TripsPageState::isOnline() const
{
    return !m_store || !m_store->connectivity() || m_store->connectivity()->isOnline();
}

void TripsPageState::componentComplete()
{
    m_complete = true;
}

// ---- Messages -----------------------------------------------------------------------------------

void TripsPageState::showMessage(const QString& text, std::chrono::milliseconds duration)
{
    m_message = text;
    m_messageDuration = int(duration.count());
    m_messageTimer.start(duration);
    Q_EMIT messageChanged();
}

void TripsPageState::dismissMessage()
{
    m_messageTimer.stop();
    if (m_message.isEmpty())
        return;
    m_message.clear();
    Q_EMIT messageChanged();
}

void TripsPageState::showSyncMessage()
{
    if (m_store && m_store->pendingSyncCount() > 0)
        showMessage(syncMessage(m_store->pendingSyncCount()));
}

// ---- Route estimate, current location, maps --------------------------------------------------

void TripsPageState::onRouteFieldChanged()
{
    m_estimateTimer.stop();
    if (!m_originText.trimmed().isEmpty() && !m_destinationText.trimmed().isEmpty())
        m_estimateTimer.start();
}

void TripsPageState::setEstimate(std::optional<double> estimate)
{
    if (estimate == m_estimate)
        return;
    m_estimate = estimate;
    Q_EMIT estimateChanged();
}

void TripsPageState::setEstimating(bool estimating)
{
    if (estimating == m_estimating)
        return;
    m_estimating = estimating;
    Q_EMIT estimateChanged();
}

QCoro::Task<void> TripsPageState::estimateTask()
{
    const QString origin = m_originText.trimmed();
    const QString destination = m_destinationText.trimmed();
    if (!m_store || origin.isEmpty() || destination.isEmpty() || m_estimating)
        co_return;
    QPointer<TripsPageState> self(this);
    setEstimating(true);
    const std::optional<double> km = co_await m_store->estimateRouteKm(origin, destination);
    if (!self)
        co_return;
    setEstimate(km);
    setEstimating(false);
}

void TripsPageState::useCurrentLocation()
{
    useCurrentLocationTask();
}

QCoro::Task<void> TripsPageState::useCurrentLocationTask()
{
    QPointer<TripsPageState> self(this);
    LocationResult result = LocationResult::failed(LocationError::unavailable);
    if (m_device && m_device->location())
        result = co_await m_device->location()->currentPointWithReason();
    if (!self)
        co_return;
    if (!result.point) {
        showMessage(locationErrorMessage(result.error.value_or(LocationError::unavailable)), kLongMessageDuration);
        co_return;
    }
    QString place;
    if (m_store) {
        const QString path = QStringLiteral("/api/geo/reverse?lat=%1&lng=%2")
                                 .arg(coordinateText(result.point->latitude), coordinateText(result.point->longitude));
        try {
            const Json answer = co_await m_store->apiGet(path);
            if (answer.is_object()) {
                const auto it = answer.find("displayName");
                if (it != answer.end() && it->is_string())
                    place = QString::fromStdString(it->get<std::string>()).trimmed();
            }
        } catch (...) {
            // Without a place name the origin still says where the trip began.
        }
        if (!self)
            co_return;
    }
    setEstimate(std::nullopt);
    setOriginText(place.isEmpty() ? QStringLiteral("Local atual (GPS)") : place);
}

void TripsPageState::openRouteInMaps()
{
    if (m_originText.trimmed().isEmpty() || m_destinationText.trimmed().isEmpty()) {
        showMessage(QStringLiteral("Informe saida e destino primeiro."));
        return;
    }
    UrlOpener* opener = m_device ? m_device->urlOpener() : nullptr;
    if (!opener) {
        showMessage(QStringLiteral("Reinicie o app para ativar a abertura do Maps."));
        return;
    }
    if (!opener->open(mapsLink(m_device->webMapsHost(), m_originText, m_destinationText)))
        showMessage(QStringLiteral("Nao foi possivel abrir o Maps."));
}

// ---- Start --------------------------------------------------------------------------------------

void TripsPageState::setStarting(bool starting)
{
    if (starting == m_starting)
        return;
    m_starting = starting;
    Q_EMIT startingChanged();
}

QCoro::Task<std::optional<QByteArray>> TripsPageState::takeOdometerPhoto(QString title)
{
    ImageCapture* capture = m_device ? m_device->imageCapture() : nullptr;
    if (!capture)
        co_return std::nullopt;
    QPointer<TripsPageState> self(this);
    std::optional<QByteArray> picked;
    try {
        picked = co_await capture->pickImage(title);
    } catch (...) {
        picked.reset();
    }
    if (!self || !picked)
        co_return std::nullopt;
    co_return preparePhoto(*picked);
}

void TripsPageState::start()
{
    startTask();
}

QCoro::Task<bool> TripsPageState::startTask()
{
    if (!m_store || m_starting || m_pickingPhoto || !m_inspectionConfirmed)
        co_return false;
    QPointer<TripsPageState> self(this);
    const std::optional<int> startKm = parseKm(m_kmText);
    if (!startKm) {
        showMessage(QStringLiteral("Km invalido"));
        co_return false;
    }

    m_pickingPhoto = true;
    const std::optional<QByteArray> photo = co_await takeOdometerPhoto(QStringLiteral("Foto do odometro (inicio)"));
    if (!self)
        co_return false;
    m_pickingPhoto = false;
    if (!photo) {
        showMessage(QStringLiteral("Foto do odometro obrigatoria para iniciar a viagem."));
        co_return false;
    }
    if (!m_store)
        co_return false;

    const std::optional<Driver> driver = resolveDriver(m_store->drivers(), m_userDriverId, m_userName);
    if (m_selectedPlate.isEmpty()) {
        showMessage(QStringLiteral("Nenhum veiculo ativo disponivel."));
        co_return false;
    }
    if (!driver || !driver->id()) {
        showMessage(QStringLiteral("Motorista nao encontrado."));
        co_return false;
    }
    if (m_userDriverId) {
        for (const Trip& t : m_store->trips()) {
            if (t.driverId() == m_userDriverId && t.isActive()) {
                showMessage(QStringLiteral("Voce ja tem uma viagem em andamento. Finalize-a antes de iniciar outra."),
                            kLongMessageDuration);
                co_return false;
            }
        }
    }

    setStarting(true);
    const bool online = isOnline();
    const QString plate = m_selectedPlate;
    const QString origin = m_originText;
    const QString destination = m_destinationText;
    const QString purpose = m_purpose;
    const double estimate = m_estimate.value_or(0.0);
    std::optional<QString> failure;
    bool done = false;
    try {
        std::optional<LocationPoint> point;
        if (m_device && m_device->location())
            point = co_await m_device->location()->currentPoint();
        if (!self)
            co_return false;
        if (!m_store)
            throw std::runtime_error("store gone");
        const QString name = photoName("km_ini_", now());
        if (online) {
            const QString url = co_await m_store->uploadPhoto(*photo, name);
            if (!self)
                co_return false;
            if (!m_store)
                throw std::runtime_error("store gone");
            TripStartInput input;
            input.plate = plate;
            input.driverId = driver->id();
            input.origin = origin;
            input.destination = destination;
            input.purpose = purpose;
            input.startKm = *startKm;
            input.estimatedDistanceKm = estimate;
            input.odometerPhotoUrl = url.isEmpty() ? std::nullopt : std::optional<QString>(url);
            if (point) {
                input.startLatitude = point->latitude;
                input.startLongitude = point->longitude;
            }
            const std::optional<int> id = co_await m_store->startTrip(input);
            if (!self)
                co_return false;
            if (id && m_tracking) {
                co_await m_tracking->start(*id);
                if (!self)
                    co_return false;
            }
        } else {
            const std::optional<QString> path = m_store->savePhotoLocally(*photo, name);
            if (!path)
                throw StartRefused("Nao foi possivel salvar a foto do odometro no aparelho. A viagem nao foi salva.");
            OfflineTripStartInput input;
            input.plate = plate;
            input.driverId = *driver->id();
            input.driverName = driver->name();
            input.origin = origin;
            input.destination = destination;
            input.purpose = purpose;
            input.startKm = *startKm;
            input.estimatedKm = estimate;
            input.localOdometerPath = path;
            if (point) {
                input.startLatitude = point->latitude;
                input.startLongitude = point->longitude;
            }
            co_await m_store->startTripOffline(input);
            if (!self)
                co_return false;
        }
        done = true;
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (const StartRefused& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("Erro ao iniciar viagem. Tente novamente.");
    }
    if (!self)
        co_return false;
    setStarting(false);
    if (!done) {
        showMessage(failure.value_or(QStringLiteral("Erro ao iniciar viagem. Tente novamente.")));
        co_return false;
    }
    resetAfterStart();
    showMessage(online ? QStringLiteral("Viagem iniciada.")
                       : QStringLiteral("Viagem salva offline. Sera sincronizada quando reconectar."));
    co_return true;
}

void TripsPageState::resetAfterStart()
{
    m_originText.clear();
    m_destinationText.clear();
    m_estimateTimer.stop();
    const std::optional<Vehicle> vehicle = vehicleByPlate(m_selectedPlate);
    m_kmText = vehicle ? QString::number(vehicle->currentKm()) : QString();
    m_inspectionConfirmed = false;
    setEstimate(std::nullopt);
    Q_EMIT formChanged();
    Q_EMIT startingChanged();
}

// ---- In progress --------------------------------------------------------------------------------

void TripsPageState::rebuildInProgress()
{
    QVariantList cards;
    if (m_store) {
        const QDateTime at = now();
        const std::optional<int> tracked = m_tracking ? m_tracking->activeTripId() : std::nullopt;
        for (const Trip& t : onlineInProgress(m_store->trips(), m_userDriverId, m_userName)) {
            const bool isTracked = t.id() && t.id() == tracked;
            QVariantMap card{
                {QStringLiteral("key"), t.id() ? onlineCardKey(*t.id()) : QString()},
                {QStringLiteral("offline"), false},
                {QStringLiteral("route"), TripFinishForm::routeTextOf(t.origin(), t.destination())},
                {QStringLiteral("subtitle"), t.plate()},
                {QStringLiteral("badge"), QStringLiteral("Em andamento")},
                {QStringLiteral("startKmText"), QStringLiteral("%1 km inicial").arg(t.startKm())},
                {QStringLiteral("estimateText"),
                 QStringLiteral("%1 km estimado").arg(QString::number(t.estimatedDistanceKm(), 'f', 1))},
                {QStringLiteral("elapsedText"),
                 t.startedAt() && t.startedAt()->isValid() ? formatElapsed(*t.startedAt(), at) : QString()},
                {QStringLiteral("tracked"), isTracked},
            };
            if (isTracked) {
                card[QStringLiteral("healthText")] = healthText(m_tracking->health(), m_tracking->bufferedCount());
                card[QStringLiteral("healthDetail")] = lastPointText(m_tracking->lastPointAt(), at);
                card[QStringLiteral("healthLevel")] = int(healthLevel(m_tracking->health()));
            } else {
                card[QStringLiteral("healthText")] = untrackedText();
                card[QStringLiteral("healthDetail")] = QString();
                card[QStringLiteral("healthLevel")] = int(BadgeLevel::Neutral);
            }
            cards.append(card);
        }
        for (const OfflineTrip& t : offlineInProgress(m_store->offlineTrips(), m_userName)) {
            cards.append(QVariantMap{
                {QStringLiteral("key"), offlineCardKey(t.localId())},
                {QStringLiteral("offline"), true},
                {QStringLiteral("route"), TripFinishForm::routeTextOf(t.origin(), t.destination())},
                {QStringLiteral("subtitle"), QStringLiteral("%1 | %2").arg(t.plate(), t.driverName())},
                {QStringLiteral("badge"), QStringLiteral("Offline")},
                {QStringLiteral("startKmText"), QStringLiteral("%1 km inicial").arg(t.startKm())},
                {QStringLiteral("estimateText"),
                 QStringLiteral("%1 km estimado").arg(QString::number(t.estimatedKm(), 'f', 1))},
                {QStringLiteral("elapsedText"), formatElapsed(t.startedAt(), at)},
                {QStringLiteral("tracked"), false},
                {QStringLiteral("healthText"), QString()},
                {QStringLiteral("healthDetail"), QString()},
                {QStringLiteral("healthLevel"), int(BadgeLevel::Neutral)},
            });
        }
    }
    if (cards.isEmpty())
        m_elapsedTimer.stop();
    else if (!m_elapsedTimer.isActive())
        m_elapsedTimer.start();
    if (cards == m_inProgress)
        return;
    m_inProgress = std::move(cards);
    Q_EMIT inProgressChanged();
}

bool TripsPageState::openFinish(const QString& key)
{
    if (!m_store || m_finishForm.busy())
        return false;
    if (key.startsWith(QStringLiteral("trip:"))) {
        const int id = key.mid(5).toInt();
        for (const Trip& t : m_store->trips()) {
            if (t.id() == id) {
                const std::optional<Vehicle> vehicle = vehicleByPlate(t.plate());
                m_finishForm.openOnline(t, vehicle ? std::optional<int>(vehicle->currentKm()) : std::nullopt);
                return true;
            }
        }
    } else if (key.startsWith(QStringLiteral("offline:"))) {
        const QString localId = key.mid(8);
        for (const OfflineTrip& t : m_store->offlineTrips()) {
            if (t.localId() == localId) {
                m_finishForm.openOffline(t);
                return true;
            }
        }
    }
    return false;
}

void TripsPageState::finish()
{
    finishTask();
}

QCoro::Task<bool> TripsPageState::finishTask()
{
    if (!m_store || !m_finishForm.isOpen() || m_finishForm.busy())
        co_return false;
    const std::optional<int> endKm = m_finishForm.endKm();
    if (!endKm || *endKm <= m_finishForm.startKm()) {
        const QString refusal = TripFinishForm::endKmRefusal(m_finishForm.startKm());
        m_finishForm.setErrorText(refusal);
        showMessage(refusal);
        co_return false;
    }
    QPointer<TripsPageState> self(this);
    m_finishForm.setErrorText(QString());
    m_finishForm.setBusy(true);
    bool finished = false;
    if (m_finishForm.offline())
        finished = co_await finishOfflineTask();
    else
        finished = co_await finishOnlineTask();
    if (!self)
        co_return false;
    m_finishForm.setBusy(false);
    co_return finished;
}

QCoro::Task<std::optional<double>> TripsPageState::recordedRouteKm(int tripId)
{
    try {
        const Json points = co_await m_store->apiGet(QStringLiteral("/api/trips/%1/tracking/points").arg(tripId));
        co_return routeLengthKm(points);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<bool> TripsPageState::finishOnlineTask()
{
    QPointer<TripsPageState> self(this);
    const Trip trip = m_finishForm.trip();
    const int endKm = m_finishForm.endKm().value_or(0);
    const std::optional<QString> observations = m_finishForm.observations();

    if (!isOnline()) {
        const QString text = QStringLiteral("Sem conexao. Reconecte para finalizar esta viagem.");
        m_finishForm.setErrorText(text);
        showMessage(text);
        co_return false;
    }
    const std::optional<QByteArray> photo = co_await takeOdometerPhoto(QStringLiteral("Foto do odometro (final)"));
    if (!self)
        co_return false;
    if (!photo) {
        const QString text = QStringLiteral("Foto do odometro obrigatoria para finalizar a viagem.");
        m_finishForm.setErrorText(text);
        showMessage(text);
        co_return false;
    }

    std::optional<QString> failure;
    try {
        if (!m_store)
            throw std::runtime_error("store gone");
        const QString url = co_await m_store->uploadPhoto(*photo, photoName("km_fim_", now()));
        if (!self)
            co_return false;
        if (url.isEmpty())
            throw std::runtime_error("Nao foi possivel enviar a foto do odometro.");
        std::optional<LocationPoint> end;
        if (m_device && m_device->location())
            end = co_await m_device->location()->currentPoint();
        if (!self)
            co_return false;
        if (!m_store)
            throw std::runtime_error("store gone");

        TripFinishInput input;
        input.endKm = endKm;
        input.observations = observations;
        input.odometerPhotoUrl = url;
        if (end) {
            input.endLatitude = end->latitude;
            input.endLongitude = end->longitude;
        }
        if (trip.id()) {
            // The route's points still on the device go first, so that the server's route is whole.
            QPointer<TripTrackingService> tracking = m_tracking;
            if (tracking && tracking->activeTripId() == trip.id()) {
                co_await tracking->flushTrip(*trip.id());
                if (!self)
                    co_return false;
            }
            if (!m_store)
                throw std::runtime_error("store gone");
            input.gpsDistanceKm = co_await recordedRouteKm(*trip.id());
            if (!self)
                co_return false;
        }
        if (!m_store)
            throw std::runtime_error("store gone");
        co_await m_store->finishTrip(trip, input);
        if (!self)
            co_return false;
        QPointer<TripTrackingService> tracking = m_tracking;
        if (tracking && trip.id() && tracking->activeTripId() == trip.id()) {
            co_await tracking->stop();
            if (!self)
                co_return false;
        }
    } catch (const std::exception& e) {
        failure = errorTextOf(e);
    } catch (...) {
        failure = QStringLiteral("erro desconhecido");
    }
    if (!self)
        co_return false;
    if (failure) {
        const QString text = QStringLiteral("Erro ao finalizar: ") + *failure;
        m_finishForm.setErrorText(text);
        showMessage(text);
        co_return false;
    }
    m_finishForm.close();
    showMessage(QStringLiteral("Viagem finalizada."));
    co_return true;
}

QCoro::Task<bool> TripsPageState::finishOfflineTask()
{
    QPointer<TripsPageState> self(this);
    const OfflineTrip trip = m_finishForm.offlineTrip();
    OfflineTripFinishInput input;
    input.endKm = m_finishForm.endKm().value_or(0);
    input.observations = m_finishForm.observations();
    std::optional<QString> failure;
    try {
        std::optional<LocationPoint> end;
        if (m_device && m_device->location())
            end = co_await m_device->location()->currentPoint();
        if (!self)
            co_return false;
        if (end) {
            input.endLatitude = end->latitude;
            input.endLongitude = end->longitude;
        }
        if (!m_store)
            throw std::runtime_error("store gone");
        co_await m_store->finishTripOffline(trip, input);
        if (!self)
            co_return false;
    } catch (const std::exception& e) {
        failure = errorTextOf(e);
    } catch (...) {
        failure = QStringLiteral("erro desconhecido");
    }
    if (!self)
        co_return false;
    if (failure) {
        const QString text = QStringLiteral("Erro ao finalizar offline: ") + *failure;
        m_finishForm.setErrorText(text);
        showMessage(text);
        co_return false;
    }
    m_finishForm.close();
    showMessage(QStringLiteral("Viagem finalizada offline. Sera sincronizada quando reconectar."));
    co_return true;
}
