#pragma once

#include "db.h"
#include "http.h"
#include "json_writer.h"

namespace veloma::server {

// The JSON shapes of the records, built from rows of the SELECTs below. Optional values that are
// empty are left out rather than sent as null; references travel as small nested objects.

extern const QString kVehicleSelect;
Json vehicleJson(const Row& r);

extern const QString kDriverSelect;
Json driverJson(const Row& r);

extern const QString kUserSelect;
Json userJson(const Row& r);

extern const QString kTripSelect;
Json tripJson(const Row& r);

extern const QString kFuelSelect;
Json fuelJson(const Row& r);

extern const QString kScheduleSelect;
Json scheduleJson(const Row& r);

extern const QString kFineSelect;
Json fineJson(const Row& r);

extern const QString kDocumentSelect;
Json documentJson(const Row& r);

extern const QString kAccidentSelect;
Json accidentJson(const Row& r);

extern const QString kReservationSelect;
Json reservationJson(const Row& r);

extern const QString kInspectionSelect;
Json inspectionJson(const Row& r);

extern const QString kWorkshopSelect;
Json workshopJson(const Row& r);

Json notificationJson(const Row& r);
Json stationJson(const Row& r);
Json partJson(const Row& r);
Json templateJson(const Row& r);
Json inspectionTemplateJson(const Row& r);
Json auditJson(const Row& r);
Json budgetJson(const Row& r);
Json trackingPointJson(const Row& r);

// The long lists, written from a cursor straight into the answer: every row of the cursor
// becomes one element of the same shape as the functions above give. Each returns the count.
qint64 writeVehicles(JsonWriter& w, Cursor& c);
qint64 writeDrivers(JsonWriter& w, Cursor& c);
qint64 writeTrips(JsonWriter& w, Cursor& c);
qint64 writeFuelRecords(JsonWriter& w, Cursor& c);
qint64 writeNotifications(JsonWriter& w, Cursor& c);
qint64 writeTrackingPoints(JsonWriter& w, Cursor& c);

// A JSON array answer from a cursor, and the paged answer (as pageJson shapes it).
Response listResponse(Cursor& c, qint64 (*write)(JsonWriter&, Cursor&));
Response pageResponse(Cursor& c, qint64 (*write)(JsonWriter&, Cursor&), qint64 total, const PageRequest& page);

// One record by id through its SELECT (which must end in a WHERE-able form); 404 when absent.
Row requireRow(Db& db, const QString& select, const QString& idColumn, qint64 id, const QString& notFound);

} // namespace veloma::server
