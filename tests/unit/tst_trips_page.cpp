/*
 * Exercises the trips page of a driver app: the new-trip form (vehicle, driver, route estimate,
 * current location, maps link, and a start sent online or queued offline), the cards of trips in
 * progress, and the finish form. Each test builds a Page. The Page signs a driver in over a
 * FixtureStore with a fixed clock, a fake server, location, camera and tracking. The test then
 * drives NewTripState, TripsInProgressModel or TripFinishForm. It checks the requests the server
 * recorded, the queued offline trips, and the texts sent to the snack bar or shown in the form.
 * Data-driven tests pair a _data table with the slot of the same name, and static formatters are
 * checked without a Page.
 */
#include "shared/widgets/photo_capture.h"
#include "features/trips/new_trip_state.h"
#include "features/trips/trip_finish_form.h"
#include "features/trips/trips_in_progress_model.h"
#include "features/trips/trips_page_state.h"
#include "fixture_store.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// The account name the Page signs in with. Tests compare queued trips and driver look-ups against
// it, and variants that differ only in case or surrounding blanks must still match it.
const QString kDriverName = QStringLiteral("Joao Carlos Souza");
// The trips of the fixture without the driver's trip in progress (so that a start is allowed).
const char* kTripsWithoutMine = R"([
  { "id": 12, "driver": { "id": 6, "name": "Maria Fernanda Alves" }, "vehicle": { "plate": "DEF4G56" },
    "origin": "Garagem", "destination": "Escola Estadual", "status": "IN_PROGRESS", "startKm": 30400 }])";

// Turns JSON text into the QVariant form that the fixture's answers take, so tables can hold
// answers as plain text.
QVariant jsonValue(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).toVariant();
}

// Decodes a recorded request's JSON body into a map. A body that is not a JSON object gives an
// empty map, so a missing key reads as an invalid value.
QVariantMap bodyOf(const RecordedRequest& request)
{
    return QJsonDocument::fromJson(request.body).toVariant().toMap();
}

// A link opener that reports that nothing opened.
class RefusingUrlOpener : public UrlOpener
{
public:
    // Returning false stands for a platform that could not open the link, which openRouteInMaps
    // must report with its own message.
    bool open(const QUrl&) override { return false; }
};

// The page state of the signed-in driver over a real store answering from tests/fixtures/trips.json.
struct Page
{
    // Loads the fixture trips file, where the signed-in driver's trip 11 is in progress. Tests
    // that start a trip therefore answer GET /api/trips with kTripsWithoutMine.
    FixtureStore fx{QStringLiteral("trips.json")};
    TripsPageState state;
    // Declared after state, so it records every message the state emits for the whole test.
    // message() and the count checks read it.
    QSignalSpy messages{&state, &TripsPageState::message};

    // Routes to answer before the store loads ("GET /api/trips": json text).
    explicit Page(const QHash<QString, QByteArray>& routes = {})
    {
        // Each key is "METHOD path", split at its first space: "GET /api/trips" gives method GET
        // and path /api/trips. The answers are registered before fx.start, so the store's first
        // load already sees them.
        for (auto it = routes.cbegin(); it != routes.cend(); ++it) {
            const qsizetype space = it.key().indexOf(QLatin1Char(' '));
            fx.answer(it.key().left(space), it.key().mid(space + 1), 200, jsonValue(it.value()));
        }
        // A fixed clock makes elapsed times, plausibility limits and photo file names
        // reproducible. Trip 11 started at 08:15, so at this 10:20 its card reads 2h 5min.
        fx.clock().current = QDateTime::fromString(QStringLiteral("2026-12-15T10:20:00-03:00"), Qt::ISODate);
        // Starts the fixture as a driver, after the answers above are in place.
        fx.start(UserRole::driver);
        // A 1 ms debounce lets the estimates that tests trigger settle almost at once.
        // estimateDebounce raises it so it can watch a request pending.
        trip().setEstimateDelay(std::chrono::milliseconds(1));
        state.setStore(fx.store());
        state.setDevice(fx.device());
        state.setTracking(fx.tracking());
        state.setUserName(kDriverName);
        // Driver id 5 is the id that the start request's driverId and the default offline queue
        // entry use in these tests.
        state.setUserDriverId(5);
    }

    NewTripState& trip() { return *state.newTrip(); }
    TripsInProgressModel& cards() { return *state.inProgress(); }
    // Runs the start task to its end. Tests treat the result as whether the trip started online or
    // was queued offline.
    bool start() { return runTask(trip().startTask()); }
    bool finish() { return runTask(state.finishTask()); }
    TripFinishForm& form() { return *state.finishForm(); }
    // Counts recorded server requests by method and path, so tests can prove that a step sent
    // nothing.
    int sent(const char* method, const QString& path) { return fx.server().count(method, path); }
    // The last text sent to the snack bar, empty when none was.
    QString message() const { return messages.isEmpty() ? QString() : messages.last().first().toString(); }
    // Once both texts are filled, setting them schedules a debounced estimate, as estimateDebounce
    // shows.
    void fillRoute(const QString& origin, const QString& destination)
    {
        trip().setOriginText(origin);
        trip().setDestinationText(destination);
    }
    // Queues an offline start straight through the store, bypassing the form. It returns the local
    // id, which tests join to "offline:" to make a card or finish key. driverId defaults to the
    // signed-in driver's 5. Plate, route and the 7.25 km estimate are fixed, and the card shows
    // that estimate as 7.3.
    QString queueOffline(const QString& driverName, int startKm, int driverId = 5)
    {
        OfflineTripStartInput input;
        input.plate = QStringLiteral("ABC1D23");
        input.driverId = driverId;
        input.driverName = driverName;
        input.origin = QStringLiteral("Garagem");
        input.destination = QStringLiteral("Posto de Saude");
        input.purpose = QStringLiteral("Entrega");
        input.startKm = startKm;
        input.estimatedKm = 7.25;
        return runTask(fx.store()->startTripOffline(input));
    }
    // Card keys in row order: "trip:<id>" for server trips and "offline:<local id>" for queued
    // ones.
    QStringList cardKeys() { return cards().keys(); }
    // Reads one card role by its role name as text, e.g. card(0, "route").
    QString card(int row, const char* role) { return cards().value(row, QString::fromLatin1(role)).toString(); }
};

} // namespace

// QTest runs each private slot as a test. A slot ending in _data fills the rows for the slot of
// the same name.
class TestTripsPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void vehicleSelection();
    void resolveDriver_data();
    void resolveDriver();
    void estimateDebounce();
    void estimateWithoutAnswer();
    void currentLocation_data();
    void currentLocation();
    void mapsLink();
    void openRouteInMaps();
    void startOnline();
    void startOffline();
    void startOfflinePhotoNotSaved();
    void startRefused_data();
    void startRefused();
    void startServerRefusal();
    void startMatchesDriverByName();
    void inProgressLists();
    void inProgressFollowsRows();
    void formatElapsed_data();
    void formatElapsed();
    void healthTexts_data();
    void healthTexts();
    void trackedCardShowsHealth();
    void routeLength_data();
    void routeLength();
    void finishRefusesEndKm_data();
    void finishRefusesEndKm();
    void finishRefusesImplausibleEndKm_data();
    void finishRefusesImplausibleEndKm();
    void finishOnline_data();
    void finishOnline();
    void finishWithoutFreshFix_data();
    void finishWithoutFreshFix();
    void finishOnlineFlushesFirst();
    void finishUntrackedTrip();
    void finishOnlineFailures_data();
    void finishOnlineFailures();
    void finishOffline();
    void pendingPointsText_data();
    void pendingPointsText();
};

