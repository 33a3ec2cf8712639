/*
 * Turns the platform location source into one-shot fixes with a failure reason, a filtered
 * tracking stream and distances between points. Each error has a dotted key and a message for the
 * driver. PositionStream subscribes to the source when built, checks each reported fix, emits
 * fixed() for every usable one and position() only when it lies at least the minimum distance from
 * the last fix it passed on; close() disconnects and stops the source. The LocationService
 * coroutines check that the service is on, then the permission, asking for it when it is merely
 * denied, before taking a fix.
 */
#include "data/location_service.h"

#include <QtMath>
#include <cmath>

QString locationErrorText(LocationError error)
{
    switch (error) {
    case LocationError::serviceDisabled: return QStringLiteral("LocationError.serviceDisabled");
    case LocationError::permissionDenied: return QStringLiteral("LocationError.permissionDenied");
    case LocationError::permissionDeniedForever: return QStringLiteral("LocationError.permissionDeniedForever");
    case LocationError::timeout: return QStringLiteral("LocationError.timeout");
    case LocationError::unavailable: return QStringLiteral("LocationError.unavailable");
    }
    // Reached only for a value outside the enumerators, such as an integer cast to LocationError;
    // the answer is then an empty string.
    return {};
}

QString locationErrorMessage(LocationError error)
{
    switch (error) {
    case LocationError::serviceDisabled:
        return QStringLiteral("GPS desativado. Ative a localizacao nas configuracoes do celular.");
    case LocationError::permissionDeniedForever:
        return QStringLiteral(
            "Permissao de GPS negada permanentemente. Va em Configuracoes > Aplicativos > Veloma > Permissoes.");
    case LocationError::permissionDenied:
        return QStringLiteral("Permissao de GPS negada. Toque novamente e aceite a permissao.");
    case LocationError::timeout:
        return QStringLiteral("GPS demorou demais. Verifique se esta ao ar livre e tente novamente.");
    case LocationError::unavailable:
        return QStringLiteral("GPS indisponivel neste dispositivo.");
    }
    // As in locationErrorText, only a value outside the enumerators gets here, giving an empty
    // message.
    return {};
}

PositionStream::PositionStream(LocationSource* source, double minDistanceMetres, QObject* parent)
    : QObject(parent), m_source(source), m_minDistance(minDistanceMetres)
{
    if (!m_source)
        return;
    // The lambda's context is this stream, so the connection ends when the stream is destroyed.
    // fixed() is emitted before the filter, and m_last moves only when a fix passes it. With a 25
    // m filter and fixes 10 m apart at 0, 10, 20 and 30 m, position() fires for 0 and 30, because
    // 30 is measured from 0 and not from 20.
    connect(m_source, &LocationSource::positionUpdated, this, [this](const GeoFix& fix) {
        if (!usable(fix))
            return;
        Q_EMIT fixed(fix);
        if (m_last && !farEnough(*m_last, fix, m_minDistance))
            return;
        m_last = fix;
        Q_EMIT position(fix);
    });
    // close() acts only when this is true.
    m_open = m_source->startUpdates();
}

PositionStream::~PositionStream()
{
    close();
}

void PositionStream::close()
{
    // The destructor calls close() too, so after an explicit close this guard makes the second
    // call do nothing.
    if (!m_open)
        return;
    m_open = false;
    // m_source is a QPointer and is null if the source has been destroyed; there is then nothing
    // to disconnect or stop.
    if (m_source) {
        disconnect(m_source, nullptr, this, nullptr);
        m_source->stopUpdates();
    }
}

bool PositionStream::usable(const GeoFix& fix)
{
    // NaN and infinite coordinates fail isfinite. The bounds are inclusive, so a latitude of
    // exactly 90 passes and 90.5 does not.
    return fix.hasFix && std::isfinite(fix.latitude) && std::isfinite(fix.longitude) && std::abs(fix.latitude) <= 90.0
           && std::abs(fix.longitude) <= 180.0;
}

bool PositionStream::farEnough(const GeoFix& last, const GeoFix& next, double minDistanceMetres)
{
    // distanceKm answers in km, so it is scaled to metres to compare with the filter: 0.03 km
    // becomes 30 m, which passes a 25 m filter.
    const double metres = 1000.0 * LocationService::distanceKm({last.latitude, last.longitude},
                                                               {next.latitude, next.longitude});
    return metres >= minDistanceMetres;
}

