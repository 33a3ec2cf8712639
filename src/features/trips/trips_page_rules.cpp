// The trips page's rules, figures and texts (static members of TripsPageState).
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

// ---- Rules --------------------------------------------------------------------------------------

QList<Vehicle> TripsPageState::activeVehicles(const QList<Vehicle>& vehicles)
{
    QList<Vehicle> active;
    for (const Vehicle& v : vehicles) {
        // Keeps every vehicle whose status is not kInactive, in input order.
        if (v.status() != kInactive)
            active.append(v);
    }
    return active;
}

QString TripsPageState::vehicleLabel(const Vehicle& vehicle)
{
    return QStringLiteral("%1 - %2 %3").arg(vehicle.plate(), vehicle.brand(), vehicle.model());
}

// Accepts ASCII digits only after trimming, so "-5", "1.200" and "12 km" all give nullopt. The ok
// flag from toInt rejects digit strings too large for an int, such as "99999999999".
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

// Matches on driver id first. If there is no id, or no driver has it, matches on the trimmed,
// lower-cased name. On duplicates, the first match in list order wins.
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
    // When a driver id is known, only the id decides, even when the names differ.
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

// Offline trips are matched by exact name, with no trimming or case folding, unlike online trips.
// A trip that already has an end km is finished and is left out.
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
    // Negative input is clamped to 0. Worked values: 125 gives "2h 5min", and 1620 (27 h) gives
    // "1d 3h". Above a day, the leftover minutes are dropped.
    minutes = std::max<qint64>(minutes, 0);
    if (minutes < 60)
        return QStringLiteral("%1min").arg(minutes);
    if (minutes < 24 * 60)
        return QStringLiteral("%1h %2min").arg(minutes / 60).arg(minutes % 60);
    return QStringLiteral("%1d %2h").arg(minutes / (24 * 60)).arg((minutes / 60) % 24);
}

QString TripsPageState::formatElapsed(const QDateTime& from, const QDateTime& now)
{
    // secsTo divided by 60 truncates, so 119 s gives "1min". A start after now gives a negative
    // value, shown as "0min".
    return formatElapsed(from.secsTo(now) / 60);
}

QUrl TripsPageState::mapsLink(const QString& host, const QString& origin, const QString& destination)
{
    // Origin and destination are trimmed and percent-encoded, but host goes in as given; the bytes
    // are then parsed in strict mode.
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
    // Off, and any value not listed above, falls through to the tracking-off text.
    return QStringLiteral("Rastreamento desligado");
}

QString TripsPageState::lastPointText(const std::optional<QDateTime>& lastPointAt, const QDateTime& now)
{
    if (!lastPointAt || !lastPointAt->isValid())
        return QStringLiteral("Nenhum ponto registrado ainda");
    const qint64 seconds = lastPointAt->secsTo(now);
    // Under a minute gets its own text; otherwise whole minutes, so 185 s gives "Ultimo ponto ha
    // 3min".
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

// Adds up LocationService::distanceKm between consecutive usable points in array order.
// Non-objects, missing or non-numeric coordinates and non-finite values are skipped without
// breaking the chain. With no usable point the result is nullopt; with exactly one it is 0.0.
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
    // Zero or a negative count gives an empty string.
    return pending > 0 ? QStringLiteral("%1 item(ns) aguardando sincronizacao").arg(pending) : QString();
}

QString TripsPageState::syncMessage(int pending)
{
    return QStringLiteral("%1 item(ns) aguardando sincronizacao. Serao enviados automaticamente quando houver conexao.")
        .arg(pending);
}

QString TripsPageState::errorTextOf(const std::exception& error)
{
    // An ApiException uses its own toString wording; any other exception uses what().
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