// ---- New trip -----------------------------------------------------------------------------------

void TestTripsPage::vehicleSelection()
{
    Page page;
    VehicleChoice& vehicles = *page.trip().vehicles();
    // Neither the inactive vehicle nor the one under maintenance is offered.
    QCOMPARE(vehicles.labels(), QStringList{u"ABC1D23 - Fiat Strada"_s});
    QCOMPARE(vehicles.plate(), u"ABC1D23"_s);
    // The km text is prefilled with the vehicle's registered km, and the hint repeats it. With no
    // registered km the hint leaves the figure out, as the next check shows.
    QCOMPARE(vehicles.kmText(), u"48210"_s);
    QCOMPARE(page.trip().kmHint(), u"Km cadastrado do veiculo: 48210. Confirme o km real na foto abaixo."_s);
    QCOMPARE(NewTripState::kmHintOf(std::nullopt), u"Confirme o km na foto abaixo."_s);
}

void TestTripsPage::resolveDriver_data()
{
    QTest::addColumn<QVariant>("userDriverId");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<int>("driver"); // -1: none
    // The id is tried first: id 6 wins even though the name given belongs to the driver with id 5.
    QTest::newRow("by id") << QVariant(6) << "Joao Carlos Souza" << 6;
    // An id that matches nobody falls back to matching by name.
    QTest::newRow("unknown id, by name") << QVariant(99) << "Maria Fernanda Alves" << 6;
    // Without an id, names are compared ignoring case and surrounding blanks.
    QTest::newRow("no id, name ignoring case and blanks") << QVariant() << "  joao carlos SOUZA " << 5;
    QTest::newRow("no match") << QVariant() << "Pedro" << -1;
}

void TestTripsPage::resolveDriver()
{
    QFETCH(QVariant, userDriverId);
    QFETCH(QString, userName);
    QFETCH(int, driver);
    Driver::Data joao;
    joao.id = 5;
    joao.name = kDriverName;
    Driver::Data maria;
    maria.id = 6;
    maria.name = u"Maria Fernanda Alves"_s;
    // An invalid QVariant in the row means the user has no driver id, which is passed as nullopt.
    const std::optional<Driver> found = NewTripState::resolveDriver(
        {Driver(joao), Driver(maria)}, userDriverId.isValid() ? std::optional<int>(userDriverId.toInt()) : std::nullopt,
        userName);
    // A found driver without an id would read as 0; no match reads as -1, the row's marker for
    // none.
    QCOMPARE(found ? found->id().value_or(0) : -1, driver);
}

void TestTripsPage::estimateDebounce()
{
    Page page;
    // A 30 ms delay leaves time to see the estimate pending before it fires.
    page.trip().setEstimateDelay(std::chrono::milliseconds(30));
    // One field alone never asks.
    page.trip().setOriginText(u"Prefeitura"_s);
    QVERIFY(!page.trip().estimatePending());
    // A destination of blanks counts as empty, so nothing is pending yet.
    page.trip().setDestinationText(u"  "_s);
    QVERIFY(!page.trip().estimatePending());
    // Both filled: one request, after the last change, with the trimmed texts.
    page.trip().setDestinationText(u" Escola"_s);
    QVERIFY(page.trip().estimatePending());
    // Changing a field while the estimate is pending restarts the wait. Only one request goes out,
    // carrying this last text trimmed.
    page.trip().setDestinationText(u" Escola Municipal "_s);
    // QTRY_VERIFY spins the event loop until the debounce fires and the answer arrives.
    QTRY_VERIFY(page.trip().estimate().has_value());
    QCOMPARE(page.sent("POST", u"/api/routes/estimate"_s), 1);
    const QVariantMap body = bodyOf(page.fx.server().requests("POST", u"/api/routes/estimate"_s).first());
    QCOMPARE(body.value(u"origin"_s).toString(), u"Prefeitura"_s);
    QCOMPARE(body.value(u"destination"_s).toString(), u"Escola Municipal"_s);
    // The fixture's 14.26 km is shown rounded to one decimal, while the stored value keeps full
    // precision.
    QCOMPARE(page.trip().estimateText(), u"Distancia estimada: 14.3 km"_s);

    // Emptying a field keeps the estimate and asks nothing.
    page.trip().setOriginText(QString());
    QVERIFY(!page.trip().estimatePending());
    QCOMPARE(page.trip().estimate(), std::optional<double>(14.26));
}

void TestTripsPage::estimateWithoutAnswer()
{
    Page page;
    // A 503 with a message makes the estimate request fail.
    page.fx.answer(u"POST"_s, u"/api/routes/estimate"_s, 503, QVariantMap{{u"message"_s, u"Indisponivel"_s}});
    page.fillRoute(u"Prefeitura"_s, u"Escola"_s);
    page.trip().setInspectionConfirmed(true);
    runTask(page.trip().estimateTask());
    // The failure leaves no estimate, an empty text and the estimating flag cleared.
    QVERIFY(!page.trip().estimate());
    QCOMPARE(page.trip().estimateText(), QString());
    QVERIFY(!page.trip().estimating());
}

void TestTripsPage::currentLocation_data()
{
    QTest::addColumn<bool>("located");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("message");
    // A usable displayName becomes the origin. An empty or missing name, or a failed look-up,
    // falls back to a generic origin without a message. With no location facility the origin stays
    // as typed and the snack bar says why.
    QTest::newRow("place name") << true << 200 << QByteArray(R"({"displayName":"Praca da Matriz, Centro"})")
                                << "Praca da Matriz, Centro" << "";
    QTest::newRow("empty name") << true << 200 << QByteArray(R"({"displayName":""})") << "Local atual (GPS)" << "";
    QTest::newRow("no name") << true << 200 << QByteArray(R"({"lat":1})") << "Local atual (GPS)" << "";
    QTest::newRow("look-up fails") << true << 404 << QByteArray(R"({"message":"Nenhum local"})") << "Local atual (GPS)"
                                   << "";
    QTest::newRow("no location facility") << false << 200 << QByteArray("{}") << "Garagem"
                                          << "GPS indisponivel neste dispositivo.";
}

void TestTripsPage::currentLocation()
{
    QFETCH(bool, located);
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, origin);
    QFETCH(QString, message);
    Page page;
    page.fx.answer(u"GET"_s, u"/api/geo/reverse"_s, status, jsonValue(answer));
    page.fx.setLocationAvailable(located);
    page.fillRoute(u"Garagem"_s, u"Escola"_s);
    // An estimate is obtained first, so the test can see whether the location step discards it.
    runTask(page.trip().estimateTask());
    QVERIFY(page.trip().estimate());

    runTask(page.trip().useCurrentLocationTask());
    QCOMPARE(page.trip().originText(), origin);
    QCOMPARE(page.message(), message);
    // Without a location facility no look-up is made, so the typed origin and the old estimate
    // both stay.
    if (!located) {
        QVERIFY(page.trip().estimate()); // nothing changed
        return;
    }
    const RecordedRequest request = page.fx.server().requests("GET", u"/api/geo/reverse"_s).first();
    // The look-up query carries the fixture location's coordinates as lat and lng.
    QCOMPARE(request.query, u"lat=-23.5505&lng=-46.6333"_s);
    // A new origin drops the old estimate and schedules a fresh one.
    QVERIFY(!page.trip().estimate());
    QVERIFY(page.trip().estimatePending()); // the new origin asks for a new estimate
}

