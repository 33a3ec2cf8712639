/*
 * Runs the trips page: it holds the store, tracking service, device and user, and passes each one
 * down to the new-trip state and the in-progress model. Every setter ignores an unchanged value
 * and emits its change signal. openFinish finds a trip by its card key and fills the finish form.
 * finishTask checks the end km, then gives finishOnline or finishOffline to the form's submit;
 * each of these throws FinishRefused carrying the form's text. The form's count of points waiting
 * on the device is refreshed when the form opens or closes, when the buffer changes, and when the
 * tracking service is replaced.
 */
#include "trips_page_state.h"

#include "data/error_message.h"
#include "data/location_service.h"
#include "shared/widgets/photo_capture.h"
#include "data/store/store_inputs.h"
#include "models/json_read.h"
#include "platform/clock.h"

#include <QPointer>
#include <cmath>
#include <stdexcept>

namespace {

// A failure worded for the form as it is (no prefix).
class FinishRefused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace

TripsPageState::TripsPageState(QObject* parent)
    : QObject(parent), m_newTrip(this), m_inProgress(this), m_finishForm(this)
{
    // Messages from the new-trip state are passed on as the page's own messages.
    connect(&m_newTrip, &NewTripState::message, this, &TripsPageState::message);
    // Opening or closing the form re-reads the waiting points, so a closed form shows 0.
    connect(&m_finishForm, &FormState::openChanged, this, &TripsPageState::refreshPendingPoints);
}

// ---- Rules --------------------------------------------------------------------------------------

QStringList TripsPageState::tabLabels()
{
    return {QStringLiteral("Nova Viagem"), QStringLiteral("Em Andamento")};
}

// ---- Properties ---------------------------------------------------------------------------------

void TripsPageState::setStore(AppStore* store)
{
    if (store == m_store)
        return;
    m_store = store;
    m_newTrip.setStore(store);
    m_inProgress.setStore(store);
    Q_EMIT storeChanged();
}

void TripsPageState::setTracking(TripTrackingService* tracking)
{
    if (tracking == m_tracking)
        return;
    // The old service's bufferChanged connection is dropped first, so only the current service
    // drives the count.
    disconnect(m_bufferConnection);
    m_tracking = tracking;
    if (tracking)
        m_bufferConnection = connect(tracking, &TripTrackingService::bufferChanged, this,
                                     &TripsPageState::refreshPendingPoints);
    m_newTrip.setTracking(tracking);
    m_inProgress.setTracking(tracking);
    // Refreshed at once, because the new service's buffer (or having none) can change the count.
    refreshPendingPoints();
    Q_EMIT trackingChanged();
}

void TripsPageState::setDevice(DeviceFacilities* device)
{
    if (device == m_device)
        return;
    m_device = device;
    m_newTrip.setDevice(device);
    Q_EMIT deviceChanged();
}

void TripsPageState::setUserName(const QString& name)
{
    if (name == m_userName)
        return;
    m_userName = name;
    // Both user setters go through userEdited, so the two child states always get the same
    // AppUser.
    userEdited();
}

void TripsPageState::setUserDriverId(std::optional<int> id)
{
    if (id == m_userDriverId)
        return;
    m_userDriverId = id;
    userEdited();
}

void TripsPageState::userEdited()
{
    const AppUser current = user();
    m_newTrip.setUser(current);
    m_inProgress.setUser(current);
    Q_EMIT userChanged();
}

AppUser TripsPageState::user() const
{
    // The user is built from the name and driver id only: id 0, an empty third field and the
    // driver role.
    return AppUser(0, m_userName, QString(), UserRole::driver, m_userDriverId);
}

QVariant TripsPageState::userDriverIdForQml() const
{
    return optionalToVariant(m_userDriverId);
}

void TripsPageState::setUserDriverIdFromQml(const QVariant& id)
{
    setUserDriverId(optionalIdOf(id));
}

void TripsPageState::setCurrentTab(int tab)
{
    // A tab out of range, or the current tab, is ignored and emits nothing.
    if (tab < NewTripTab || tab > InProgressTab || tab == m_currentTab)
        return;
    m_currentTab = tab;
    Q_EMIT currentTabChanged();
}

// ---- Finishing ----------------------------------------------------------------------------------

int TripsPageState::pendingPoints(int tripId) const
{
    // Without a tracking service, the count is 0.
    return m_tracking ? m_tracking->bufferedCount(tripId) : 0;
}

void TripsPageState::refreshPendingPoints()
{
    // While the form is closed, or has no trip id, the count is 0.
    const std::optional<int> id = m_finishForm.isOpen() ? m_finishForm.tripId() : std::nullopt;
    m_finishForm.setPendingPoints(id ? pendingPoints(*id) : 0);
}

bool TripsPageState::openFinish(const QString& key)
{
    if (!m_store || m_finishForm.saving())
        return false;
    if (key.startsWith(QStringLiteral("trip:"))) {
        const int id = key.mid(5).toInt();
        for (const Trip& t : m_store->trips()) {
            if (t.id() == id) {
                // The vehicle is looked up in the new-trip state's vehicle list by the trip's
                // plate.
                const std::optional<Vehicle> vehicle = m_newTrip.vehicles()->vehicleByPlate(t.plate());
                m_finishForm.openOnline(t, vehicle ? std::optional<int>(vehicle->currentKm()) : std::nullopt);
                refreshPendingPoints();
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
    if (!m_store || !m_finishForm.isOpen() || m_finishForm.saving())
        co_return false;
    // Uses the store's clock when it has one, and otherwise the system time.
    const QDateTime now = m_store->clock() ? m_store->clock()->now() : QDateTime::currentDateTime();
    // endKmProblem gives a text only when the end km is not accepted. The text goes to the form's
    // error only, with no message.
    if (const std::optional<QString> problem = m_finishForm.endKmProblem(now)) {
        m_finishForm.setErrorText(*problem);
        co_return false;
    }
    QPointer<TripsPageState> self(this);
    const bool offline = m_finishForm.offline();
    QCoro::Task<void> work = offline ? finishOffline() : finishOnline();
    const bool finished = co_await m_finishForm.submit(std::move(work));
    // The success message is sent only when the page still exists and submit reports the work
    // finished.
    if (!self || !finished)
        co_return false;
    Q_EMIT message(offline ? QStringLiteral("Viagem finalizada offline. Sera sincronizada quando reconectar.")
                           : QStringLiteral("Viagem finalizada."));
    co_return true;
}

// The online finish: the odometer photo, the route's waiting points, the trip closed on the
// server and its tracking stopped. Throws the form's text on failure.
QCoro::Task<void> TripsPageState::finishOnline()
{
    QPointer<TripsPageState> self(this);
    const Trip trip = m_finishForm.trip();
    TripFinishInput input;
    input.endKm = m_finishForm.endKm().value_or(0);
    input.observations = m_finishForm.observations();
    // A missing connection refuses the finish before the photo is asked for.
    if (!m_store->isOnline())
        throw FinishRefused("Sem conexao. Reconecte para finalizar esta viagem.");

    PhotoCapture photo(QStringLiteral("Foto do odometro (final)"));
    photo.setCapture(m_device ? m_device->imageCapture() : nullptr);
    const PhotoCapture::Outcome taken = co_await photo.pickTask();
    if (!self)
        co_return;
    // An unreadable photo and any other outcome that is not Taken get different refusal texts;
    // both are thrown before the try, so they reach the form without the error prefix.
    if (taken == PhotoCapture::Outcome::Unreadable)
        throw FinishRefused(PhotoCapture::unreadableText().toStdString());
    if (taken != PhotoCapture::Outcome::Taken)
        throw FinishRefused("Foto do odometro obrigatoria para finalizar a viagem.");

    try {
        if (!m_store)
            throw std::runtime_error("store gone");
        const QDateTime now = m_store->clock() ? m_store->clock()->now() : QDateTime::currentDateTime();
        QCoro::Task<QString> upload =
            m_store->uploadPhoto(*photo.bytes(), QStringLiteral("km_fim_%1.jpg").arg(now.toMSecsSinceEpoch()));
        const QString url = co_await std::move(upload);
        if (!self)
            co_return;
        if (url.isEmpty())
            throw std::runtime_error("Nao foi possivel enviar a foto do odometro.");
        input.odometerPhotoUrl = url;
        std::optional<LocationPoint> end;
        if (m_device && m_device->location())
            end = co_await m_device->location()->currentPoint();
        if (!self)
            co_return;
        // No fresh fix (a garage, a tunnel): where the trip was last tracked, if only minutes ago.
        if (!end && m_tracking && trip.id())
            end = m_tracking->recentPoint(*trip.id());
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
                    co_return;
            }
            if (!m_store)
                throw std::runtime_error("store gone");
            input.gpsDistanceKm = co_await m_store->recordedRouteKm(*trip.id());
            if (!self)
                co_return;
        }
        if (!m_store)
            throw std::runtime_error("store gone");
        co_await m_store->finishTrip(trip, input);
        if (!self)
            co_return;
        QPointer<TripTrackingService> tracking = m_tracking;
        // Tracking stops only after the server has accepted the finish, and only when it is
        // tracking this trip.
        if (tracking && trip.id() && tracking->activeTripId() == trip.id())
            co_await tracking->stop();
    } catch (...) {
        throw FinishRefused(
            (QStringLiteral("Erro ao finalizar: ") + errorMessageOf(std::current_exception())).toStdString());
    }
}

// The offline finish: the queued trip closed on the device. Throws the form's text on failure.
QCoro::Task<void> TripsPageState::finishOffline()
{
    QPointer<TripsPageState> self(this);
    const OfflineTrip trip = m_finishForm.offlineTrip();
    OfflineTripFinishInput input;
    input.endKm = m_finishForm.endKm().value_or(0);
    input.observations = m_finishForm.observations();
    try {
        std::optional<LocationPoint> end;
        if (m_device && m_device->location())
            end = co_await m_device->location()->currentPoint();
        if (!self)
            co_return;
        if (end) {
            input.endLatitude = end->latitude;
            input.endLongitude = end->longitude;
        }
        if (!m_store)
            throw std::runtime_error("store gone");
        co_await m_store->finishTripOffline(trip, input);
    } catch (...) {
        // Same wrapping as the online path, with the offline prefix.
        throw FinishRefused(
            (QStringLiteral("Erro ao finalizar offline: ") + errorMessageOf(std::current_exception())).toStdString());
    }
}
