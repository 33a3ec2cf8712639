/*
 * Implements the trip routes: listing and counting trips, a live map of active trips, starting and
 * finishing a trip, turning tracking on and off, receiving and reading GPS points, estimating a
 * route between known places and naming the place nearest a position. visibleTrip guards every
 * per-trip route so a driver only reaches his own trips. Starting a trip marks the driver ON_TRIP
 * and finishing it returns him to AVAILABLE when no other active trip remains, both moving the
 * vehicle's odometer through advanceOdometer. storedRouteKm turns the received points into a
 * distance. The finish route uses it to override the client's GPS figure, and points that arrive
 * after the finish update it.
 */
#include "domain.h"
#include "gazetteer.h"
#include "list_query.h"
#include "records.h"

#include <cmath>

namespace veloma::server {

namespace {

// SQL text of the active statuses; it must name the same values isActive checks, since the SQL and
// C++ checks decide the same thing.
const QString kActiveStatuses = QStringLiteral("('OPEN', 'IN_PROGRESS')");
// Upper bound, in characters after trimming, for the reason a tracking start or stop may carry.
constexpr qsizetype kMaxTrackingReason = 64;

// Reads a trip as JSON or fails with 404; used to answer after a write.
Json tripById(Db& db, qint64 id)
{
    return tripJson(requireRow(db, kTripSelect, QStringLiteral("t.id"), id, QStringLiteral("Viagem nao encontrada")));
}

// The trip row, refused to a driver who does not own it.
Row visibleTrip(Db& db, const Request& req, qint64 id)
{
    // Fails with 404 for an unknown id before the ownership check, so both admins and drivers see
    // the same answer for missing trips.
    Row trip = requireRow(db, kTripSelect, QStringLiteral("t.id"), id, QStringLiteral("Viagem nao encontrada"));
    // Only drivers are restricted; a driver with no linked driver compares unequal and is refused.
    if (req.user.isDriver() && req.user.driverId != trip.i("driver_id"))
        fail(403, QStringLiteral("Esta viagem pertence a outro motorista"));
    return trip;
}

// Open and in-progress trips are active; PAUSED, COMPLETED and CANCELLED are not, so they cannot
// be finished or start tracking.
bool isActive(const Row& trip)
{
    const QString st = trip.s("status");
    return st == QLatin1String("OPEN") || st == QLatin1String("IN_PROGRESS");
}

void checkCoordinates(std::optional<double> lat, std::optional<double> lng, const char* what)
{
    // Latitude and longitude must come together or not at all: one alone is 400. With both, lat 91
    // or lng -181 is 422, bounds included.
    if (lat.has_value() != lng.has_value())
        fail(400, QStringLiteral("Informe latitude e longitude juntas (%1)").arg(QLatin1String(what)));
    if (lat && (*lat < -90 || *lat > 90 || *lng < -180 || *lng > 180))
        fail(422, QStringLiteral("Coordenadas invalidas (%1)").arg(QLatin1String(what)));
}

// The audit text of a tracking notice, with the client's reason when it gave one.
QString trackingNotice(const Request& req, const QString& text)
{
    // Reads the body again for the optional reason; callers need no other field from it.
    const auto reason = Body(req.jsonObject()).optText("reason");
    const QString trimmed = reason.value_or(QString()).trimmed();
    if (trimmed.size() > kMaxTrackingReason)
        fail(422, QStringLiteral("Motivo muito longo (maximo %1 caracteres)").arg(kMaxTrackingReason));
    // E.g. text "Rastreamento iniciado" and reason " sem sinal " give "Rastreamento iniciado (sem
    // sinal)"; a blank reason gives the text alone.
    return trimmed.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, trimmed);
}

// The length of the trip's stored route in the order the points were recorded (the client's own
// formula: haversine on a sphere of the WGS 84 equatorial radius); nullopt below two points.
std::optional<double> storedRouteKm(Db& db, qint64 tripId)
{
    constexpr double kRadiusKm = 6378.137;
    const double toRad = M_PI / 180.0;
    // Ordered by fix time, with id breaking ties, so late buffered points fall into their place on
    // the route rather than at its end.
    const auto rows = db.rows(QStringLiteral("SELECT latitude, longitude FROM tracking_points WHERE trip_id = ?"
                                             " ORDER BY recorded_at, id"), {tripId});
    if (rows.size() < 2)
        return std::nullopt;
    double km = 0;
    // Sums the great-circle length of each consecutive pair. E.g. two points 0.01 degrees of
    // latitude apart on one meridian: dLat is about 0.000174533 rad, a is about 7.6e-9, and the
    // leg is about 6378.137 * 0.000174533 = 1.113 km.
    for (size_t i = 1; i < rows.size(); ++i) {
        const double lat1 = rows[i - 1].d("latitude") * toRad;
        const double lat2 = rows[i].d("latitude") * toRad;
        const double dLat = lat2 - lat1;
        const double dLng = (rows[i].d("longitude") - rows[i - 1].d("longitude")) * toRad;
        const double a = std::sin(dLat / 2) * std::sin(dLat / 2)
                         + std::cos(lat1) * std::cos(lat2) * std::sin(dLng / 2) * std::sin(dLng / 2);
        km += 2 * kRadiusKm * std::atan2(std::sqrt(a), std::sqrt(1 - a));
    }
    return km;
}

// A point of a finished trip is taken when it was recorded while the trip ran: the device sends
// what it buffered after the finish.
bool withinFinishedTrip(const Row& trip, const QDateTime& recordedAt)
{
    // Only completed trips with a finish time can take late points; any other inactive trip
    // refuses them.
    if (trip.s("status") != QLatin1String("COMPLETED") || trip.isNull("finished_at"))
        return false;
    const auto started = parseDateTime(trip.s("started_at"));
    const auto finished = parseDateTime(trip.s("finished_at"));
    // Both bounds are inclusive, and an unparsable start or finish refuses the point.
    return started && finished && recordedAt >= *started && recordedAt <= *finished;
}

Json placeJson(const Place& p)
{
    // The JSON shape shared by the route estimate and the reverse lookup answers.
    return Json{{"name", str(p.name)}, {"displayName", str(p.displayName())}, {"latitude", p.latitude},
                {"longitude", p.longitude}};
}

// Describes the trip list to ListQuery: the status column with its allowed values, the vehicle,
// driver and start-time columns, the plate, name, origin, destination and purpose columns, the
// table and the joins that bring in v and d. The summary route reuses these joins so its filters
// resolve the same aliases.
const ListColumns kTripColumns{
    QStringLiteral("viagens"), "t.status",
    {QStringLiteral("OPEN"), QStringLiteral("IN_PROGRESS"), QStringLiteral("PAUSED"), QStringLiteral("COMPLETED"),
     QStringLiteral("CANCELLED")},
    "t.vehicle_id", "t.driver_id", "t.started_at", false,
    {QStringLiteral("v.plate"), QStringLiteral("d.name"), QStringLiteral("t.origin"), QStringLiteral("t.destination"),
     QStringLiteral("t.purpose")},
    QStringLiteral("trips t"),
    QStringLiteral(" JOIN vehicles v ON v.id = t.vehicle_id JOIN drivers d ON d.id = t.driver_id")};

} // namespace