void TestTripsPage::mapsLink()
{
    // Inputs are trimmed and percent-encoded as UTF-8. A comma, space, ampersand, slash, question
    // mark or accented letter in a place therefore cannot break the query.
    const QUrl link = NewTripState::mapsLink(u"maps.example.org"_s, u" Rua A, 10 "_s, u"Praça & Cia/Centro?"_s);
    QCOMPARE(link.toEncoded(),
             QByteArray("https://maps.example.org/maps/dir/?api=1&origin=Rua%20A%2C%2010"
                        "&destination=Pra%C3%A7a%20%26%20Cia%2FCentro%3F&travelmode=driving"));
    const QUrlQuery query(link);
    // Decoding the query gives back the destination exactly, so the encoding round-trips.
    QCOMPARE(query.queryItemValue(u"destination"_s, QUrl::FullyDecoded), u"Praça & Cia/Centro?"_s);
}

void TestTripsPage::openRouteInMaps()
{
    Page page;
    // With no route the page only warns, and nothing is opened.
    page.trip().openRouteInMaps();
    QCOMPARE(page.message(), u"Informe saida e destino primeiro."_s);
    QVERIFY(page.fx.urlOpener().opened.isEmpty());

    page.fillRoute(u"Prefeitura"_s, u"Escola"_s);
    // Clearing the spy lets the next check prove that a successful open sends no message.
    page.messages.clear();
    page.trip().openRouteInMaps();
    QCOMPARE(page.fx.urlOpener().opened,
             QList<QUrl>{NewTripState::mapsLink(u"maps.example.org"_s, u"Prefeitura"_s, u"Escola"_s)});
    QVERIFY(page.messages.isEmpty());

    RefusingUrlOpener refusing;
    // Device facilities built over the fixture's location and camera but with the refusing opener,
    // so only the opening step differs.
    DeviceFacilities refusingDevice(&page.fx.location(), &page.fx.imageCapture(), &refusing, u"maps.example.org"_s);
    page.state.setDevice(&refusingDevice);
    page.trip().openRouteInMaps();
    QCOMPARE(page.message(), u"Nao foi possivel abrir o Maps."_s);

    // A null opener gets its own message, distinct from the one for an opener that fails.
    DeviceFacilities noOpener(&page.fx.location(), &page.fx.imageCapture(), nullptr, u"maps.example.org"_s);
    page.state.setDevice(&noOpener);
    page.trip().openRouteInMaps();
    QCOMPARE(page.message(), u"Reinicie o app para ativar a abertura do Maps."_s);
    // Clears the device before these local facilities go out of scope, because they are destroyed
    // before page.
    page.state.setDevice(nullptr);
}

void TestTripsPage::startOnline()
{
    // Replacing the trips list removes the driver's own trip in progress, which would otherwise
    // block the start.
    Page page({{u"GET /api/trips"_s, kTripsWithoutMine}});
    page.fillRoute(u"Prefeitura"_s, u"Escola"_s);
    // Purpose index 1 is "Entrega", as the body check below expects.
    page.trip().setPurposeIndex(1); // Entrega
    runTask(page.trip().estimateTask());
    page.trip().setInspectionConfirmed(true);

    QVERIFY(page.start());
    QCOMPARE(page.sent("POST", u"/api/trips"_s), 1);
    const QVariantMap body = bodyOf(page.fx.server().requests("POST", u"/api/trips"_s).first());
    // vehicleId 1 and startKm 48210 come from the only offered vehicle. startKm is its prefilled
    // registered km because the km text was left unchanged.
    QCOMPARE(body.value(u"vehicleId"_s).toInt(), 1);
    QCOMPARE(body.value(u"driverId"_s).toInt(), 5);
    QCOMPARE(body.value(u"origin"_s).toString(), u"Prefeitura"_s);
    QCOMPARE(body.value(u"destination"_s).toString(), u"Escola"_s);
    QCOMPARE(body.value(u"purpose"_s).toString(), u"Entrega"_s);
    QCOMPARE(body.value(u"startKm"_s).toInt(), 48210);
    // The estimate is sent unrounded, although it is shown as 14.3.
    QCOMPARE(body.value(u"estimatedDistanceKm"_s).toDouble(), 14.26);
    // The photo URL is the one the fixture's upload answer returns, and the start coordinates are
    // the fixture location's.
    QCOMPARE(body.value(u"odometerPhotoUrl"_s).toString(), u"/files/uploads/odometro.jpg"_s);
    QCOMPARE(body.value(u"startLatitude"_s).toDouble(), -23.5505);
    QCOMPARE(body.value(u"startLongitude"_s).toDouble(), -46.6333);
    // The photo is sent under the start time's name.
    const QByteArray upload = page.fx.server().requests("POST", u"/api/upload"_s).first().body;
    // The uploaded file name embeds the clock's epoch milliseconds, as km_ini_<ms>.jpg.
    QVERIFY(upload.contains("km_ini_" + QByteArray::number(page.fx.clock().current.toMSecsSinceEpoch()) + ".jpg"));
    // Tracking begins on the id the server gave the new trip.
    QCOMPARE(page.fx.tracking()->activeTripId(), std::optional<int>(21));

    QCOMPARE(page.message(), u"Viagem iniciada."_s);
    // The form is reset for the next trip, but the km text shows the registered km again rather
    // than being left empty.
    QCOMPARE(page.trip().originText(), QString());
    QCOMPARE(page.trip().destinationText(), QString());
    QCOMPARE(page.trip().vehicles()->kmText(), u"48210"_s);
    QVERIFY(!page.trip().inspectionConfirmed());
    QVERIFY(!page.trip().estimate());
    QVERIFY(!page.trip().starting());
}

void TestTripsPage::startOffline()
{
    Page page({{u"GET /api/trips"_s, kTripsWithoutMine}});
    // Offline, the trip is queued on the device, and neither the photo nor the trip is sent.
    page.fx.setOnline(false);
    page.fillRoute(u"Prefeitura"_s, u"Escola"_s);
    // The typed km, not the registered one, is what gets queued.
    page.trip().vehicles()->setKmText(u"48215"_s);
    page.trip().setInspectionConfirmed(true);

    QVERIFY(page.start());
    QCOMPARE(page.sent("POST", u"/api/trips"_s), 0);
    QCOMPARE(page.sent("POST", u"/api/upload"_s), 0);
    QCOMPARE(page.fx.store()->offlineTrips().size(), 1);
    const OfflineTrip queued = page.fx.store()->offlineTrips().first();
    QCOMPARE(queued.driverName(), kDriverName);
    QCOMPARE(queued.driverId(), 5);
    QCOMPARE(queued.startKm(), 48215);
    QCOMPARE(queued.estimatedKm(), 0.0); // no estimate: 0
    // The odometer photo is kept as a local .jpg file instead of being uploaded.
    QVERIFY(queued.localOdometerPath().has_value());
    QVERIFY(queued.localOdometerPath()->endsWith(u".jpg"_s));
    QCOMPARE(page.message(), u"Viagem salva offline. Sera sincronizada quando reconectar."_s);
    // Tracking does not start for a queued trip.
    QVERIFY(!page.fx.tracking()->activeTripId());
}

