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
#include "trips_page_support.h"

using namespace trips_page;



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

