// The trips page's finishing sheets: opening them and finishing online or offline.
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

// Opens the finishing sheet for a card key built like the in-progress model's keys: "trip:" plus
// the server id, or "offline:" plus the local id. Returns false without a store, while the form is
// busy, or when no stored trip matches the key, so a stale key opens nothing.
bool TripsPageState::openFinish(const QString& key)
{
    if (!m_store || m_finishForm.busy())
        return false;
    if (key.startsWith(QStringLiteral("trip:"))) {
        // mid(5) drops the five characters of "trip:", so "trip:42" gives 42; a tail that is not a
        // number gives 0 from toInt.
        const int id = key.mid(5).toInt();
        for (const Trip& t : m_store->trips()) {
            if (t.id() == id) {
                const std::optional<Vehicle> vehicle = vehicleByPlate(t.plate());
                // The form's km hint is the current km of the vehicle with the trip's plate, or
                // nullopt when no vehicle has that plate.
                m_finishForm.openOnline(t, vehicle ? std::optional<int>(vehicle->currentKm()) : std::nullopt);
                return true;
            }
        }
    } else if (key.startsWith(QStringLiteral("offline:"))) {
        // mid(8) drops the eight characters of "offline:" and keeps the local id exactly as
        // written.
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

// The end odometer is checked before any network work: it must parse and be greater than the start
// km, so a start of 1200 with an end of 1200 is refused. Then the form is marked busy, which makes
// openFinish and a second finish return early, and the online or offline path runs.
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
    // self watches this object across the awaits; if the page is destroyed mid-finish, the
    // coroutine returns false without touching any member, busy included.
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

// Fetches the trip's recorded points from the server and measures them with routeLengthKm. Any
// exception, including one from a malformed reply, gives nullopt, so the finish goes on without a
// GPS distance.
QCoro::Task<std::optional<double>> TripsPageState::recordedRouteKm(int tripId)
{
    try {
        const Json points = co_await m_store->apiGet(QStringLiteral("/api/trips/%1/tracking/points").arg(tripId));
        co_return routeLengthKm(points);
    } catch (...) {
        co_return std::nullopt;
    }
}

// Steps run in this order: connection check, odometer photo, photo upload, end location, flush of
// the points still buffered, server route length, finish on the server, then tracking stopped.
// After each await, self and m_store are checked again because either may be gone. Any exception
// becomes the failure text handed to endFinish.
QCoro::Task<bool> TripsPageState::finishOnlineTask()
{
    QPointer<TripsPageState> self(this);
    const Trip trip = m_finishForm.trip();
    // finishTask has already checked endKm, so value_or(0) only unwraps the optional.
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
        // The file name is "km_fim_" plus the current time from photoName, so each final photo
        // gets its own name.
        const QString url = co_await m_store->uploadPhoto(*photo, photoName("km_fim_", now()));
        if (!self)
            co_return false;
        // An upload that returns an empty URL is treated as a failure.
        if (url.isEmpty())
            throw std::runtime_error("Nao foi possivel enviar a foto do odometro.");
        std::optional<LocationPoint> end;
        // The end location is optional: with no device or no location source, the trip finishes
        // without end coordinates.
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
        // Only a trip with a server id gets its buffered points flushed and its route length
        // measured.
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
        // Tracking stops only after the server has accepted the finish, and only when it is
        // tracking this trip, so a failed finish leaves the route still recording.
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
    co_return endFinish(failure, QStringLiteral("Erro ao finalizar: "), QStringLiteral("Viagem finalizada."));
}

// The offline path asks for no photo and checks no connection; it records the end km, observations
// and location on the device through finishTripOffline.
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
    co_return endFinish(failure, QStringLiteral("Erro ao finalizar offline: "),
                        QStringLiteral("Viagem finalizada offline. Sera sincronizada quando reconectar."));
}


// Both finish paths end here. On failure the sheet stays open and shows prefix plus text as its
// error and as a message. On success the sheet closes and the success text is shown.
bool TripsPageState::endFinish(const std::optional<QString>& failure, const QString& failurePrefix,
                               const QString& success)
{
    if (failure) {
        const QString text = failurePrefix + *failure;
        m_finishForm.setErrorText(text);
        showMessage(text);
        return false;
    }
    m_finishForm.close();
    showMessage(success);
    return true;
}