void TestTripsPage::startOfflinePhotoNotSaved()
{
    Page page({{u"GET /api/trips"_s, kTripsWithoutMine}});
    page.fx.setOnline(false);
    // The fake file system refuses to make the path, so the photo cannot be saved on the device.
    page.fx.files().failMakePath = true;
    page.fillRoute(u"Prefeitura"_s, u"Escola"_s);
    page.trip().setInspectionConfirmed(true);

    // Without its saved photo the trip is not queued at all, and the whole form is kept for
    // another try.
    QVERIFY(!page.start());
    QVERIFY(page.fx.store()->offlineTrips().isEmpty());
    QCOMPARE(page.message(), u"Nao foi possivel salvar a foto do odometro no aparelho. A viagem nao foi salva."_s);
    QVERIFY(page.trip().inspectionConfirmed()); // the form is kept
    QCOMPARE(page.trip().originText(), u"Prefeitura"_s);
    QVERIFY(!page.trip().starting());
}

void TestTripsPage::startRefused_data()
{
    QTest::addColumn<QString>("kmText");
    QTest::addColumn<QByteArray>("photo"); // empty: the chooser is cancelled
    QTest::addColumn<bool>("ownTripInProgress");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<int>("userDriverId"); // -1: none
    QTest::addColumn<QString>("message");
    const QByteArray jpeg = FixtureStore::sampleJpeg();
    // Each row breaks one precondition while the rest stay valid, so the single message shows
    // which check refused the start.
    QTest::newRow("km empty") << "" << jpeg << false << kDriverName << 5 << "Km invalido";
    // A dot is not accepted in the km text, so "48.210" is not read as a number.
    QTest::newRow("km not a number") << "48.210" << jpeg << false << kDriverName << 5 << "Km invalido";
    QTest::newRow("no photo") << "48210" << QByteArray() << false << kDriverName << 5
                              << "Foto do odometro obrigatoria para iniciar a viagem.";
    QTest::newRow("unreadable photo") << "48210" << QByteArray("not a picture") << false << kDriverName << 5
                                      << "A imagem escolhida nao pode ser lida. Tente outra foto.";
    QTest::newRow("driver not found") << "48210" << jpeg << false << "Fulano de Tal" << -1
                                      << "Motorista nao encontrado.";
    // Without kTripsWithoutMine the fixture keeps trip 11 in progress for this driver, so a second
    // start is refused.
    QTest::newRow("trip already in progress")
        << "48210" << jpeg << true << kDriverName << 5
        << "Voce ja tem uma viagem em andamento. Finalize-a antes de iniciar outra.";
    // The in-progress check also finds the driver's trip when the user is known only by a name
    // that differs in case and blanks.
    QTest::newRow("trip already in progress, user known by name")
        << "48210" << jpeg << true << u" joao carlos souza"_s << -1
        << "Voce ja tem uma viagem em andamento. Finalize-a antes de iniciar outra.";
}

void TestTripsPage::startRefused()
{
    QFETCH(QString, kmText);
    QFETCH(QByteArray, photo);
    QFETCH(bool, ownTripInProgress);
    QFETCH(QString, userName);
    QFETCH(int, userDriverId);
    QFETCH(QString, message);
    QHash<QString, QByteArray> routes;
    if (!ownTripInProgress)
        routes.insert(u"GET /api/trips"_s, kTripsWithoutMine);
    Page page(routes);
    // An empty photo in the row makes the chooser return nothing, as if it were cancelled.
    page.fx.imageCapture().answer = photo.isEmpty() ? std::nullopt : std::optional<QByteArray>(photo);
    page.state.setUserName(userName);
    page.state.setUserDriverId(userDriverId < 0 ? std::nullopt : std::optional<int>(userDriverId));
    page.fillRoute(u"Prefeitura"_s, u"Escola"_s);
    page.trip().vehicles()->setKmText(kmText);
    page.trip().setInspectionConfirmed(true);

    QVERIFY(!page.start());
    QCOMPARE(page.message(), message);
    // Exactly one message, and no upload, trip or queue entry: a refused start leaves nothing
    // behind except the kept form.
    QCOMPARE(page.messages.count(), 1);
    QCOMPARE(page.sent("POST", u"/api/upload"_s), 0);
    QCOMPARE(page.sent("POST", u"/api/trips"_s), 0);
    QVERIFY(page.fx.store()->offlineTrips().isEmpty());
    QVERIFY(!page.trip().starting());
    QCOMPARE(page.trip().originText(), u"Prefeitura"_s);
}

void TestTripsPage::startServerRefusal()
{
    Page page({{u"GET /api/trips"_s, kTripsWithoutMine}});
    // For a 422 with a message, the server's text reaches the snack bar verbatim. The form,
    // including the inspection check, stays filled, and tracking does not start.
    page.fx.answer(u"POST"_s, u"/api/trips"_s, 422, QVariantMap{{u"message"_s, u"Veiculo em uso"_s}});
    page.fillRoute(u"Prefeitura"_s, u"Escola"_s);
    page.trip().setInspectionConfirmed(true);
    QVERIFY(!page.start());
    QCOMPARE(page.message(), u"Veiculo em uso"_s);
    QVERIFY(!page.trip().starting());
    QVERIFY(page.trip().inspectionConfirmed());
    QVERIFY(!page.fx.tracking()->activeTripId());
}

void TestTripsPage::startMatchesDriverByName()
{
    // Without a linked driver record the name finds the driver.
    Page page({{u"GET /api/trips"_s, kTripsWithoutMine}});
    page.state.setUserDriverId(std::nullopt);
    // With no driver id, a name that differs only in case and blanks still resolves to driver 5,
    // which is the id sent.
    page.state.setUserName(u"  JOAO carlos souza "_s);
    page.fillRoute(u"Prefeitura"_s, u"Escola"_s);
    page.trip().setInspectionConfirmed(true);
    QVERIFY(page.start());
    QCOMPARE(bodyOf(page.fx.server().requests("POST", u"/api/trips"_s).first()).value(u"driverId"_s).toInt(), 5);
}

// ---- In progress --------------------------------------------------------------------------------

void TestTripsPage::inProgressLists()
{
    Page page;
    // Four trips are queued: two plain ones for this driver, of which the second is finished
    // below; one under a differently written name; and one for another driver with id 6.
    const QString mine = page.queueOffline(kDriverName, 48000);
    const QString finished = page.queueOffline(kDriverName, 48010);
    // Queued under the driver record's name, which is not the account's: still this driver's.
    const QString recordName = page.queueOffline(u"Joao C. Souza"_s, 48020);
    page.queueOffline(u"Maria Fernanda Alves"_s, 30400, 6);
    OfflineTripFinishInput end;
    end.endKm = 48020;
    OfflineTrip toFinish;
    for (const OfflineTrip& t : page.fx.store()->offlineTrips()) {
        if (t.localId() == finished)
            toFinish = t;
    }
    // Giving a queued trip an end km through the store finishes it, which takes it out of the
    // in-progress cards.
    runTask(page.fx.store()->finishTripOffline(toFinish, end));

    // Only this driver's trips under way: trip 11 (not 12 of another driver, not the finished 13),
    // then this driver's queued trips that have no end km.
    QCOMPARE(page.cardKeys(), QStringList({u"trip:11"_s, u"offline:"_s + mine, u"offline:"_s + recordName}));
    // Card 0 is server trip 11. It shows the route with an arrow, the plate alone as subtitle, the
    // start km, the estimate and the time since 08:15.
    QCOMPARE(page.card(0, "route"), u"Prefeitura → Hospital Municipal"_s);
    QCOMPARE(page.card(0, "subtitle"), u"ABC1D23"_s);
    QCOMPARE(page.card(0, "badge"), u"Em andamento"_s);
    QCOMPARE(page.card(0, "startKmText"), u"48100 km inicial"_s);
    QCOMPARE(page.card(0, "estimateText"), u"12.4 km estimado"_s);
    QCOMPARE(page.card(0, "elapsedText"), u"2h 5min"_s);
    // Queued cards add the driver's name to the plate, show an "Offline" badge, round the 7.25 km
    // estimate to 7.3, and count time from the moment of queuing, 0min here.
    QCOMPARE(page.card(1, "subtitle"), u"ABC1D23 | Joao Carlos Souza"_s);
    QCOMPARE(page.card(1, "badge"), u"Offline"_s);
    QCOMPARE(page.card(1, "estimateText"), u"7.3 km estimado"_s);
    QCOMPARE(page.card(1, "elapsedText"), u"0min"_s);

    // Somebody else, and a user without a name or driver record: nothing.
    page.state.setUserName(u"Outro Motorista"_s);
    page.state.setUserDriverId(77);
    QCOMPARE(page.cards().count(), 0);
    page.state.setUserName(u"  "_s);
    page.state.setUserDriverId(std::nullopt);
    QCOMPARE(page.cards().count(), 0);
}

