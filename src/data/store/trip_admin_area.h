#pragma once

#include "models/trip.h"

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class AppStore;

// The administrators' side of trips: one trip read by id (a trip a notification names may lie beyond
// the pages loaded) and the counts of open and finished trips the list's filters select. The list
// itself is a paged model of the page. Failures are ApiExceptions.
class TripAdminArea : public QObject
{
    Q_OBJECT

public:
    struct Counts
    {
        int open = 0;
        int finished = 0;
        bool operator==(const Counts&) const = default;
    };

    explicit TripAdminArea(AppStore* store);

    // GET /api/trips/{id}.
    QCoro::Task<Trip> trip(int id);
    // GET /api/trips/summary with the list's filters (status, vehicleId, driverId, from, to, q).
    QCoro::Task<Counts> counts(QMap<QString, QString> filters);

    // The answer of /api/trips/summary; throws RecordFormatError on a wrong shape.
    static Counts countsFromJson(const Json& answer);

private:
    QPointer<AppStore> m_store;
};
