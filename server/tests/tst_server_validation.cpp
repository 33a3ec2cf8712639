/*
 * Drives the server end to end through TestServer and checks status codes, messages, row counts in
 * named tables and files on disk. Every slot runs against a fresh server seeded with a fixture,
 * whose ids and tokens fill the placeholders in request bodies and addresses. Data-driven slots
 * pair a _data function that adds QTest rows with a slot that fetches them. Refusals are proved by
 * comparing counts taken before and after the request. Time-dependent cases move the server's
 * clock with advanceClock instead of waiting, and sign in again where an access token would have
 * expired.
 */
#include "test_server.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace veloma::server;
using namespace veloma::server::test;

// Bad input is refused with a message and writes nothing; retries with an Idempotency-Key do not
// create a second record; uploads accept only images.
class TstServerValidation : public QObject
{
    Q_OBJECT

private:
    // The server under test. init builds it and cleanup drops it, so no rows, files or idempotency
    // keys pass from one run to the next; uploadsArePacedPerAccount replaces it with a differently
    // configured one.
    std::unique_ptr<TestServer> s;

    // Placeholders are replaced as plain text, so one written inside quotes, as in "{vehicle}",
    // becomes a JSON string while a bare one becomes a number; the "vehicle id as text" row
    // depends on that difference.
    QString expand(QString text) const
    {
        // The fixture ids exist only after seedFixture has run on the current server, which is why
        // expansion cannot happen earlier.
        const Fixture& f = s->fixture();
        text.replace(QLatin1String("{vehicle}"), QString::number(f.vehicle1));
        text.replace(QLatin1String("{driver}"), QString::number(f.driverA));
        text.replace(QLatin1String("{inactive}"), QString::number(f.inactiveVehicle));
        return text;
    }

private Q_SLOTS:
    void init()
    {
        // seedFixture must run before any slot reads fixture(), since tokens, vehicle and driver
        // ids all come from it.
        s = std::make_unique<TestServer>();
        s->seedFixture();
    }
    void cleanup() { s.reset(); }