void TestTripsPage::inProgressFollowsRows()
{
    Page page;
    TripsInProgressModel& cards = page.cards();
    // These spies prove that changes arrive as row inserts, removals and data changes, never as a
    // full reset.
    QSignalSpy resets(&cards, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&cards, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&cards, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&cards, &QAbstractItemModel::dataChanged);

    // A queued trip is one inserted row after the online one.
    const QString localId = page.queueOffline(kDriverName, 48000);
    // The queued trip is inserted at row 1, after trip 11 at row 0.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), 1);

    // The clock refreshes only the time roles, and the texts follow it.
    page.fx.clock().current = page.fx.clock().current.addSecs(60 * 60);
    changed.clear();
    cards.tick();
    QCOMPARE(changed.count(), 1);
    // Argument 2 of dataChanged is the list of changed roles. Only the two time-dependent roles
    // are listed.
    const QList<int> roles = changed.first().at(2).value<QList<int>>();
    QCOMPARE(roles, (QList<int>{TripsInProgressModel::ElapsedTextRole, TripsInProgressModel::HealthDetailRole}));
    QCOMPARE(page.card(0, "elapsedText"), u"3h 5min"_s);

    // Finishing the queued trip removes its row and nothing else.
    OfflineTripFinishInput end;
    end.endKm = 48010;
    runTask(page.fx.store()->finishTripOffline(page.fx.store()->offlineTrips().first(), end));
    QCOMPARE(removed.count(), 1);
    // Only row 1 goes away; trip 11 stays, and no reset is emitted.
    QCOMPARE(removed.first().at(1).toInt(), 1);
    QCOMPARE(page.cardKeys(), QStringList{u"trip:11"_s});
    QCOMPARE(resets.count(), 0);
    // The local id is not needed here, because the store's first queued trip is the one finished.
    Q_UNUSED(localId);
}

void TestTripsPage::formatElapsed_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "0min";
    QTest::newRow("42 min") << 42 << "42min";
    QTest::newRow("59 min") << 59 << "59min";
    // At 60 minutes the text switches to hours. At 1440 it switches to days, and minutes are no
    // longer shown.
    QTest::newRow("exactly 60 min") << 60 << "1h 0min";
    QTest::newRow("2 h 5 min") << 125 << "2h 5min";
    QTest::newRow("23 h 59 min") << 1439 << "23h 59min";
    QTest::newRow("exactly 24 h") << 1440 << "1d 0h";
    QTest::newRow("1 d 3 h") << 1440 + 3 * 60 + 59 << "1d 3h";
    // A clock behind the start clamps to 0min instead of showing a negative time.
    QTest::newRow("clock behind the start") << -5 << "0min";
}

void TestTripsPage::formatElapsed()
{
    QFETCH(int, minutes);
    QFETCH(QString, text);
    QCOMPARE(TripsInProgressModel::formatElapsed(minutes), text);
    const QDateTime start(QDate(2026, 12, 1), QTime(8, 0));
    // The extra 59 seconds must not change the text: the two-time overload counts whole minutes
    // and drops the seconds.
    QCOMPARE(TripsInProgressModel::formatElapsed(start, start.addSecs(qint64(minutes) * 60 + 59)), text);
}

void TestTripsPage::healthTexts_data()
{
    QTest::addColumn<TripTrackingService::Health>("health");
    QTest::addColumn<int>("buffered");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level");
    using H = TripTrackingService::Health;
    // Each health state maps to a text and a badge level. Only Buffering puts the buffered point
    // count into its text.
    QTest::newRow("live") << H::Live << 0 << "GPS ativo — registrando sua rota" << int(BadgeLevel::Ok);
    QTest::newRow("buffering") << H::Buffering << 3
                               << "Sem conexao com o servidor — 3 ponto(s) aguardando envio" << int(BadgeLevel::Warning);
    QTest::newRow("no permission") << H::NoPermission << 0
                                   << "GPS desativado ou sem permissao — a rota nao esta sendo registrada"
                                   << int(BadgeLevel::Danger);
    QTest::newRow("no location facility") << H::NoLocation << 0
                                          << "Aparelho sem GPS — a rota nao esta sendo registrada"
                                          << int(BadgeLevel::Danger);
    QTest::newRow("off") << H::Off << 0 << "Rastreamento desligado" << int(BadgeLevel::Neutral);
}

void TestTripsPage::healthTexts()
{
    QFETCH(TripTrackingService::Health, health);
    QFETCH(int, buffered);
    QFETCH(QString, text);
    QFETCH(int, level);
    QCOMPARE(TripsInProgressModel::healthText(health, buffered), text);
    QCOMPARE(int(TripsInProgressModel::healthLevel(health)), level);

    const QDateTime now(QDate(2026, 12, 15), QTime(10, 0));
    // No point yet has its own text. 20 seconds reads as under a minute, and 7 min 10 s reads as
    // 7min, with the seconds dropped.
    QCOMPARE(TripsInProgressModel::lastPointText(std::nullopt, now), u"Nenhum ponto registrado ainda"_s);
    QCOMPARE(TripsInProgressModel::lastPointText(now.addSecs(-20), now), u"Ultimo ponto ha menos de 1 min"_s);
    QCOMPARE(TripsInProgressModel::lastPointText(now.addSecs(-7 * 60 - 10), now), u"Ultimo ponto ha 7min"_s);
}

void TestTripsPage::trackedCardShowsHealth()
{
    Page page;
    // Before tracking starts, the card shows the untracked text.
    QCOMPARE(page.card(0, "healthText"), TripsInProgressModel::untrackedText());
    runTask(page.fx.tracking()->start(11));
    TripTrackingService* tracking = page.fx.tracking();
    QVERIFY(page.cards().value(0, u"tracked"_s).toBool());
    // Once the trip is tracked, the card's texts are exactly what the static formatters give for
    // the service's current values.
    QCOMPARE(page.card(0, "healthText"), TripsInProgressModel::healthText(tracking->health(), tracking->bufferedCount()));
    QCOMPARE(page.card(0, "healthDetail"),
             TripsInProgressModel::lastPointText(tracking->lastPointAt(), page.fx.clock().current));
    runTask(tracking->stop());
    // Stopping tracking clears the tracked flag on the same card.
    QVERIFY(!page.cards().value(0, u"tracked"_s).toBool());
}