namespace {

bool refused(LocationPermission p)
{
    // Undetermined and any granted value count as not refused.
    return p == LocationPermission::denied || p == LocationPermission::deniedForever;
}

} // namespace

QCoro::Task<bool> LocationService::ensureTrackingPermission()
{
    // The source may be destroyed while the coroutine is suspended. The local QPointer then turns
    // null, which is why it is tested again after each co_await.
    QPointer<LocationSource> source = m_source;
    if (!source)
        co_return false;
    try {
        if (!co_await source->isServiceEnabled())
            co_return false;
        if (!source)
            co_return false;
        LocationPermission permission = co_await source->checkPermission();
        // Only a plain denial is asked again. deniedForever is left as it is and refused below.
        if (permission == LocationPermission::denied && source)
            permission = co_await source->requestPermission();
        co_return source && !refused(permission);
    } catch (...) {
        // Any exception ends in false, so this coroutine never throws.
        co_return false;
    }
}

QCoro::Task<LocationResult> LocationService::currentPointWithReason()
{
    QPointer<LocationSource> source = m_source;
    if (!source)
        co_return LocationResult::failed(LocationError::unavailable);
    // Starts undetermined so that no refusal is reported if the checks below never assign it.
    LocationPermission permission = LocationPermission::undetermined;
    try {
        if (!co_await source->isServiceEnabled())
            co_return LocationResult::failed(LocationError::serviceDisabled);
        if (!source)
            co_return LocationResult::failed(LocationError::unavailable);
        permission = co_await source->checkPermission();
        if (permission == LocationPermission::denied && source)
            permission = co_await source->requestPermission();
    } catch (const LocationUnsupported&) {
        co_return LocationResult::failed(LocationError::unavailable);
    }
    // deniedForever is tested before denied so that the driver gets the settings path rather than
    // a prompt to accept again.
    if (permission == LocationPermission::deniedForever)
        co_return LocationResult::failed(LocationError::permissionDeniedForever);
    if (permission == LocationPermission::denied)
        co_return LocationResult::failed(LocationError::permissionDenied);
    if (!source)
        co_return LocationResult::failed(LocationError::unavailable);
    try {
        // kFixLimit (10 s) bounds the wait. A LocationTimeout becomes the timeout reason and any
        // other exception becomes unavailable.
        const GeoFix fix = co_await source->currentPosition(kFixLimit);
        // A fix without coordinates, or with coordinates off the globe, is reported like having no
        // GPS.
        if (!PositionStream::usable(fix))
            co_return LocationResult::failed(LocationError::unavailable);
        co_return LocationResult::of(LocationPoint{fix.latitude, fix.longitude});
    } catch (const LocationTimeout&) {
        co_return LocationResult::failed(LocationError::timeout);
    } catch (...) {
        co_return LocationResult::failed(LocationError::unavailable);
    }
}

QCoro::Task<std::optional<LocationPoint>> LocationService::currentPoint()
{
    const LocationResult result = co_await currentPointWithReason();
    // The reason is dropped, so every failure becomes nullopt.
    co_return result.point;
}

std::unique_ptr<PositionStream> LocationService::trackingStream()
{
    if (!m_source)
        return nullptr;
    // The stream has no Qt parent, so the caller owns it. Destroying it stops the source's
    // updates.
    return std::make_unique<PositionStream>(m_source, kDistanceFilterMetres);
}

double LocationService::distanceKm(const LocationPoint& a, const LocationPoint& b)
{
    const double lat1 = qDegreesToRadians(a.latitude);
    const double lat2 = qDegreesToRadians(b.latitude);
    const double dLat = lat2 - lat1;
    const double dLng = qDegreesToRadians(b.longitude - a.longitude);
    const double s1 = std::sin(dLat / 2);
    const double s2 = std::sin(dLng / 2);
    // Haversine term. The clamp keeps rounding from pushing h above 1, where asin would give NaN.
    // One degree of longitude on the equator gives s2 ≈ 0.0087265 and h ≈ 7.615e-5, which yields
    // 0.0174533 rad × 6378137 m ≈ 111.32 km.
    const double h = s1 * s1 + s2 * s2 * std::cos(lat1) * std::cos(lat2);
    return 2 * std::asin(std::sqrt(std::min(1.0, h))) * kEarthRadiusMetres / 1000.0;
}