    // Each row gives the endpoint, the raw body, the expected status and the table a wrong write
    // would land in. 400 covers bodies that cannot be read as the expected shape (broken JSON,
    // wrong types, missing required fields, unreadable dates, a fractional integer). 422 covers
    // readable values the rules refuse, and 409 covers collisions with seeded records.
    void badBodiesAreRefusedAndWriteNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("table");
        // The body stops before its closing brace, so it is not valid JSON at all.
        QTest::newRow("trip: not JSON") << "/api/trips" << QByteArray("{vehicleId: 1") << 400 << "trips";
        QTest::newRow("trip: array") << "/api/trips" << QByteArray("[]") << 400 << "trips";
        QTest::newRow("trip: vehicle id as text") << "/api/trips" << QByteArray(R"({"vehicleId":"{vehicle}","driverId":{driver}})") << 400 << "trips";
        QTest::newRow("trip: vehicle missing") << "/api/trips" << QByteArray(R"({"driverId":{driver}})") << 400 << "trips";
        QTest::newRow("trip: unknown vehicle") << "/api/trips" << QByteArray(R"({"vehicleId":9999,"driverId":{driver}})") << 422 << "trips";
        QTest::newRow("trip: inactive vehicle") << "/api/trips" << QByteArray(R"({"vehicleId":{inactive},"driverId":{driver}})") << 422 << "trips";
        QTest::newRow("trip: start km fractional") << "/api/trips" << QByteArray(R"({"vehicleId":{vehicle},"driverId":{driver},"startKm":10.5})") << 400 << "trips";
        QTest::newRow("trip: latitude alone") << "/api/trips" << QByteArray(R"({"vehicleId":{vehicle},"driverId":{driver},"startLatitude":-22.7})") << 400 << "trips";
        QTest::newRow("trip: bad date") << "/api/trips" << QByteArray(R"({"vehicleId":{vehicle},"driverId":{driver},"startedAt":"ontem"})") << 400 << "trips";
        QTest::newRow("fuel: liters missing") << "/api/fuel-records" << QByteArray(R"({"vehicleId":{vehicle},"odometerKm":1,"fuelType":"DIESEL","totalValue":10})") << 400 << "fuel_records";
        QTest::newRow("fuel: liters as text") << "/api/fuel-records" << QByteArray(R"({"vehicleId":{vehicle},"odometerKm":1,"fuelType":"DIESEL","liters":"10","totalValue":10})") << 400 << "fuel_records";
        QTest::newRow("fuel: negative liters") << "/api/fuel-records" << QByteArray(R"({"vehicleId":{vehicle},"odometerKm":1,"fuelType":"DIESEL","liters":-5,"totalValue":10})") << 422 << "fuel_records";
        QTest::newRow("fuel: unknown fuel") << "/api/fuel-records" << QByteArray(R"({"vehicleId":{vehicle},"odometerKm":1,"fuelType":"AGUA","liters":5,"totalValue":10})") << 422 << "fuel_records";
        QTest::newRow("vehicle: empty plate") << "/api/vehicles" << QByteArray(R"({"plate":"","brand":"Fiat"})") << 422 << "vehicles";
        QTest::newRow("vehicle: plate taken") << "/api/vehicles" << QByteArray(R"({"plate":"abc1d23"})") << 409 << "vehicles";
        QTest::newRow("vehicle: km beyond any integer") << "/api/vehicles" << QByteArray(R"({"plate":"NEW1A11","currentKm":18446744073709551615})") << 400 << "vehicles";
        QTest::newRow("vehicle: km as text") << "/api/vehicles" << QByteArray(R"({"plate":"NEW1A11","currentKm":"abc"})") << 400 << "vehicles";
        QTest::newRow("vehicle: year 1800") << "/api/vehicles" << QByteArray(R"({"plate":"NEW1A11","year":1800})") << 422 << "vehicles";
        QTest::newRow("vehicle: status unknown") << "/api/vehicles" << QByteArray(R"({"plate":"NEW1A11","status":"VENDIDO"})") << 422 << "vehicles";
        QTest::newRow("driver: name missing") << "/api/drivers" << QByteArray(R"({"document":"1"})") << 400 << "drivers";
        QTest::newRow("driver: CPF taken") << "/api/drivers" << QByteArray(R"({"name":"Outro","document":"529.982.247-25"})") << 409 << "drivers";
        QTest::newRow("user: bad e-mail") << "/api/users" << QByteArray(R"({"name":"X","email":"x","password":"abcdef","role":"DRIVER"})") << 422 << "users";
        QTest::newRow("user: short password") << "/api/users" << QByteArray(R"({"name":"X","email":"x@y.z","password":"abc","role":"DRIVER"})") << 422 << "users";
        // The upper-case e-mail still collides with the account that later tests sign in with in
        // lower case, so the uniqueness check must ignore letter case.
        QTest::newRow("user: e-mail taken") << "/api/users" << QByteArray(R"({"name":"X","email":"ANA@test.local","password":"Xy7-pq2L","role":"DRIVER"})") << 409 << "users";
        QTest::newRow("user: unknown role") << "/api/users" << QByteArray(R"({"name":"X","email":"x@y.z","password":"abcdef","role":"ROOT"})") << 422 << "users";
        QTest::newRow("schedule: bad date") << "/api/schedules" << QByteArray(R"({"vehicleId":{vehicle},"scheduledDate":"amanha"})") << 400 << "schedules";
        // An explicit null interval counts as missing, so a recurring schedule without it is
        // refused by rule (422) rather than as unreadable.
        QTest::newRow("schedule: recurring without interval") << "/api/schedules" << QByteArray(R"({"vehicleId":{vehicle},"scheduledDate":"2030-01-01","isRecurring":true,"recurringIntervalKm":null})") << 422 << "schedules";
        QTest::newRow("schedule: flag as text") << "/api/schedules" << QByteArray(R"({"vehicleId":{vehicle},"scheduledDate":"2030-01-01","isRecurring":"sim"})") << 400 << "schedules";
        QTest::newRow("fine: zero amount") << "/api/fines" << QByteArray(R"({"vehicleId":{vehicle},"fineDate":"2026-01-01","amount":0,"infraction":"x"})") << 422 << "fines";
        QTest::newRow("document: expiry missing") << "/api/documents" << QByteArray(R"({"vehicleId":{vehicle},"documentType":"IPVA"})") << 400 << "documents";
        QTest::newRow("reservation: ends before it starts") << "/api/v1/reservations" << QByteArray(R"({"title":"x","vehicleId":{vehicle},"startDatetime":"2030-01-02T10:00:00","endDatetime":"2030-01-02T09:00:00"})") << 422 << "reservations";
        QTest::newRow("budget: amount as text") << "/api/budgets" << QByteArray(R"({"department":"Saude","year":2026,"monthlyBudget":"x"})") << 400 << "budgets";
        QTest::newRow("inspection: unknown type") << "/api/v1/inspections" << QByteArray(R"({"vehicleId":{vehicle},"inspectionType":"OUTRA"})") << 422 << "inspections";
        QTest::newRow("station: no name") << "/api/fuel-stations" << QByteArray(R"({"cnpj":"1","name":""})") << 422 << "fuel_stations";
        // The photo and file rows below carry addresses that do not name a file this server stored
        // under /files/: another host, a network share, a well-formed name never uploaded, a
        // resource path, a path climbing out of the files folder, and inline data.
        QTest::newRow("fuel: invoice on another host") << "/api/fuel-records" << QByteArray(R"({"vehicleId":{vehicle},"driverId":{driver},"odometerKm":1,"fuelType":"DIESEL","liters":5,"totalValue":10,"invoiceFileUrl":"http:\/\/203.0.113.7/x.png"})") << 422 << "fuel_records";
        QTest::newRow("fuel: photo on a network share") << "/api/fuel-records" << QByteArray(R"({"vehicleId":{vehicle},"driverId":{driver},"odometerKm":1,"fuelType":"DIESEL","liters":5,"totalValue":10,"odometerPhotoUrl":"file:\/\/203.0.113.7/share/x.png"})") << 422 << "fuel_records";
        QTest::newRow("trip: photo never stored") << "/api/trips" << QByteArray(R"({"vehicleId":{vehicle},"driverId":{driver},"odometerPhotoUrl":"/files/0123456789abcdef0123456789abcdef.png"})") << 422 << "trips";
        QTest::newRow("vehicle: photo from the app's resources") << "/api/vehicles" << QByteArray(R"({"plate":"NEW1A11","photoUrl":"qrc:/x.png"})") << 422 << "vehicles";
        QTest::newRow("driver: photo outside the files") << "/api/drivers" << QByteArray(R"({"name":"Outro","photoUrl":"/files/../veloma.sqlite"})") << 422 << "drivers";
        QTest::newRow("driver: licence photo inline") << "/api/drivers" << QByteArray(R"({"name":"Outro","cnhPhotoUrl":"data:image/png;base64,iVBORw0KGgo="})") << 422 << "drivers";
        QTest::newRow("document: file on another host") << "/api/documents" << QByteArray(R"({"vehicleId":{vehicle},"documentType":"IPVA","expiryDate":"2030-01-01","fileUrl":"https:\/\/example.org/x.png"})") << 422 << "documents";
        QTest::newRow("part: price as text") << "/api/parts" << QByteArray(R"({"code":"A","name":"B","referencePrice":"12,50"})") << 400 << "parts";
    }
    // All rows share one check: the status matches, a message is given, and neither the target
    // table nor the audit log nor the notifications gained a row.
    void badBodiesAreRefusedAndWriteNothing()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, table);
        // Expansion happens here and not in the _data function because s exists only between init
        // and cleanup, while the rows are built before init runs.
        body = expand(QString::fromUtf8(body)).toUtf8();
        const qint64 rows = s->count(table);
        // The audit log and notifications are counted as well, since a refused request must leave
        // no side records either.
        const qint64 audits = s->count(QStringLiteral("audit_log"));
        const qint64 notes = s->count(QStringLiteral("notifications"));
        // requestRaw sends the bytes unchanged, so broken JSON reaches the server as written
        // instead of being serialised by the helper.
        const Reply r = s->requestRaw("POST", path, s->fixture().adminToken, body, "application/json");
        QCOMPARE(r.status, status);
        QVERIFY(!r.message().isEmpty());
        QCOMPARE(s->count(table), rows);
        QCOMPARE(s->count(QStringLiteral("audit_log")), audits);
        QCOMPARE(s->count(QStringLiteral("notifications")), notes);
    }

    // What a photo field keeps: only addresses of files this server stored, in their "/files/" form.
    void photoAddressesNameStoredFiles_data()
    {
        // sent is the odometer photo address before expansion, and a null QString means the field
        // is sent as JSON null.
        QTest::addColumn<QString>("sent");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("kept");   // null: stored as null
        QTest::newRow("stored file") << "{stored}" << 201 << "{stored}";
        // The server's own base URL in front of a stored address is stripped, and the field keeps
        // just the /files/ form.
        QTest::newRow("on this server's own address") << "{origin}{stored}" << 201 << "{stored}";
        QTest::newRow("null") << QString() << 201 << QString();
        // Blank text is stored as if no address had been sent.
        QTest::newRow("blank") << "  " << 201 << QString();
        QTest::newRow("own address with a query") << "{origin}{stored}?x=1" << 422 << QString();
        QTest::newRow("stored name on another host") << "http://203.0.113.7{stored}" << 422 << QString();
        // The stored name in upper case is refused, so names are compared case by case.
        QTest::newRow("stored name, other letters") << "{STORED}" << 422 << QString();
        QTest::newRow("a folder of the files") << "/files/" << 422 << QString();
    }
    void photoAddressesNameStoredFiles()
    {
        QFETCH(QString, sent);
        QFETCH(int, status);
        QFETCH(QString, kept);
        const Fixture& f = s->fixture();
        // A real upload by the same driver gives the address the placeholders stand for.
        const QString stored = s->uploadedPhoto(f.driverTokenA);
        // QString::replace is case-sensitive by default, so replacing {stored} leaves {STORED}
        // alone for its own replacement.
        const auto expandPhoto = [&](QString text) {
            return text.replace(QLatin1String("{origin}"), s->baseUrl())
                .replace(QLatin1String("{stored}"), stored)
                .replace(QLatin1String("{STORED}"), stored.toUpper());
        };
        // A null sent becomes an explicit JSON null rather than a missing key, so the "null" row
        // tests what the server does with a present but empty field.
        const Reply r = s->post(QStringLiteral("/api/fuel-records"), f.driverTokenA,
                                Json{{"vehicleId", f.vehicle1}, {"driverId", f.driverA}, {"odometerKm", 1100},
                                     {"fuelType", "GASOLINA"}, {"liters", 30}, {"totalValue", 178.5},
                                     {"odometerPhotoUrl", sent.isNull() ? Json() : Json(str(expandPhoto(sent)))}});
        QCOMPARE(r.status, status);
        // Every refused row must carry this exact message, and nothing else is checked for it.
        if (status != 201) {
            QCOMPARE(r.message(), QStringLiteral("Endereco de arquivo invalido em odometerPhotoUrl: envie a imagem pelo"
                                                 " aplicativo e use o endereco devolvido pelo servidor (/files/...)."));
            return;
        }
        // When nothing should be kept, either leaving the field out of the reply or returning it
        // as null is accepted.
        if (kept.isNull())
            QVERIFY(!r.json.contains("odometerPhotoUrl") || r.json.at("odometerPhotoUrl").is_null());
        else
            QCOMPARE(qstr(r.json["odometerPhotoUrl"].get<std::string>()), expandPhoto(kept));
    }

    // Fields set by updates are held to the same rule.
    void photoAddressesOnUpdates()
    {
        const Fixture& f = s->fixture();
        // A file address on a network share is refused on each of the three update routes below.
        const QByteArray share = "file://203.0.113.7/share/x.png";
        const qint64 trip = s->startTrip(f.driverTokenA, f.vehicle1, std::nullopt);
        QVERIFY(trip);
        QCOMPARE(s->post(QStringLiteral("/api/trips/%1/finish").arg(trip), f.driverTokenA,
                         Json{{"endKm", 1042}, {"odometerPhotoUrl", share.constData()}}).status, 422);
        QCOMPARE(s->put(QStringLiteral("/api/drivers/%1").arg(f.driverA), f.adminToken,
                        Json{{"name", "Ana Motorista"}, {"photoUrl", share.constData()}}).status, 422);
        const Reply schedule = s->post(QStringLiteral("/api/schedules"), f.maintToken,
                                       Json{{"vehicleId", f.vehicle2}, {"scheduledDate", "2030-01-10"}, {"serviceType", "Revisao"}});
        QCOMPARE(schedule.status, 201);
        QCOMPARE(s->post(QStringLiteral("/api/schedules/%1/complete").arg(schedule.json["id"].get<qint64>()), f.maintToken,
                         Json{{"actualCost", 450.0}, {"invoicePhotoUrl", share.constData()}, {"completedKm", 12000}}).status, 422);
        // The refused finish must have left the trip running, so the failed update changed
        // nothing.
        QVERIFY(s->get(QStringLiteral("/api/trips/%1").arg(trip), f.adminToken).json["status"] == "IN_PROGRESS");
    }

    void deeplyNestedBodiesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("idempotencyKey");
        // An empty key adds no header; the second row checks that the idempotency path refuses
        // deep nesting too.
        QTest::newRow("plain") << QByteArray();
        QTest::newRow("with an idempotency key") << QByteArray("nested-1");
    }
    void deeplyNestedBodiesAreRefused()
    {
        QFETCH(QByteArray, idempotencyKey);
        const int depth = 200000;
        // The brackets balance, so the JSON is valid and otherwise a usable driver body, but it
        // nests 200000 levels deep; the expected 400 and unchanged drivers count show the depth
        // alone is refused.
        const QByteArray body = R"({"name":"X","document":"1","extra":)" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
        QList<QPair<QByteArray, QByteArray>> headers;
        if (!idempotencyKey.isEmpty())
            headers.append(qMakePair(QByteArray("Idempotency-Key"), idempotencyKey));
        const qint64 rows = s->count(QStringLiteral("drivers"));
        const Reply r = s->requestRaw("POST", QStringLiteral("/api/drivers"), s->fixture().adminToken, body,
                                      "application/json", headers);
        QCOMPARE(r.status, 400);
        QCOMPARE(s->count(QStringLiteral("drivers")), rows);
    }

    void messagesAreAsciiPortuguese()
    {
        // An empty object is missing required trip fields, which gives a refusal whose message can
        // be checked.
        const Reply r = s->requestRaw("POST", QStringLiteral("/api/trips"), s->fixture().adminToken, "{}", "application/json");
        const QString m = r.message();
        QVERIFY(!m.isEmpty());
        // Every character of the message must be below code 128, so accented letters are written
        // without accents.
        for (QChar c : m)
            QVERIFY(c.unicode() < 128);
    }

    void unknownPathAndWrongMethod()
    {
        const Reply missing = s->get(QStringLiteral("/api/nada"), s->fixture().adminToken);
        QCOMPARE(missing.status, 404);
        QVERIFY(!missing.message().isEmpty());
        // The path exists but does not take DELETE, which gives 405 instead of 404.
        const Reply method = s->request("DELETE", QStringLiteral("/api/vehicles"), s->fixture().adminToken);
        QCOMPARE(method.status, 405);
        // A non-numeric id is answered as not found (404), not as a bad request.
        QCOMPARE(s->get(QStringLiteral("/api/trips/abc"), s->fixture().adminToken).status, 404);
        QCOMPARE(s->get(QStringLiteral("/api/trips/999"), s->fixture().adminToken).status, 404);
    }

    // Works on the database directly: an insert succeeds, then a statement on a missing table
    // throws DbError before commit. The audit count must match the starting one, so leaving tx's
    // scope without commit must undo the insert. If exec did not throw, commit would run and the
    // comparison would fail.
    void failureRollsBackEverythingWritten()
    {
        Db& db = s->server().db();
        const qint64 before = s->count(QStringLiteral("audit_log"));
        try {
            Transaction tx(db);
            db.insert(QStringLiteral("INSERT INTO audit_log (created_at, action) VALUES ('2026-01-01T00:00:00', 'X')"));
            db.exec(QStringLiteral("INSERT INTO tabela_que_nao_existe VALUES (1)"));
            tx.commit();
        } catch (const DbError&) {
        }
        QCOMPARE(s->count(QStringLiteral("audit_log")), before);
    }

    void idempotentRetries_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fuel record") << "fuel";
        QTest::newRow("trip start") << "trip";
        QTest::newRow("trip finish") << "finish";
        QTest::newRow("upload") << "upload";
    }
    void idempotentRetries()
    {
        QFETCH(QString, kind);
        const Fixture& f = s->fixture();
        // One key is used for all three requests of a run; init gives each row a fresh server, so
        // keys from one row cannot affect the next.
        const QList<QPair<QByteArray, QByteArray>> key{{"Idempotency-Key", "6f1c-retry-1"}};
        QString path;
        QString table;
        Json body;
        Json other;
        if (kind == QLatin1String("fuel")) {
            path = QStringLiteral("/api/fuel-records");
            table = QStringLiteral("fuel_records");
            body = Json{{"vehicleId", f.vehicle1}, {"driverId", f.driverA}, {"odometerKm", 1200}, {"fuelType", "DIESEL"},
                        {"liters", 20.0}, {"totalValue", 120.0}};
            other = body;
            other["liters"] = 21.0;
        } else if (kind == QLatin1String("trip")) {
            path = QStringLiteral("/api/trips");
            table = QStringLiteral("trips");
            body = Json{{"vehicleId", f.vehicle1}, {"driverId", f.driverA}, {"startKm", 1000}, {"origin", "A"}};
            other = body;
            other["origin"] = "B";
        } else if (kind == QLatin1String("finish")) {
            const qint64 trip = s->startTrip(f.driverTokenA, f.vehicle1, std::nullopt);
            // The trip's start is moved two hours into the past before the finish is sent.
            s->backdateTrip(trip, 2 * 3600);
            path = QStringLiteral("/api/trips/%1/finish").arg(trip);
            // Finishing updates the existing trip row instead of adding one, so the audit log is
            // the table whose count shows whether the request was carried out again.
            table = QStringLiteral("audit_log");
            body = Json{{"endKm", 1100}, {"observations", nullptr}};
            other = Json{{"endKm", 1200}};
        } else {
            // Uploads need no path or body, because send goes through the upload helper.
            table = QStringLiteral("files");
        }
        // For uploads the Json argument only picks the bytes: null sends tinyPng, anything else
        // sends tinyJpegHeader. So second, Json(1), sends different content under the same key.
        auto send = [&](const Json& b, const QList<QPair<QByteArray, QByteArray>>& h, const QString& token) {
            if (kind == QLatin1String("upload"))
                return s->upload(token, b.is_null() ? tinyPng() : tinyJpegHeader(), QStringLiteral("foto.png"), h);
            return s->request("POST", path, token, b, h);
        };
        const Json second = kind == QLatin1String("upload") ? Json(1) : other;
        const Json first = kind == QLatin1String("upload") ? Json() : body;

        const qint64 rows = s->count(table);
        const Reply a = send(first, key, f.driverTokenA);
        // A finish may answer 200 where a create answers 201, so either is accepted; on failure
        // the body is printed.
        QVERIFY2(a.status == 200 || a.status == 201, a.body.constData());
        const qint64 afterFirst = s->count(table);
        QVERIFY(afterFirst > rows);
        // The identical resend must return the first reply byte for byte and write nothing new.
        const Reply b = send(first, key, f.driverTokenA);
        QCOMPARE(b.status, a.status);
        QCOMPARE(b.body, a.body);
        QCOMPARE(s->count(table), afterFirst);
        // The same key with another body is a client mistake, not a retry.
        const Reply c = send(second, key, f.driverTokenA);
        QCOMPARE(c.status, 422);
        QVERIFY(!c.message().isEmpty());
        QCOMPARE(s->count(table), afterFirst);
    }

    // The same key and body from two different drivers each create a record. The count of exactly
    // 2 also shows that the fixture seeds no fuel records.
    void idempotencyKeysArePerUser()
    {
        const Fixture& f = s->fixture();
        const QList<QPair<QByteArray, QByteArray>> key{{"Idempotency-Key", "same-key"}};
        const Json body{{"vehicleId", f.vehicle1}, {"odometerKm", 1200}, {"fuelType", "DIESEL"}, {"liters", 20.0},
                        {"totalValue", 120.0}};
        QCOMPARE(s->request("POST", QStringLiteral("/api/fuel-records"), f.driverTokenA, body, key).status, 201);
        QCOMPARE(s->request("POST", QStringLiteral("/api/fuel-records"), f.driverTokenB, body, key).status, 201);
        QCOMPARE(s->count(QStringLiteral("fuel_records")), 2);
    }

    // A request refused with 422 must not tie up its key: the corrected body under the same key is
    // created (201) rather than refused as a mismatch.
    void refusedRequestDoesNotBurnTheKey()
    {
        const Fixture& f = s->fixture();
        const QList<QPair<QByteArray, QByteArray>> key{{"Idempotency-Key", "k-1"}};
        Json body{{"vehicleId", f.vehicle1}, {"odometerKm", 1200}, {"fuelType", "DIESEL"}, {"liters", -1}, {"totalValue", 1}};
        QCOMPARE(s->request("POST", QStringLiteral("/api/fuel-records"), f.driverTokenA, body, key).status, 422);
        body["liters"] = 10;
        QCOMPARE(s->request("POST", QStringLiteral("/api/fuel-records"), f.driverTokenA, body, key).status, 201);
    }

    // The file's contents decide, not its name. JPEG bytes named .txt pass, text named .jpg fails,
    // and a path in the name passes because the stored name is generated. The last row appends 10
    // MiB of zeros to a PNG to cross the size limit (413).
    void uploadsAcceptOnlyImages_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("status");
        QTest::newRow("png") << tinyPng() << "foto.png" << 201;
        QTest::newRow("jpeg named .txt") << tinyJpegHeader() << "foto.txt" << 201;
        QTest::newRow("text named .jpg") << QByteArray("isto nao e uma imagem") << "foto.jpg" << 422;
        QTest::newRow("html") << QByteArray("<html><script>alert(1)</script></html>") << "x.png" << 422;
        QTest::newRow("empty") << QByteArray() << "vazio.jpg" << 422;
        QTest::newRow("path in the name") << tinyPng() << "../../etc/passwd.png" << 201;
        QByteArray big = tinyPng();
        big.append(QByteArray(10 * 1024 * 1024, '\0'));
        QTest::newRow("over 10 MB") << big << "grande.png" << 413;
    }
    void uploadsAcceptOnlyImages()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fileName);
        QFETCH(int, status);
        const qint64 files = s->count(QStringLiteral("files"));
        const Reply r = s->upload(s->fixture().driverTokenA, bytes, fileName);
        QCOMPARE(r.status, status);
        if (status != 201) {
            QVERIFY(!r.message().isEmpty());
            QCOMPARE(s->count(QStringLiteral("files")), files);
            return;
        }
        const QString url = qstr(r.json["url"].get<std::string>());
        // Stored addresses are /files/ followed by 32 lowercase hex characters and .png or .jpg,
        // whatever name was sent.
        QVERIFY2(QRegularExpression(QStringLiteral("^/files/[0-9a-f]{32}\\.(png|jpg)$")).match(url).hasMatch(), qPrintable(url));
        // An empty token fetches the file, so stored files are served without signing in.
        const Reply back = s->get(url, QString());
        QCOMPARE(back.status, 200);
        QCOMPARE(back.body, bytes);
        QVERIFY(back.header("Content-Type").startsWith("image/"));
        // Nothing was written outside the files folder.
        QCOMPARE(QDir(s->server().filesDir()).entryList(QDir::Files).size(), s->count(QStringLiteral("files")));
    }

    // Each account may upload so many files a minute and so many bytes a day; past either it is
    // answered 429 with a message, nothing is stored, and other accounts are not held back.
    void uploadsArePacedPerAccount_data()
    {
        QTest::addColumn<int>("perMinute");
        // The daily limit is given in tiny PNGs and converted to bytes below.
        QTest::addColumn<int>("perDayInFiles");   // the day's bytes in tiny images; 0: no limit
        QTest::addColumn<qint64>("waitSeconds");  // after which the account may upload again
        QTest::addColumn<QString>("message");
        // With 3 uploads a minute and no daily limit, a wait of 61 seconds is enough to upload
        // again; the second row sets no minute limit and a day of 3 tiny files, which needs just
        // over a day.
        QTest::newRow("uploads per minute") << 3 << 0 << qint64(61)
                                            << "Muitos envios de arquivos em pouco tempo. Aguarde um minuto e tente de novo.";
        QTest::newRow("bytes per day") << 0 << 3 << qint64(24 * 3600 + 1)
                                       << "Limite diario de envio de arquivos atingido (1 MB em 24 horas). Tente de novo mais tarde.";
    }
    void uploadsArePacedPerAccount()
    {
        QFETCH(int, perMinute);
        QFETCH(int, perDayInFiles);
        QFETCH(qint64, waitSeconds);
        QFETCH(QString, message);
        // The server from init is replaced with one built under the row's limits, and its fixture
        // is seeded anew.
        s = std::make_unique<TestServer>([&](ServerConfig& c) {
            c.uploadsPerMinute = perMinute;
            c.uploadBytesPerDay = perDayInFiles * tinyPng().size();
        });
        const Fixture& f = s->seedFixture();
        // Whichever limit the row sets decides how many uploads pass; for "bytes per day",
        // perMinute is 0, so 3 uploads are allowed.
        const int allowed = perMinute > 0 ? perMinute : perDayInFiles;
        for (int i = 0; i < allowed; ++i) {
            QCOMPARE(s->upload(f.driverTokenA, tinyPng(), QStringLiteral("foto.png")).status, 201);
            // One second between uploads keeps all of them, 3 seconds in all, inside a single
            // minute for the first row.
            s->advanceClock(1);
        }
        const qint64 files = s->count(QStringLiteral("files"));
        const Reply refused = s->upload(f.driverTokenA, tinyPng(), QStringLiteral("foto.png"));
        QCOMPARE(refused.status, 429);
        QCOMPARE(refused.message(), message);
        // A refusal carries a Retry-After header and stores nothing, neither a row nor a file on
        // disk.
        QVERIFY(!refused.header("Retry-After").isEmpty());
        QCOMPARE(s->count(QStringLiteral("files")), files);
        QCOMPARE(QDir(s->server().filesDir()).entryList(QDir::Files).size(), files);
        // The second driver is still served, so the count is kept for each account.
        QCOMPARE(s->upload(f.driverTokenB, tinyPng(), QStringLiteral("foto.png")).status, 201);
        // After the row's wait, the first account may upload once more.
        s->advanceClock(waitSeconds);
        // A new sign-in: the access token of a day ago has expired.
        QCOMPARE(s->upload(s->login(QStringLiteral("ana@test.local")), tinyPng(), QStringLiteral("foto.png")).status, 201);
    }

    // The periodic cleanup deletes uploads that no record names once they are a day old, and
    // keeps every file a record names, in whichever column.
    void cleanupRemovesOnlyOldUnnamedUploads_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        // Each row names a column that may hold a stored file address, and cleanup must keep a
        // file named in any of them.
        QTest::newRow("vehicle photo") << "vehicles" << "photo_url";
        QTest::newRow("driver photo") << "drivers" << "photo_url";
        QTest::newRow("driver licence photo") << "drivers" << "cnh_photo_url";
        QTest::newRow("trip start photo") << "trips" << "start_photo_url";
        QTest::newRow("trip end photo") << "trips" << "end_photo_url";
        QTest::newRow("fuel receipt") << "fuel_records" << "invoice_file_url";
        QTest::newRow("fuel odometer photo") << "fuel_records" << "odometer_photo_url";
        QTest::newRow("maintenance invoice") << "schedules" << "invoice_photo_url";
        QTest::newRow("vehicle document") << "documents" << "file_url";
    }
    void cleanupRemovesOnlyOldUnnamedUploads()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        const Fixture& f = s->fixture();
        // These requests, with the trip started below, make sure every listed table has a row for
        // the UPDATE to change.
        QCOMPARE(s->post(QStringLiteral("/api/fuel-records"), f.driverTokenA,
                         Json{{"vehicleId", f.vehicle1}, {"driverId", f.driverA}, {"odometerKm", 1100},
                              {"fuelType", "GASOLINA"}, {"liters", 30}, {"totalValue", 178.5}}).status, 201);
        QCOMPARE(s->post(QStringLiteral("/api/schedules"), f.adminToken,
                         Json{{"vehicleId", f.vehicle1}, {"scheduledDate", "2030-01-01"}}).status, 201);
        QCOMPARE(s->post(QStringLiteral("/api/documents"), f.adminToken,
                         Json{{"vehicleId", f.vehicle1}, {"documentType", "IPVA"}, {"expiryDate", "2030-01-01"}}).status, 201);
        s->startTrip(f.driverTokenA, f.vehicle1, f.driverA);
        const QString named = s->uploadedPhoto(f.driverTokenA);
        const QString unnamed = s->uploadedPhoto(f.driverTokenA);
        // The table and column come from the row text; the address is bound as a value and written
        // into the row with the lowest id.
        s->server().db().exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = (SELECT MIN(id) FROM %1)").arg(table, column),
                              {named});
        const auto onDisk = [&](const QString& address) {
            // The file name on disk is the address without its /files/ prefix.
            return QFile::exists(QDir(s->server().filesDir()).filePath(address.mid(QStringLiteral("/files/").size())));
        };
        // A day has not passed: a record may still be on its way.
        s->advanceClock(23 * 3600);
        // Uploaded 23 hours in, this file is only an hour old when the second cleanup runs.
        const QString young = s->uploadedPhoto(s->login(QStringLiteral("ana@test.local")));
        // At 23 hours the unnamed upload is still under a day old, so it stays both on disk and
        // served.
        s->server().cleanup();
        QVERIFY(onDisk(unnamed));
        QCOMPARE(s->get(unnamed, QString()).status, 200);

        // The clock now stands at 24 hours and 1 second since the first uploads. The unnamed one
        // is removed, the named one stays whatever its age, and the young one, 1 hour and 1 second
        // old, stays.
        s->advanceClock(3600 + 1);
        s->server().cleanup();
        QCOMPARE(s->get(unnamed, QString()).status, 404);
        QVERIFY(!onDisk(unnamed));
        QCOMPARE(s->get(named, QString()).status, 200);
        QVERIFY(onDisk(named));
        QCOMPARE(s->get(young, QString()).status, 200);
        // Rows and files on disk still match, so cleanup removed the row and the file together.
        QCOMPARE(s->count(QStringLiteral("files")), QDir(s->server().filesDir()).entryList(QDir::Files).size());
        // The address of a removed file is no longer taken by a record.
        const Reply r = s->post(QStringLiteral("/api/fuel-records"), s->login(QStringLiteral("ana@test.local")),
                                Json{{"vehicleId", f.vehicle1}, {"driverId", f.driverA}, {"odometerKm", 1200},
                                     {"fuelType", "GASOLINA"}, {"liters", 30}, {"totalValue", 178.5},
                                     {"odometerPhotoUrl", str(unnamed)}});
        // Once its file is gone, the old address is refused like any address the server never
        // stored.
        QCOMPARE(r.status, 422);
    }

    // A resent upload whose first answer named a file the cleanup has deleted since is stored
    // afresh: the replay would hand out an address no record may take.
    void resentUploadAfterTheCleanupIsStoredAgain()
    {
        // The same key is sent four times below, by one account with two different tokens.
        const QList<QPair<QByteArray, QByteArray>> key{{"Idempotency-Key", "foto-do-odometro-1"}};
        const auto urlOf = [](const Reply& r) { return r.json.is_object() ? qstr(r.json.value("url", std::string())) : QString(); };
        const Reply first = s->upload(s->fixture().driverTokenA, tinyPng(), QStringLiteral("foto.png"), key);
        QCOMPARE(first.status, 201);
        // The immediate resend replays the first answer and hands out the same address.
        QCOMPARE(urlOf(s->upload(s->fixture().driverTokenA, tinyPng(), QStringLiteral("foto.png"), key)), urlOf(first));
        // After more than a day the first upload is unnamed and old enough for cleanup to delete
        // it.
        s->advanceClock(24 * 3600 + 1);
        s->server().cleanup();
        const QString token = s->login(QStringLiteral("ana@test.local"));
        // A fresh sign-in is needed because the earlier token has expired; the resent upload gets
        // a new address that can be fetched.
        const Reply again = s->upload(token, tinyPng(), QStringLiteral("foto.png"), key);
        QCOMPARE(again.status, 201);
        QVERIFY(urlOf(again) != urlOf(first));
        QCOMPARE(s->get(urlOf(again), QString()).status, 200);
        // And that answer is the one replayed from now on.
        QCOMPARE(urlOf(s->upload(token, tinyPng(), QStringLiteral("foto.png"), key)), urlOf(again));
    }

    void uploadWithoutTheFilePart()
    {
        // A multipart body without the file part gives 400, a bare image body that is not
        // multipart gives 400, and no token gives 401.
        const QByteArray body = "--b\r\nContent-Disposition: form-data; name=\"other\"\r\n\r\nx\r\n--b--\r\n";
        QCOMPARE(s->requestRaw("POST", QStringLiteral("/api/upload"), s->fixture().adminToken, body,
                               "multipart/form-data; boundary=b").status, 400);
        QCOMPARE(s->requestRaw("POST", QStringLiteral("/api/upload"), s->fixture().adminToken, tinyPng(), "image/png").status, 400);
        QCOMPARE(s->upload(QString(), tinyPng(), QStringLiteral("x.png")).status, 401);
    }

    // Each path must be answered 404 without a token: an encoded traversal, a nested path, a
    // well-formed name never stored, and a name outside the generated form.
    void storedFilesAreServedOnlyByTheirNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("traversal") << "/files/..%2F..%2Fetc%2Fpasswd";
        QTest::newRow("nested") << "/files/a/b.png";
        QTest::newRow("unknown") << "/files/0123456789abcdef0123456789abcdef.png";
        QTest::newRow("database") << "/files/demo.db";
    }
    void storedFilesAreServedOnlyByTheirNames()
    {
        QFETCH(QString, path);
        QCOMPARE(s->get(path, QString()).status, 404);
    }
};

// Runs the tests with a QCoreApplication and no GUI; the class is declared in this file, so its
// moc output is included at the end.
QTEST_GUILESS_MAIN(TstServerValidation)
#include "tst_server_validation.moc"