// ---- Finishing ----------------------------------------------------------------------------------

void TestTripsPage::routeLength_data()
{
    QTest::addColumn<QByteArray>("points");
    QTest::addColumn<double>("km"); // < 0: none
    // 0.01 degree of latitude is about 1.113 km on the sphere used.
    QTest::newRow("three points in order")
        << QByteArray(R"([{"latitude":-23.50,"longitude":-46.6},{"latitude":-23.51,"longitude":-46.6},
                         {"latitude":-23.52,"longitude":-46.6}])")
        << 2.0 * LocationService::distanceKm({-23.50, -46.6}, {-23.51, -46.6});
    // The length adds up each consecutive leg, so going out and back counts both legs rather than
    // the zero straight-line distance.
    QTest::newRow("a detour counts") << QByteArray(R"([{"latitude":-23.50,"longitude":-46.6},
        {"latitude":-23.51,"longitude":-46.6},{"latitude":-23.50,"longitude":-46.6}])")
                                     << 2.0 * LocationService::distanceKm({-23.50, -46.6}, {-23.51, -46.6});
    // A single point is a route of length 0. An empty list, a non-list, or points without numeric
    // coordinates give no length at all.
    QTest::newRow("one point") << QByteArray(R"([{"latitude":-23.5,"longitude":-46.6}])") << 0.0;
    QTest::newRow("no points") << QByteArray("[]") << -1.0;
    QTest::newRow("not a list") << QByteArray(R"({"latitude":-23.5})") << -1.0;
    QTest::newRow("points without numbers") << QByteArray(R"([{"latitude":"x"},{"longitude":1}])") << -1.0;
}

void TestTripsPage::routeLength()
{
    QFETCH(QByteArray, points);
    QFETCH(double, km);
    // Json::parse takes a std::string, so the bytes are converted first. The 1e-9 tolerance
    // absorbs floating-point differences in the leg sum.
    const std::optional<double> length = AppStore::routeLengthKm(Json::parse(points.toStdString()));
    QCOMPARE(length.has_value(), km >= 0);
    if (length)
        QVERIFY(qAbs(*length - km) < 1e-9);
}

void TestTripsPage::finishRefusesEndKm_data()
{
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("endKm");
    // Each refusal is tried both for server trip 11 and for a queued trip, and both start at 48100
    // km.
    for (const bool offline : {false, true}) {
        const char* kind = offline ? "offline, " : "online, ";
        QTest::newRow(QByteArray(kind + QByteArray("empty")).constData()) << offline << "";
        QTest::newRow(QByteArray(kind + QByteArray("not a number")).constData()) << offline << "48a";
        // An end km equal to the start is refused: it must be strictly greater.
        QTest::newRow(QByteArray(kind + QByteArray("equal to the start")).constData()) << offline << "48100";
        QTest::newRow(QByteArray(kind + QByteArray("below the start")).constData()) << offline << "48000";
    }
}

void TestTripsPage::finishRefusesEndKm()
{
    QFETCH(bool, offline);
    QFETCH(QString, endKm);
    Page page;
    // openFinish takes a card key. The offline key is built from the local id of a trip queued
    // with a start km of 48100.
    QVERIFY(page.state.openFinish(offline ? u"offline:"_s + page.queueOffline(kDriverName, 48100) : u"trip:11"_s));
    page.form().setEndKmText(endKm);
    page.form().setObservationsText(u"ok"_s);
    QVERIFY(!page.finish());
    // Every invalid end km gets the same text, naming the start km.
    QCOMPARE(page.form().errorText(), u"Informe um km final maior que 48100."_s);
    QVERIFY(page.messages.isEmpty()); // the form says it, not the snack bar
    QVERIFY(page.form().isOpen());
    QVERIFY(!page.form().saving());
    QCOMPARE(page.form().observationsText(), u"ok"_s);
    QCOMPARE(page.sent("POST", u"/api/upload"_s), 0);
    QCOMPARE(page.sent("POST", u"/api/trips/11/finish"_s), 0);
    // A refused finish gives no queued trip an end km.
    for (const OfflineTrip& t : page.fx.store()->offlineTrips())
        QVERIFY(!t.endKm());
}

void TestTripsPage::finishRefusesImplausibleEndKm_data()
{
    QTest::addColumn<bool>("offline");
    QTest::addColumn<int>("minutes"); // on the road before finishing (online: since 08:15)
    QTest::addColumn<QString>("endKm");
    QTest::addColumn<QString>("failure"); // empty: sent
    const QString ok;
    // Trip 11 started at 08:15; the page's clock says 10:20.
    QTest::newRow("online, within 2 h 5 min at 150 km/h") << false << 0 << "48442" << ok;
    QTest::newRow("online, one km beyond") << false << 0 << "48443"
        << "Km final 48.443 nao e plausivel: em 2 h 5 min o veiculo rodaria no maximo 342 km (ate 48.442 km).";
    // A mistyped extra digit is caught by the same bound. The message writes kilometres with dot
    // thousands separators.
    QTest::newRow("online, a digit too many") << false << 0 << "481300"
        << "Km final 481.300 nao e plausivel: em 2 h 5 min o veiculo rodaria no maximo 342 km (ate 48.442 km).";
    QTest::newRow("offline, the allowance at once") << true << 0 << "48130" << ok;
    // With no time on the road only the allowance holds: 48100 + 30 = 48130. After 2 h it is 30 +
    // 300 = 330 km, which allows up to 48430.
    QTest::newRow("offline, beyond it at once") << true << 0 << "48131"
        << "Km final 48.131 nao e plausivel: em 0 min o veiculo rodaria no maximo 30 km (ate 48.130 km).";
    QTest::newRow("offline, within 2 h") << true << 120 << "48430" << ok;
    QTest::newRow("offline, beyond 2 h") << true << 120 << "48431"
        << "Km final 48.431 nao e plausivel: em 2 h o veiculo rodaria no maximo 330 km (ate 48.430 km).";
}

// An end km above what the time on the road allows would raise the vehicle's km for good.
void TestTripsPage::finishRefusesImplausibleEndKm()
{
    QFETCH(bool, offline);
    QFETCH(int, minutes);
    QFETCH(QString, endKm);
    QFETCH(QString, failure);
    Page page;
    // An empty route answer lets an online finish get past the route read.
    page.fx.answer(u"GET"_s, u"/api/trips/11/tracking/points"_s, 200, jsonValue("[]"));
    QVERIFY(page.state.openFinish(offline ? u"offline:"_s + page.queueOffline(kDriverName, 48100) : u"trip:11"_s));
    // Advancing the clock is the queued trip's time on the road, since it was queued at the page's
    // start time. The online trip's 2 h 5 min already lies behind the clock.
    page.fx.clock().current = page.fx.clock().current.addSecs(minutes * 60);
    page.form().setEndKmText(endKm);
    QCOMPARE(page.finish(), failure.isEmpty());
    QCOMPARE(page.form().errorText(), failure);
    // Only a plausible online finish reaches the server; a queued trip never posts a finish.
    QCOMPARE(page.sent("POST", u"/api/trips/11/finish"_s), !offline && failure.isEmpty() ? 1 : 0);
    if (!failure.isEmpty()) {
        QVERIFY(page.form().isOpen());
        QCOMPARE(page.sent("POST", u"/api/upload"_s), 0);
    }
}

