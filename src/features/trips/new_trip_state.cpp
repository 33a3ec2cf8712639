/*
 * Holds the state of the new-trip screen and starts a trip from it. Each edit to the route
 * restarts a single-shot timer whose timeout runs estimateTask, so the store is asked for a
 * distance only once typing pauses. useCurrentLocationTask fills the origin from the device
 * position. start runs startTask, which checks the inspection flag, the odometer km, a fresh
 * odometer photo, the driver and any active trip the user already has. It then hands the photo,
 * driver and km to sendStart, which stores the photo and either starts the trip on the server or
 * queues it on the device. Outcomes and refusals reach the UI only through message().
 */
#include "new_trip_state.h"

#include "data/api_exception.h"
#include "data/location_service.h"
#include "data/store/app_store.h"
#include "data/store/store_inputs.h"
#include "data/trip_tracking_service.h"
#include "platform/clock.h"
#include "platform/url_opener.h"


namespace {

// Used when the start throws something other than an ApiException, and also when an ApiException
// carries an empty message.
const QString kStartFailed = QStringLiteral("Erro ao iniciar viagem. Tente novamente.");

} // namespace

NewTripState::NewTripState(QObject* parent)
    : QObject(parent), m_vehicles(this), m_photo(QStringLiteral("Foto do odometro (inicio)"), this)
{
    // Single-shot because every route edit stops and restarts it, so a burst of edits yields at
    // most one estimate after the last change.
    m_estimateTimer.setSingleShot(true);
    m_estimateTimer.setInterval(kEstimateDelay);
    connect(&m_estimateTimer, &QTimer::timeout, this, [this] { estimateTask(); });
    // kmHint is computed from the chosen vehicle's km, so a new vehicle choice must notify it
    // again.
    connect(&m_vehicles, &VehicleChoice::choiceChanged, this, &NewTripState::kmHintChanged);
}

// ---- Rules --------------------------------------------------------------------------------------

QStringList NewTripState::purposeOptions()
{
    // purposeIndex is a position in this list, so reordering it changes which purpose a given
    // index means.
    return {QStringLiteral("Reuniao"), QStringLiteral("Entrega"), QStringLiteral("Vistoria"), QStringLiteral("Outro")};
}

std::optional<Driver> NewTripState::resolveDriver(const QList<Driver>& drivers, std::optional<int> userDriverId,
                                                  const QString& userName)
{
    // A match on the id takes precedence. With no id, or an id that no driver has, the search
    // falls through to the name.
    if (userDriverId) {
        for (const Driver& d : drivers) {
            if (d.id() == userDriverId)
                return d;
        }
    }
    // A blank user name matches the first driver whose trimmed name is also empty.
    const QString name = userName.trimmed().toLower();
    for (const Driver& d : drivers) {
        if (d.name().trimmed().toLower() == name)
            return d;
    }
    return std::nullopt;
}