void registerTripRoutes(Router& r, Services& s)
{
    r.get(QStringLiteral("/api/trips"), Allow::All, [&s](Request& req) {
        // Page limits come from configuration; the filters come from the query string through
        // ListQuery.
        const PageRequest page = pageRequest(req, s.config.maxPageSize);
        ListQuery filter(req, kTripColumns);
        if (req.user.isDriver())
            filter.restrictToDriver(req.user.driverId.value_or(-1));
        const QString where = filter.where();
        const QVariantList binds = filter.binds();
        // countSql and the page query share the same binds; LIMIT and OFFSET are appended after
        // them to match their placeholders.
        const qint64 total = s.db.scalarInt(filter.countSql(), binds);
        QVariantList pageBinds = binds;
        pageBinds << page.size << page.offset();
        Cursor rows = s.db.cursor(kTripSelect + where + QStringLiteral(" ORDER BY t.id DESC LIMIT ? OFFSET ?"), pageBinds);
        return pageResponse(rows, writeTrips, total, page);
    });

    r.get(QStringLiteral("/api/trips/active-locations"), Allow::Admin, [&s](Request&) {
        Json list = Json::array();
        // For each active trip, the subquery picks its latest point by fix time, id breaking ties.
        // The LEFT JOIN keeps trips with no point yet; they appear with hasLocation false.
        const auto rows = s.db.rows(
            QStringLiteral("SELECT t.id, t.origin, t.destination, v.plate, d.name AS driver_name,"
                           " p.latitude, p.longitude, p.speed_kmh, p.bearing, p.recorded_at"
                           " FROM trips t JOIN vehicles v ON v.id = t.vehicle_id JOIN drivers d ON d.id = t.driver_id"
                           " LEFT JOIN tracking_points p ON p.id = (SELECT tp.id FROM tracking_points tp"
                           " WHERE tp.trip_id = t.id ORDER BY tp.recorded_at DESC, tp.id DESC LIMIT 1)"
                           " WHERE t.status IN ") + kActiveStatuses + QStringLiteral(" ORDER BY t.id"));
        for (const Row& row : rows) {
            Json j = Json::object();
            j["tripId"] = row.i("id");
            j["plate"] = str(row.s("plate"));
            j["driverName"] = str(row.s("driver_name"));
            j["origin"] = str(row.s("origin"));
            j["destination"] = str(row.s("destination"));
            const bool located = !row.isNull("latitude");
            j["hasLocation"] = located;
            if (located) {
                j["latitude"] = row.d("latitude");
                j["longitude"] = row.d("longitude");
                j["speedKmh"] = row.d("speed_kmh");
                // Bearing may be absent even when a position exists, so it is only written when
                // stored.
                if (!row.isNull("bearing"))
                    j["bearing"] = row.d("bearing");
                j["lastUpdate"] = str(row.s("recorded_at"));
            }
            list.push_back(std::move(j));
        }
        return Response::json(list);
    });

    // How many of the trips the list's filters select are still open and how many are finished. A
    // trip is finished once it has its end odometer, whatever its status says.
    r.get(QStringLiteral("/api/trips/summary"), Allow::All, [&s](Request& req) {
        ListQuery filter(req, kTripColumns);
        if (req.user.isDriver())
            filter.restrictToDriver(req.user.driverId.value_or(-1));
        // Counts by end_km, not status: a trip with an end odometer counts as finished even if its
        // status says otherwise. COALESCE turns the sums over no rows into 0.
        const std::optional<Row> row = s.db.one(
            QStringLiteral("SELECT COALESCE(SUM(CASE WHEN t.end_km IS NULL THEN 1 ELSE 0 END), 0) AS open_count,"
                           " COALESCE(SUM(CASE WHEN t.end_km IS NULL THEN 0 ELSE 1 END), 0) AS finished_count"
                           " FROM trips t") + kTripColumns.joins + filter.where(),
            filter.binds());
        Json j = Json::object();
        j["open"] = row ? row->i("open_count") : 0;
        j["finished"] = row ? row->i("finished_count") : 0;
        return Response::json(j);
    });

    r.get(QStringLiteral("/api/trips/{id}"), Allow::All, [&s](Request& req) {
        return Response::json(tripJson(visibleTrip(s.db, req, req.idArg())));
    });

    r.post(QStringLiteral("/api/trips"), Allow::Admin | Allow::Driver, [&s](Request& req) {
        const Body body(req.jsonObject());
        const qint64 vehicleId = body.reqInt("vehicleId");
        std::optional<qint64> driverId = body.optInt("driverId");
        // A driver always starts in his own name: naming another driver is 422, and omitting
        // driverId fills in his own.
        if (req.user.isDriver()) {
            const qint64 own = ownDriverId(req);
            if (driverId && *driverId != own)
                fail(422, QStringLiteral("Motoristas so podem iniciar viagens em seu proprio nome"));
            driverId = own;
        }
        // Admins must name the driver explicitly.
        if (!driverId)
            fail(400, QStringLiteral("Campo obrigatorio ausente: driverId"));
        const Row vehicle = requireVehicle(s.db, vehicleId);
        if (vehicle.s("status") == QLatin1String("INACTIVE"))
            fail(422, QStringLiteral("Veiculo %1 esta inativo").arg(vehicle.s("plate")));
        const Row driver = requireDriver(s.db, *driverId);
        if (!driver.b("active"))
            fail(422, QStringLiteral("Motorista %1 esta inativo").arg(driver.s("name")));
        // With no startKm, the trip starts at the vehicle's current odometer reading.
        const qint64 startKm = body.optInt("startKm").value_or(vehicle.i("current_km"));
        if (startKm < 0)
            fail(422, QStringLiteral("Km inicial nao pode ser negativo"));
        const double estimate = body.optNumber("estimatedDistanceKm").value_or(0);
        if (estimate < 0)
            fail(422, QStringLiteral("Distancia estimada nao pode ser negativa"));
        const auto lat = body.optNumber("startLatitude");
        const auto lng = body.optNumber("startLongitude");
        checkCoordinates(lat, lng, "inicio");
        // startedAt may be given by the client, e.g. for a trip logged afterwards; otherwise the
        // request time is used.
        const QDateTime startedAt = body.optDateTime("startedAt").value_or(req.now);
        const QString origin = body.optText("origin").value_or(QString()).trimmed();
        const QString destination = body.optText("destination").value_or(QString()).trimmed();
        const QString now = isoDateTime(req.now);
        // New trips go straight to IN_PROGRESS, which isActive counts as active.
        const qint64 id = s.db.insert(
            QStringLiteral("INSERT INTO trips (vehicle_id, driver_id, origin, destination, purpose, start_km,"
                           " estimated_distance_km, start_photo_url, started_at, start_latitude, start_longitude,"
                           " status, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'IN_PROGRESS', ?)"),
            {vehicleId, *driverId, origin, destination, body.optText("purpose").value_or(QString()).trimmed(), startKm,
             estimate, storedFileAddress(s.db, req, body, "odometerPhotoUrl"),
             isoDateTime(startedAt), opt(lat), opt(lng), now});
        // The driver is marked ON_TRIP whatever status he had before; the finish route reverses
        // this.
        s.db.exec(QStringLiteral("UPDATE drivers SET status = 'ON_TRIP' WHERE id = ?"), {*driverId});
        // The vehicle odometer is handed the starting km, so a trip started above the stored
        // reading moves it forward.
        advanceOdometer(s.db, now, vehicleId, startKm);
        notify(s.db, now, QStringLiteral("Viagem iniciada: %1").arg(vehicle.s("plate")),
               QStringLiteral("%1 saiu com %2: %3 -> %4").arg(driver.s("name"), vehicle.s("plate"), origin, destination),
               Role::Admin, std::nullopt, QStringLiteral("TRIP"), id);
        audit(s.db, req, QStringLiteral("CREATE"), QStringLiteral("TRIP"), id,
              QStringLiteral("Viagem iniciada com %1 por %2").arg(vehicle.s("plate"), driver.s("name")));
        return Response::json(tripById(s.db, id), 201);
    });

    r.post(QStringLiteral("/api/trips/{id}/finish"), Allow::Admin | Allow::Driver, [&s](Request& req) {
        const qint64 id = req.idArg();
        // Ownership is checked before the status, so a driver cannot learn whether another
        // driver's trip is finished.
        const Row trip = visibleTrip(s.db, req, id);
        if (!isActive(trip))
            fail(409, QStringLiteral("Viagem ja finalizada"));
        const Body body(req.jsonObject());
        const qint64 endKm = body.reqInt("endKm");
        // endKm may equal start_km, e.g. a trip cancelled on the spot; below it is 422 with both
        // figures.
        if (endKm < trip.i("start_km"))
            fail(422, QStringLiteral("Km final (%1) menor que o km inicial (%2)").arg(endKm).arg(trip.i("start_km")));
        const auto lat = body.optNumber("endLatitude");
        const auto lng = body.optNumber("endLongitude");
        checkCoordinates(lat, lng, "fim");
        std::optional<double> gps = body.optNumber("gpsDistanceKm");
        if (gps && *gps < 0)
            fail(422, QStringLiteral("Distancia por GPS nao pode ser negativa"));
        // The route this server holds decides; the client's figure stands only without one.
        if (const auto route = storedRouteKm(s.db, id))
            gps = route;
        const QDateTime finishedAt = body.optDateTime("finishedAt").value_or(req.now);
        // checkTripEndKm receives both odometer readings and both times; a start time that fails
        // to parse passes an empty QDateTime.
        checkTripEndKm(s.config, trip.i("start_km"), endKm, parseDateTime(trip.s("started_at")).value_or(QDateTime()),
                       finishedAt);
        const QVariant photo = storedFileAddress(s.db, req, body, "odometerPhotoUrl");
        const auto observations = body.optText("observations");
        const QString now = isoDateTime(req.now);
        // Finishing also switches tracking off, so later points are accepted only through
        // withinFinishedTrip.
        s.db.exec(QStringLiteral("UPDATE trips SET end_km = ?, end_photo_url = ?, observations = ?, finished_at = ?,"
                                 " end_latitude = ?, end_longitude = ?, gps_distance_km = ?, status = 'COMPLETED',"
                                 " tracking_active = 0 WHERE id = ?"),
                  {endKm, photo,
                   observations && !observations->trimmed().isEmpty() ? QVariant(observations->trimmed()) : sqlNull(),
                   isoDateTime(finishedAt), opt(lat), opt(lng), opt(gps), id});
        const qint64 driverId = trip.i("driver_id");
        // Another active trip of the same driver keeps him ON_TRIP. The status condition leaves
        // any other status set meanwhile untouched.
        if (s.db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM trips WHERE driver_id = ? AND status IN ") + kActiveStatuses,
                           {driverId}) == 0)
            s.db.exec(QStringLiteral("UPDATE drivers SET status = 'AVAILABLE' WHERE id = ? AND status = 'ON_TRIP'"), {driverId});
        advanceOdometer(s.db, now, trip.i("vehicle_id"), endKm);
        const QString plate = trip.s("v_plate");
        notify(s.db, now, QStringLiteral("Viagem finalizada: %1").arg(plate),
               QStringLiteral("%1 chegou a %2 com %3 (%4 km rodados)")
                   .arg(trip.s("d_name"), trip.s("destination"), plate).arg(endKm - trip.i("start_km")),
               Role::Admin, std::nullopt, QStringLiteral("TRIP"), id);
        audit(s.db, req, QStringLiteral("UPDATE"), QStringLiteral("TRIP"), id,
              QStringLiteral("Viagem finalizada com %1 km").arg(endKm));
        return Response::json(tripById(s.db, id));
    });

    r.post(QStringLiteral("/api/trips/{id}/tracking/start"), Allow::Admin | Allow::Driver, [&s](Request& req) {
        const qint64 id = req.idArg();
        const Row trip = visibleTrip(s.db, req, id);
        // Only active trips can start tracking; the stop route has no such check and runs for a
        // trip in any status.
        if (!isActive(trip))
            fail(409, QStringLiteral("Viagem nao esta em andamento"));
        const QString notice = trackingNotice(req, QStringLiteral("Rastreamento iniciado"));
        s.db.exec(QStringLiteral("UPDATE trips SET tracking_active = 1 WHERE id = ?"), {id});
        audit(s.db, req, QStringLiteral("UPDATE"), QStringLiteral("TRIP"), id, notice);
        return Response::noContent();
    });

    // Points are not audited one by one: a trip sends one every 25 metres.
    r.post(QStringLiteral("/api/trips/{id}/tracking/point"), Allow::Admin | Allow::Driver, [&s](Request& req) {
        const qint64 id = req.idArg();
        const Row trip = visibleTrip(s.db, req, id);
        const bool active = isActive(trip);
        const Body body(req.jsonObject());
        const double lat = body.reqNumber("latitude");
        const double lng = body.reqNumber("longitude");
        // Both values are required, so the pair check always passes here and only the range check
        // can fail.
        checkCoordinates(lat, lng, "ponto");
        auto speed = body.optNumber("speedKmh");
        if (speed)
            speed = std::clamp(*speed, 0.0, 300.0);
        // The fix time, not the arrival time: buffered points arrive late and out of order.
        QDateTime recordedAt = req.now;
        // A recordedAt that is present but unparsable is 422, not replaced by the arrival time.
        if (const auto text = body.optText("recordedAt")) {
            const auto parsed = parseDateTime(*text);
            if (!parsed)
                fail(422, QStringLiteral("Data e hora do ponto invalida (recordedAt)"));
            recordedAt = *parsed;
        }
        // A point for an inactive trip is accepted only when its fix time falls inside a completed
        // trip's start-to-finish window.
        if (!active && !withinFinishedTrip(trip, recordedAt))
            fail(409, QStringLiteral("Viagem nao esta em andamento"));
        s.db.insert(QStringLiteral("INSERT INTO tracking_points (trip_id, latitude, longitude, speed_kmh, accuracy,"
                                   " bearing, recorded_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {id, lat, lng, opt(speed), opt(body.optNumber("accuracy")), opt(body.optNumber("bearing")),
                     isoDateTime(recordedAt)});
        // A late point completes the route of a finished trip: its distance follows.
        if (!active) {
            // The stored distance is recomputed from all points, so a late point that fills a gap
            // lengthens it.
            if (const auto route = storedRouteKm(s.db, id))
                s.db.exec(QStringLiteral("UPDATE trips SET gps_distance_km = ? WHERE id = ?"), {*route, id});
        }
        return Response::noContent();
    });

    r.post(QStringLiteral("/api/trips/{id}/tracking/stop"), Allow::Admin | Allow::Driver, [&s](Request& req) {
        const qint64 id = req.idArg();
        // Only the visibility check; the trip's status is not consulted.
        visibleTrip(s.db, req, id);
        const QString notice = trackingNotice(req, QStringLiteral("Rastreamento encerrado"));
        s.db.exec(QStringLiteral("UPDATE trips SET tracking_active = 0 WHERE id = ?"), {id});
        audit(s.db, req, QStringLiteral("UPDATE"), QStringLiteral("TRIP"), id, notice);
        return Response::noContent();
    });

    // A trail in progress is where someone is now: administrators, and the trip's own driver.
    r.get(QStringLiteral("/api/trips/{id}/tracking/points"), Allow::Admin | Allow::Driver, [&s](Request& req) {
        const qint64 id = req.idArg();
        visibleTrip(s.db, req, id);
        // after: the largest id the caller already has (ids grow with arrival, so new arrivals
        // are never missed, whatever their fix time).
        const qint64 after = req.queryInt(QStringLiteral("after")).value_or(0);
        Cursor rows = s.db.cursor(QStringLiteral("SELECT * FROM tracking_points WHERE trip_id = ? AND id > ?"
                                                 " ORDER BY recorded_at, id"), {id, after});
        return listResponse(rows, writeTrackingPoints);
    });

    r.post(QStringLiteral("/api/routes/estimate"), Allow::All, [&s](Request& req) {
        const Body body(req.jsonObject());
        const QString originText = body.reqText("origin");
        const QString destinationText = body.reqText("destination");
        // Both names are looked up in the server's gazetteer; an unknown name is 422, and the
        // message echoes it trimmed.
        const Place* origin = s.places.find(originText);
        if (!origin)
            fail(422, QStringLiteral("Local de origem nao encontrado: %1").arg(originText.trimmed()));
        const Place* destination = s.places.find(destinationText);
        if (!destination)
            fail(422, QStringLiteral("Local de destino nao encontrado: %1").arg(destinationText.trimmed()));
        const double straight = Gazetteer::haversineKm(origin->latitude, origin->longitude, destination->latitude,
                                                       destination->longitude);
        Json out = Json::object();
        // The estimate is the straight-line distance times the road factor, rounded to one
        // decimal. The answer also returns both figures so clients can show how it was derived.
        out["estimatedDistanceKm"] = round1(straight * Gazetteer::kRoadFactor);
        out["straightLineKm"] = round2(straight);
        out["roadFactor"] = Gazetteer::kRoadFactor;
        out["origin"] = placeJson(*origin);
        out["destination"] = placeJson(*destination);
        return Response::json(out);
    });

    r.get(QStringLiteral("/api/geo/reverse"), Allow::All, [&s](Request& req) {
        bool okLat = false;
        bool okLng = false;
        // A missing or non-numeric parameter leaves its ok flag false; both must parse or the
        // answer is 400.
        const double lat = req.queryValue(QStringLiteral("lat")).value_or(QString()).toDouble(&okLat);
        const double lng = req.queryValue(QStringLiteral("lng")).value_or(QString()).toDouble(&okLng);
        if (!okLat || !okLng)
            fail(400, QStringLiteral("Informe lat e lng numericos"));
        checkCoordinates(lat, lng, "consulta");
        double km = 0;
        // nearest writes the distance to the chosen place into km; with no place within the
        // gazetteer's radius it returns null and the route answers 404.
        const Place* place = s.places.nearest(lat, lng, Gazetteer::kReverseRadiusKm, &km);
        if (!place)
            fail(404, QStringLiteral("Nenhum local conhecido a menos de 2 km desta posicao"));
        Json out = placeJson(*place);
        out["district"] = str(place->district);
        out["municipality"] = str(Gazetteer::municipality());
        out["distanceKm"] = round2(km);
        return Response::json(out);
    });
}

} // namespace veloma::server