void TestTripsPage::finishOnline_data()
{
    QTest::addColumn<int>("pointsStatus");
    QTest::addColumn<QByteArray>("points");
    QTest::addColumn<bool>("located");
    QTest::addColumn<QVariant>("gpsDistanceKm");
    const QByteArray route = R"([{"latitude":-23.50,"longitude":-46.6},{"latitude":-23.51,"longitude":-46.6}])";
    // The recorded route's leg length is sent as gpsDistanceKm. When there are no points or the
    // read fails, null is sent.
    QTest::newRow("recorded route") << 200 << route << true
                                    << QVariant(LocationService::distanceKm({-23.50, -46.6}, {-23.51, -46.6}));
    QTest::newRow("no points") << 200 << QByteArray("[]") << true << QVariant();
    QTest::newRow("points not available") << 500 << QByteArray(R"({"message":"x"})") << true << QVariant();
    // Without a location facility the route length is still sent; only the end coordinates are
    // null.
    QTest::newRow("no location facility") << 200 << route << false
                                          << QVariant(LocationService::distanceKm({-23.50, -46.6}, {-23.51, -46.6}));
}

void TestTripsPage::finishOnline()
{
    QFETCH(int, pointsStatus);
    QFETCH(QByteArray, points);
    QFETCH(bool, located);
    QFETCH(QVariant, gpsDistanceKm);
    Page page;
    page.fx.answer(u"GET"_s, u"/api/trips/11/tracking/points"_s, pointsStatus, jsonValue(points));
    page.fx.setLocationAvailable(located);
    // Tracking runs on trip 11, so a successful finish must stop it.
    runTask(page.fx.tracking()->start(11));

    QVERIFY(page.state.openFinish(u"trip:11"_s));
    QCOMPARE(page.form().title(), u"Finalizar viagem"_s);
    QCOMPARE(page.form().routeText(), u"Prefeitura → Hospital Municipal"_s);
    // The start line shows the trip's start km next to the vehicle's registered km, and the end km
    // text is prefilled with the registered km.
    QCOMPARE(page.form().startKmLine(), u"Km inicial: 48100 | Km atual cadastrado: 48210"_s);
    QCOMPARE(page.form().endKmText(), u"48210"_s);
    page.form().setEndKmText(u"48230"_s);

    QVERIFY(page.finish());
    QCOMPARE(page.sent("POST", u"/api/trips/11/finish"_s), 1);
    const QVariantMap body = bodyOf(page.fx.server().requests("POST", u"/api/trips/11/finish"_s).first());
    QCOMPARE(body.value(u"endKm"_s).toInt(), 48230);
    QCOMPARE(body.value(u"odometerPhotoUrl"_s).toString(), u"/files/uploads/odometro.jpg"_s);
    // Observations left unset are sent as an explicit null key rather than being left out.
    QVERIFY(body.contains(u"observations"_s) && body.value(u"observations"_s).isNull());
    if (gpsDistanceKm.isValid())
        QVERIFY(qAbs(body.value(u"gpsDistanceKm"_s).toDouble() - gpsDistanceKm.toDouble()) < 1e-9);
    else
        QVERIFY(body.value(u"gpsDistanceKm"_s).isNull());
    QCOMPARE(body.value(u"endLatitude"_s).isNull(), !located);
    if (located)
        QCOMPARE(body.value(u"endLatitude"_s).toDouble(), -23.5505);
    const QByteArray upload = page.fx.server().requests("POST", u"/api/upload"_s).first().body;
    // The end photo is named km_fim_ followed by the clock's epoch milliseconds.
    QVERIFY(upload.contains("km_fim_" + QByteArray::number(page.fx.clock().current.toMSecsSinceEpoch()) + ".jpg"));

    // A successful finish stops tracking, closes the form and reports in the snack bar.
    QVERIFY(!page.fx.tracking()->activeTripId());
    QVERIFY(!page.form().isOpen());
    QVERIFY(!page.form().saving());
    QCOMPARE(page.message(), u"Viagem finalizada."_s);
}

void TestTripsPage::finishWithoutFreshFix_data()
{
    QTest::addColumn<int>("pointAgeSeconds");
    QTest::addColumn<int>("pointTrip");
    QTest::addColumn<bool>("expected"); // the last tracked point stands for the end
    QTest::newRow("tracked a minute ago") << 60 << 11 << true;
    // 119 s still counts as recent and 180 s does not; the exact limit lies between these two
    // values.
    QTest::newRow("tracked just within the limit") << 119 << 11 << true;
    QTest::newRow("tracked too long ago") << 180 << 11 << false;
    QTest::newRow("only another trip tracked") << 60 << 40 << false;
}

// The finish finds no fresh fix (a garage): the trip's last tracked point, if recent, is its end.
void TestTripsPage::finishWithoutFreshFix()
{
    QFETCH(int, pointAgeSeconds);
    QFETCH(int, pointTrip);
    QFETCH(bool, expected);
    Page page;
    // The fixture accepts starting tracking for trip 40, which the other-trip row needs.
    page.fx.answer(u"POST"_s, u"/api/trips/40/tracking/start"_s, 204, QVariant());
    TripTrackingService* tracking = page.fx.tracking();
    runTask(tracking->start(pointTrip));
    // Pushes one fix at the current time, which tracking records as the tracked trip's last point.
    QVERIFY(page.fx.locationSource().push(-23.61, -46.71, page.fx.clock().current));
    QVERIFY(tracking->lastPointAt());
    page.fx.clock().current = page.fx.clock().current.addSecs(pointAgeSeconds);
    // When the point belongs to trip 40, tracking moves to trip 11, which has no point of its own.
    if (pointTrip != 11)
        runTask(tracking->start(11));
    // Removing the fix means the finish gets no fresh location and has to fall back on the tracked
    // point.
    page.fx.locationSource().fix.reset();

    QVERIFY(page.state.openFinish(u"trip:11"_s));
    page.form().setEndKmText(u"48230"_s);
    QVERIFY(page.finish());
    const QVariantMap body = bodyOf(page.fx.server().requests("POST", u"/api/trips/11/finish"_s).first());
    QCOMPARE(body.value(u"endLatitude"_s).isNull(), !expected);
    QCOMPARE(body.value(u"endLongitude"_s).isNull(), !expected);
    // When the tracked point is used, the end coordinates are exactly its coordinates.
    if (expected) {
        QCOMPARE(body.value(u"endLatitude"_s).toDouble(), -23.61);
        QCOMPARE(body.value(u"endLongitude"_s).toDouble(), -46.71);
    }
}