QUrl NewTripState::mapsLink(const QString& host, const QString& origin, const QString& destination)
{
    // Built as bytes so the percent-encoded origin and destination go into the URL unchanged,
    // while the host is inserted as given. For example, origin " Rua A " becomes Rua%20A.
    const QByteArray link = QByteArrayLiteral("https://") + host.toUtf8() + QByteArrayLiteral("/maps/dir/?api=1&origin=") +
                            QUrl::toPercentEncoding(origin.trimmed()) + QByteArrayLiteral("&destination=") +
                            QUrl::toPercentEncoding(destination.trimmed()) + QByteArrayLiteral("&travelmode=driving");
    // In StrictMode, characters that are not allowed make the URL invalid rather than being
    // silently corrected.
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

QString NewTripState::kmHintOf(std::optional<int> vehicleKm)
{
    // For example, a registered km of 45210 gives "Km cadastrado do veiculo: 45210." followed by
    // the photo reminder. An unknown km gives only the reminder.
    if (vehicleKm)
        return QStringLiteral("Km cadastrado do veiculo: %1. Confirme o km real na foto abaixo.").arg(*vehicleKm);
    return QStringLiteral("Confirme o km na foto abaixo.");
}

// ---- Entries ------------------------------------------------------------------------------------

void NewTripState::setStore(AppStore* store)
{
    m_store = store;
    // The vehicle choice reads its vehicles and km from the same store.
    m_vehicles.setStore(store);
}

void NewTripState::setDevice(DeviceFacilities* device)
{
    m_device = device;
    // A null device also clears the capture source of the photo widget.
    m_photo.setCapture(device ? device->imageCapture() : nullptr);
}

void NewTripState::setOriginText(const QString& text)
{
    // Equal text returns early, so neither routeChanged fires nor the pending estimate is
    // rescheduled.
    if (text == m_originText)
        return;
    m_originText = text;
    // originText and destinationText share this notify signal, so one emission refreshes both
    // properties.
    Q_EMIT routeChanged();
    onRouteFieldChanged();
}

void NewTripState::setDestinationText(const QString& text)
{
    if (text == m_destinationText)
        return;
    m_destinationText = text;
    Q_EMIT routeChanged();
    onRouteFieldChanged();
}

void NewTripState::setPurposeIndex(int index)
{
    // Out-of-range indexes are ignored, which keeps m_purposeIndex pointing into purposeOptions().
    if (index == m_purposeIndex || index < 0 || index >= purposeOptions().size())
        return;
    m_purposeIndex = index;
    Q_EMIT purposeChanged();
}

void NewTripState::setInspectionConfirmed(bool confirmed)
{
    if (confirmed == m_inspectionConfirmed)
        return;
    m_inspectionConfirmed = confirmed;
    Q_EMIT inspectionChanged();
    // canStart and startButtonText depend on this flag and are notified through startingChanged.
    Q_EMIT startingChanged();
}

QString NewTripState::estimateText() const
{
    // One decimal place: an estimate of 12.34 gives "Distancia estimada: 12.3 km".
    return m_estimate ? QStringLiteral("Distancia estimada: %1 km").arg(QString::number(*m_estimate, 'f', 1))
                      : QString();
}

QString NewTripState::startButtonText() const
{
    return m_starting ? QStringLiteral("Iniciando...") : QStringLiteral("Iniciar viagem");
}

// ---- Route estimate, current location, maps -----------------------------------------------------

void NewTripState::onRouteFieldChanged()
{
    // Every edit cancels the pending run. The timer restarts only when both fields hold non-blank
    // text, so blanking a field drops the scheduled run but keeps the last estimate value.
    m_estimateTimer.stop();
    if (!m_originText.trimmed().isEmpty() && !m_destinationText.trimmed().isEmpty())
        m_estimateTimer.start();
}

void NewTripState::setEstimate(std::optional<double> estimate)
{
    if (estimate == m_estimate)
        return;
    m_estimate = estimate;
    Q_EMIT estimateChanged();
}

void NewTripState::setEstimating(bool estimating)
{
    if (estimating == m_estimating)
        return;
    m_estimating = estimating;
    // The estimating property shares estimateChanged with estimateText.
    Q_EMIT estimateChanged();
}

QCoro::Task<void> NewTripState::estimateTask()
{
    const QString origin = m_originText.trimmed();
    const QString destination = m_destinationText.trimmed();
    // A run that fires while another is still awaiting the store returns at once; only a later
    // timer expiry asks again.
    if (!m_store || origin.isEmpty() || destination.isEmpty() || m_estimating)
        co_return;
    // The QPointer becomes null if this object is destroyed while the coroutine is suspended, so
    // each resume checks it before touching members.
    QPointer<NewTripState> self(this);
    setEstimating(true);
    const std::optional<double> km = co_await m_store->estimateRouteKm(origin, destination);
    if (!self)
        co_return;
    // An empty result from the store clears any earlier estimate.
    setEstimate(km);
    setEstimating(false);
}

void NewTripState::useCurrentLocation()
{
    // The task is not awaited: it runs up to its first suspension here and then continues on its
    // own, reporting through message() and the origin field.
    useCurrentLocationTask();
}

QCoro::Task<void> NewTripState::useCurrentLocationTask()
{
    QPointer<NewTripState> self(this);
    // Starts as a failure so that a missing device or location service is reported the same way as
    // a failed position fix.
    LocationResult result = LocationResult::failed(LocationError::unavailable);
    if (m_device && m_device->location())
        result = co_await m_device->location()->currentPointWithReason();
    if (!self)
        co_return;
    if (!result.point) {
        // A failure that carries no error code is worded as unavailable.
        Q_EMIT message(locationErrorMessage(result.error.value_or(LocationError::unavailable)));
        co_return;
    }
    // Without a place name the origin still says where the trip began.
    QString place;
    if (m_store) {
        place = co_await m_store->placeName(result.point->latitude, result.point->longitude);
        if (!self)
            co_return;
    }
    // The estimate is cleared first, and setOriginText then schedules a new one when a destination
    // is present. If the new origin equals the current text, nothing is rescheduled and the
    // estimate stays empty.
    setEstimate(std::nullopt);
    // An empty place name leaves the generic GPS label in the origin field.
    setOriginText(place.isEmpty() ? QStringLiteral("Local atual (GPS)") : place);
}

void NewTripState::openRouteInMaps()
{
    // Each of the three outcomes has its own message: missing fields, no opener, and a failed
    // open.
    if (m_originText.trimmed().isEmpty() || m_destinationText.trimmed().isEmpty()) {
        Q_EMIT message(QStringLiteral("Informe saida e destino primeiro."));
        return;
    }
    UrlOpener* opener = m_device ? m_device->urlOpener() : nullptr;
    if (!opener) {
        Q_EMIT message(QStringLiteral("Reinicie o app para ativar a abertura do Maps."));
        return;
    }
    // m_device is not null here, because the opener was obtained from it.
    if (!opener->open(mapsLink(m_device->webMapsHost(), m_originText, m_destinationText)))
        Q_EMIT message(QStringLiteral("Nao foi possivel abrir o Maps."));
}

// ---- Start --------------------------------------------------------------------------------------

void NewTripState::setStarting(bool starting)
{
    if (starting == m_starting)
        return;
    m_starting = starting;
    Q_EMIT startingChanged();
}

void NewTripState::start()
{
    // The task is not awaited and its bool result is dropped; callers that need the outcome await
    // startTask directly.
    startTask();
}

QCoro::Task<bool> NewTripState::startTask()
{
    // These refusals are silent and emit no message: no store, a start already running, a photo
    // capture in progress, or inspection not confirmed.
    if (!m_store || m_starting || m_photo.busy() || !m_inspectionConfirmed)
        co_return false;
    QPointer<NewTripState> self(this);
    // This is empty when the vehicle's km field does not parse as a whole number.
    const std::optional<int> startKm = m_vehicles.km();
    if (!startKm) {
        Q_EMIT message(QStringLiteral("Km invalido"));
        co_return false;
    }

    // Every trip has its own odometer photo: an earlier one is not reused.
    m_photo.clear();
    // Opens the capture and waits for it; the object may be destroyed while this coroutine is
    // suspended.
    const PhotoCapture::Outcome taken = co_await m_photo.pickTask();
    if (!self)
        co_return false;
    // Any outcome other than Taken refuses the start. An unreadable image gets its own text, and
    // every other outcome gets the mandatory-photo text.
    if (taken != PhotoCapture::Outcome::Taken) {
        Q_EMIT message(taken == PhotoCapture::Outcome::Unreadable
                           ? PhotoCapture::unreadableText()
                           : QStringLiteral("Foto do odometro obrigatoria para iniciar a viagem."));
        co_return false;
    }
    // The bytes are copied out before clear() so the capture widget is emptied while the start
    // still has the photo.
    const QByteArray photo = *m_photo.bytes();
    m_photo.clear();
    // Checked again because the store is held by a QPointer and may have been destroyed during the
    // photo await.
    if (!m_store)
        co_return false;

    const std::optional<Driver> driver = resolveDriver(m_store->drivers(), m_user.driverId(), m_user.name());
    if (m_vehicles.plate().isEmpty()) {
        Q_EMIT message(QStringLiteral("Nenhum veiculo ativo disponivel."));
        co_return false;
    }
    // A driver without an id is refused here, which lets sendStart dereference driver.id() on the
    // offline path.
    if (!driver || !driver->id()) {
        Q_EMIT message(QStringLiteral("Motorista nao encontrado."));
        co_return false;
    }
    // Only one active trip is allowed per user, checked against the server trips the user owns.
    // Queued offline trips are not part of this check.
    for (const Trip& t : m_store->trips()) {
        if (t.isActive() && m_user.owns(t)) {
            Q_EMIT message(QStringLiteral("Voce ja tem uma viagem em andamento. Finalize-a antes de iniciar outra."));
            co_return false;
        }
    }

    setStarting(true);
    // Read before sending; the success message uses this value even if connectivity changes during
    // the send.
    const bool online = m_store->isOnline();
    std::optional<QString> failure;
    try {
        // Any exception is turned into a failure text, including the runtime_error that sendStart
        // throws when the page is gone. An ApiException keeps its own message.
        QCoro::Task<void> send = sendStart(photo, *driver, *startKm);
        co_await std::move(send);
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (...) {
        failure = kStartFailed;
    }
    // If the object is gone, nothing is reset or reported.
    if (!self)
        co_return false;
    // starting is cleared on both success and failure, before any message goes out.
    setStarting(false);
    if (failure) {
        Q_EMIT message(failure->isEmpty() ? kStartFailed : *failure);
        co_return false;
    }
    // The form is reset only after a successful start.
    resetAfterStart();
    Q_EMIT message(online ? QStringLiteral("Viagem iniciada.")
                          : QStringLiteral("Viagem salva offline. Sera sincronizada quando reconectar."));
    co_return true;
}

// The start itself: the position, the photo kept, the trip sent or queued. Throws on failure.
QCoro::Task<void> NewTripState::sendStart(QByteArray photo, Driver driver, int startKm)
{
    QPointer<NewTripState> self(this);
    // The form values are copied before the first await, so edits made while the start is in
    // flight do not change what is sent.
    const QString plate = m_vehicles.plate();
    const QString origin = m_originText;
    const QString destination = m_destinationText;
    const QString purpose = this->purpose();
    // A trip without an estimate is sent with 0.0.
    const double estimate = m_estimate.value_or(0.0);
    std::optional<LocationPoint> point;
    if (m_device && m_device->location())
        point = co_await m_device->location()->currentPoint();
    // startTask checks self first, so a vanished page ends quietly there. A vanished store with
    // the page still alive surfaces as the generic failure text.
    if (!self || !m_store)
        throw std::runtime_error("page gone");
    // The photo name comes from the store's clock when it has one, otherwise from system time. For
    // example, 1234 ms gives km_ini_1234.jpg.
    const QDateTime now = m_store->clock() ? m_store->clock()->now() : QDateTime::currentDateTime();
    const QString name = QStringLiteral("km_ini_%1.jpg").arg(now.toMSecsSinceEpoch());
    // The wording follows the connectivity at this moment and is handed to storePhoto.
    const QString failure = m_store->isOnline()
                                ? QStringLiteral("Nao foi possivel enviar a foto do odometro.")
                                : QStringLiteral("Nao foi possivel salvar a foto do odometro no aparelho. A viagem nao foi salva.");
    QCoro::Task<AppStore::StoredPhoto> storing = m_store->storePhoto(photo, name, failure);
    const AppStore::StoredPhoto stored = co_await std::move(storing);
    if (!self || !m_store)
        throw std::runtime_error("page gone");
    // stored.onDevice decides the path. A photo stored remotely means the trip is started on the
    // server, with the reference as the photo URL. A photo kept on the device means the trip is
    // queued, with the reference as a local path.
    if (!stored.onDevice) {
        TripStartInput input;
        input.plate = plate;
        input.driverId = driver.id();
        input.origin = origin;
        input.destination = destination;
        input.purpose = purpose;
        input.startKm = startKm;
        input.estimatedDistanceKm = estimate;
        input.odometerPhotoUrl = stored.reference;
        if (point) {
            input.startLatitude = point->latitude;
            input.startLongitude = point->longitude;
        }
        const std::optional<int> id = co_await m_store->startTrip(input);
        if (!self || !m_store)
            throw std::runtime_error("page gone");
        // Tracking starts only when the server returned an id and a tracking service is set. An
        // exception thrown by it reaches startTask like any other start failure.
        if (id && m_tracking) {
            QCoro::Task<void> tracking = m_tracking->start(*id);
            co_await std::move(tracking);
        }
        co_return;
    }
    OfflineTripStartInput input;
    input.plate = plate;
    input.driverId = *driver.id();
    input.driverName = driver.name();
    input.origin = origin;
    input.destination = destination;
    input.purpose = purpose;
    input.startKm = startKm;
    input.estimatedKm = estimate;
    input.localOdometerPath = stored.reference;
    if (point) {
        input.startLatitude = point->latitude;
        input.startLongitude = point->longitude;
    }
    // No tracking is started for a trip queued on the device.
    co_await m_store->startTripOffline(input);
}

void NewTripState::resetAfterStart()
{
    // The route fields are cleared directly instead of through the setters, so no estimate is
    // scheduled, and one routeChanged covers both fields.
    m_estimateTimer.stop();
    m_originText.clear();
    m_destinationText.clear();
    Q_EMIT routeChanged();
    // The km field is refilled for the next trip, while the purpose index is left as it was.
    m_vehicles.refillKm();
    setInspectionConfirmed(false);
    setEstimate(std::nullopt);
}