void TestTripsPage::finishOnlineFlushesFirst()
{
    Page page;
    TripTrackingService* tracking = page.fx.tracking();
    // Points recorded while the server refuses them wait on the device.
    page.fx.answer(u"POST"_s, u"/api/trips/11/tracking/point"_s, 503, QVariantMap{{u"message"_s, u"x"_s}});
    runTask(tracking->start(11));
    page.fx.locationSource().push(-23.50, -46.60, page.fx.clock().current);
    page.fx.locationSource().push(-23.51, -46.60, page.fx.clock().current.addSecs(30));
    // QTRY_COMPARE waits until both pushes have been refused and buffered.
    QTRY_COMPARE(tracking->bufferedCount(11), 2);
    // From here on the server accepts points, so the finish can flush the buffer.
    page.fx.answer(u"POST"_s, u"/api/trips/11/tracking/point"_s, 204, QVariant());

    QVERIFY(page.state.openFinish(u"trip:11"_s));
    // Opening the form announces how many buffered points will still be sent.
    QCOMPARE(page.form().pendingPointsText(), u"2 pontos da rota ainda serao enviados"_s);
    page.form().setEndKmText(u"48230"_s);
    QVERIFY(page.finish());

    // Every point sent went before the route was read and the trip finished.
    const QList<RecordedRequest>& log = page.fx.server().requests();
    qsizetype lastPoint = -1;
    qsizetype routeRead = -1;
    qsizetype finished = -1;
    // Records the index of the last point post, the first route read and the finish. The checks
    // below prove that the buffer was flushed before the route was measured, so the length
    // includes every buffered point.
    for (qsizetype i = 0; i < log.size(); ++i) {
        if (log.at(i).path == u"/api/trips/11/tracking/point"_s)
            lastPoint = i;
        else if (log.at(i).path == u"/api/trips/11/tracking/points"_s && routeRead < 0)
            routeRead = i;
        else if (log.at(i).path == u"/api/trips/11/finish"_s)
            finished = i;
    }
    QVERIFY(routeRead >= 0 && finished > routeRead);
    QVERIFY(lastPoint >= 0 && lastPoint < routeRead);
    // After the finish the buffer is empty and tracking has stopped.
    QCOMPARE(tracking->bufferedCount(11), 0);
    QVERIFY(!tracking->activeTripId());
}

void TestTripsPage::finishUntrackedTrip()
{
    // Tracking follows another trip (started on this device): finishing trip 11 leaves it running.
    Page page;
    page.fx.answer(u"POST"_s, u"/api/trips/40/tracking/start"_s, 204, QVariant());
    TripTrackingService* tracking = page.fx.tracking();
    runTask(tracking->start(40));
    QVERIFY(page.state.openFinish(u"trip:11"_s));
    page.form().setEndKmText(u"48230"_s);
    QVERIFY(page.finish());
    // Finishing a trip other than the tracked one neither stops tracking nor changes its trip.
    QCOMPARE(tracking->activeTripId(), std::optional<int>(40));
    QCOMPARE(page.sent("POST", u"/api/trips/40/tracking/stop"_s), 0);
}

void TestTripsPage::finishOnlineFailures_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("photo");
    QTest::addColumn<int>("uploadStatus");
    QTest::addColumn<QByteArray>("uploadAnswer");
    QTest::addColumn<int>("finishStatus");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("finishRequests");
    const QByteArray stored = R"({"url":"/files/uploads/odometro.jpg"})";
    // The rows cover: offline, no photo available, an upload answer without a URL, a refused
    // upload, and a refused finish. Only the last row reaches the finish request.
    QTest::newRow("offline") << false << true << 200 << stored << 200
                             << "Sem conexao. Reconecte para finalizar esta viagem." << 0;
    QTest::newRow("no photo") << true << false << 200 << stored << 200
                              << "Foto do odometro obrigatoria para finalizar a viagem." << 0;
    // An empty url counts as a failed upload with its own text.
    QTest::newRow("photo not stored") << true << true << 200 << QByteArray(R"({"url":""})") << 200
                                      << "Erro ao finalizar: Nao foi possivel enviar a foto do odometro." << 0;
    // Server error texts follow the "Erro ao finalizar: " prefix.
    QTest::newRow("upload refused") << true << true << 413 << QByteArray(R"({"message":"Arquivo grande demais"})")
                                    << 200 << "Erro ao finalizar: Arquivo grande demais" << 0;
    QTest::newRow("finish refused") << true << true << 200 << stored << 409
                                    << "Erro ao finalizar: Viagem ja finalizada" << 1;
}

void TestTripsPage::finishOnlineFailures()
{
    QFETCH(bool, online);
    QFETCH(bool, photo);
    QFETCH(int, uploadStatus);
    QFETCH(QByteArray, uploadAnswer);
    QFETCH(int, finishStatus);
    QFETCH(QString, message);
    QFETCH(int, finishRequests);
    Page page;
    page.fx.answer(u"POST"_s, u"/api/upload"_s, uploadStatus, jsonValue(uploadAnswer));
    // The finish answer's message shows up only in the row whose status is 409.
    page.fx.answer(u"POST"_s, u"/api/trips/11/finish"_s, finishStatus,
                   QVariantMap{{u"message"_s, u"Viagem ja finalizada"_s}});
    page.fx.setOnline(online);
    page.fx.setPhotoAvailable(photo);
    runTask(page.fx.tracking()->start(11));

    QVERIFY(page.state.openFinish(u"trip:11"_s));
    page.form().setEndKmText(u"48230"_s);
    page.form().setObservationsText(u"Pneu furado"_s);
    // Every failure shows in the form rather than the snack bar. The inputs and tracking on trip
    // 11 are kept, so the driver can retry.
    QVERIFY(!page.finish());
    QVERIFY(page.messages.isEmpty());
    QCOMPARE(page.form().errorText(), message);
    QCOMPARE(page.sent("POST", u"/api/trips/11/finish"_s), finishRequests);
    QVERIFY(page.form().isOpen());
    QVERIFY(!page.form().saving());
    QCOMPARE(page.form().endKmText(), u"48230"_s);
    QCOMPARE(page.form().observationsText(), u"Pneu furado"_s);
    QCOMPARE(page.fx.tracking()->activeTripId(), std::optional<int>(11));
}

void TestTripsPage::finishOffline()
{
    Page page;
    const QString localId = page.queueOffline(kDriverName, 48100);
    // A queued trip opens the offline variant of the form, with its own title and an empty end km
    // instead of a registered one.
    QVERIFY(page.state.openFinish(u"offline:"_s + localId));
    QVERIFY(page.form().offline());
    QCOMPARE(page.form().title(), u"Finalizar viagem (offline)"_s);
    QCOMPARE(page.form().routeText(), u"Garagem → Posto de Saude"_s);
    QCOMPARE(page.form().endKmText(), QString());
    page.form().setEndKmText(u"48140"_s);
    page.form().setObservationsText(u"Sem sinal na estrada"_s);
    // Half an hour on the road: 40 km are plausible.
    page.fx.clock().current = page.fx.clock().current.addSecs(1800);

    QVERIFY(page.finish());
    QCOMPARE(page.sent("POST", u"/api/upload"_s), 0); // no photo is asked for
    const OfflineTrip stored = page.fx.store()->offlineTrips().first();
    QCOMPARE(stored.endKm(), std::optional<int>(48140));
    QCOMPARE(stored.observations(), std::optional<QString>(u"Sem sinal na estrada"_s));
    // The end latitude comes from the fixture's location and is stored with the queued trip.
    QCOMPARE(stored.endLatitude(), std::optional<double>(-23.5505));
    QVERIFY(!page.form().isOpen());
    QCOMPARE(page.message(), u"Viagem finalizada offline. Sera sincronizada quando reconectar."_s);
    // The finished queued trip no longer appears among the in-progress cards.
    QVERIFY(!page.cardKeys().contains(u"offline:"_s + localId));
}

void TestTripsPage::pendingPointsText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << "";
    // The text uses the plural even for one point. Zero gives an empty text, so nothing is shown.
    QTest::newRow("one") << 1 << "1 pontos da rota ainda serao enviados";
    QTest::newRow("many") << 120 << "120 pontos da rota ainda serao enviados";
}

void TestTripsPage::pendingPointsText()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(TripFinishForm::pendingPointsTextOf(count), text);
}

// QTEST_MAIN creates the application object and runs every slot. The .moc include supplies the
// meta-object code for this file's test class.
QTEST_MAIN(TestTripsPage)
#include "tst_trips_page.moc"
