#include "features/trips/trip_finish_form.h"
#include "features/trips/trips_page_state.h"
#include "fixture_store.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

const QString kDriverName = QStringLiteral("Joao Carlos Souza");
// The trips of the fixture without the driver's trip in progress (so that a start is allowed).
const char* kTripsWithoutMine = R"([
  { "id": 12, "driver": { "id": 6, "name": "Maria Fernanda Alves" }, "vehicle": { "plate": "DEF4G56" },
    "origin": "Garagem", "destination": "Escola Estadual", "status": "IN_PROGRESS", "startKm": 30400 }])";

QVariant jsonValue(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).toVariant();
}

QVariantMap bodyOf(const RecordedRequest& request)
{
    return QJsonDocument::fromJson(request.body).toVariant().toMap();
}

// A link opener that reports that nothing opened.
class RefusingUrlOpener : public UrlOpener
{
public:
    bool open(const QUrl&) override { return false; }
};

// The page state of the signed-in driver over a real store answering from tests/fixtures/trips.json.
struct Page
{
    FixtureStore fx{QStringLiteral("trips.json")};
    TripsPageState state;

    // Routes to answer before the store loads ("GET /api/trips": json text).
    explicit Page(const QHash<QString, QByteArray>& routes = {})
    {
        for (auto it = routes.cbegin(); it != routes.cend(); ++it) {
            const qsizetype space = it.key().indexOf(QLatin1Char(' '));
            fx.answer(it.key().left(space), it.key().mid(space + 1), 200, jsonValue(it.value()));
        }
        fx.clock().current = QDateTime::fromString(QStringLiteral("2026-12-15T10:20:00-03:00"), Qt::ISODate);
        fx.start(UserRole::driver);
        state.setClock(&fx.clock());
        state.setEstimateDelay(1);
        state.setStore(fx.store());
        state.setDevice(fx.device());
        state.setUserName(kDriverName);
        state.setUserDriverId(5);
    }

    bool start() { return runTask(state.startTask()); }
    bool finish() { return runTask(state.finishTask()); }
    TripFinishForm& form() { return *state.finishForm(); }
    int sent(const char* method, const QString& path) { return fx.server().count(method, path); }
    void fillRoute(const QString& origin, const QString& destination)
    {
        state.setOriginText(origin);
        state.setDestinationText(destination);
    }
    QString queueOffline(const QString& driverName, int startKm)
    {
        OfflineTripStartInput input;
        input.plate = QStringLiteral("ABC1D23");
        input.driverId = 5;
        input.driverName = driverName;
        input.origin = QStringLiteral("Garagem");
        input.destination = QStringLiteral("Posto de Saude");
        input.purpose = QStringLiteral("Entrega");
        input.startKm = startKm;
        input.estimatedKm = 7.25;
        return runTask(fx.store()->startTripOffline(input));
    }
    QStringList cardKeys() const
    {
        QStringList keys;
        for (const QVariant& card : state.inProgress())
            keys << card.toMap().value(QStringLiteral("key")).toString();
        return keys;
    }
};

} // namespace

class TestTripsPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void activeVehicles_data();
    void activeVehicles();
    void vehicleSelection();
    void selectedVehicleLeaves();
    void parseKm_data();
    void parseKm();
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
    void formatElapsed_data();
    void formatElapsed();
    void healthTexts_data();
    void healthTexts();
    void trackedCardShowsHealth();
    void routeLength_data();
    void routeLength();
    void finishRefusesEndKm_data();
    void finishRefusesEndKm();
    void finishOnline_data();
    void finishOnline();
    void finishOnlineFlushesFirst();
    void finishUntrackedTrip();
    void finishOnlineFailures_data();
    void finishOnlineFailures();
    void finishOffline();
    void syncBanner();
};

// ---- New trip -----------------------------------------------------------------------------------

void TestTripsPage::activeVehicles_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("offered");
    QTest::newRow("active") << "Ativo" << true;
    QTest::newRow("under maintenance") << "Revisao" << true;
    QTest::newRow("inactive") << "Inativo" << false;
}

void TestTripsPage::activeVehicles()
{
    QFETCH(QString, status);
    QFETCH(bool, offered);
    Vehicle::Data d;
    d.plate = QStringLiteral("AAA0A00");
    d.status = status;
    const QList<Vehicle> active = TripsPageState::activeVehicles({Vehicle(d)});
    QCOMPARE(active.size(), offered ? 1 : 0);
}

void TestTripsPage::vehicleSelection()
{
    Page page;
    // The inactive vehicle is not offered; the one in maintenance is, in store order.
    QVariantList expected{
        QVariantMap{{u"value"_s, u"ABC1D23"_s}, {u"text"_s, u"ABC1D23 - Fiat Strada"_s}},
        QVariantMap{{u"value"_s, u"DEF4G56"_s}, {u"text"_s, u"DEF4G56 - Volkswagen Gol"_s}},
    };
    QCOMPARE(page.state.vehicleOptions(), expected);
    QCOMPARE(page.state.selectedPlate(), u"ABC1D23"_s);
    QCOMPARE(page.state.kmText(), u"48210"_s);
    QCOMPARE(page.state.kmHint(), u"Km cadastrado do veiculo: 48210. Confirme o km real na foto abaixo."_s);

    page.state.selectVehicle(u"DEF4G56"_s);
    QCOMPARE(page.state.kmText(), u"30500"_s);
    QCOMPARE(page.state.selectedVehicleIndex(), 1);
    page.state.selectVehicle(u"ZZZ9Z99"_s);
    QCOMPARE(page.state.kmText(), QString());
    QCOMPARE(page.state.kmHint(), u"Confirme o km na foto abaixo."_s);
}

void TestTripsPage::selectedVehicleLeaves()
{
    Page page;
    page.state.selectVehicle(u"DEF4G56"_s);
    page.state.setKmText(u"30555"_s);

    // The chosen vehicle becomes inactive: the first active one is chosen, with its km.
    QSignalSpy vehicles(page.fx.store(), &AppStore::vehiclesChanged);
    page.fx.answer(u"GET"_s, u"/api/vehicles"_s, 200, jsonValue(R"([
        { "id": 1, "plate": "ABC1D23", "brand": "Fiat", "model": "Strada", "currentKm": 48300, "status": "ACTIVE" },
        { "id": 3, "plate": "DEF4G56", "brand": "Volkswagen", "model": "Gol", "currentKm": 30500, "status": "INACTIVE" }])"));
    page.fx.refresh();
    QTRY_VERIFY(vehicles.count() > 0);
    QCOMPARE(page.state.selectedPlate(), u"ABC1D23"_s);
    QCOMPARE(page.state.kmText(), u"48300"_s);

    // No active vehicle left: nothing chosen, no km.
    page.fx.answer(u"GET"_s, u"/api/vehicles"_s, 200, jsonValue(R"([
        { "id": 1, "plate": "ABC1D23", "currentKm": 48300, "status": "INACTIVE" }])"));
    vehicles.clear();
    page.fx.refresh();
    QTRY_VERIFY(vehicles.count() > 0);
    QVERIFY(!page.state.hasActiveVehicles());
    QCOMPARE(page.state.selectedPlate(), QString());
    QCOMPARE(page.state.kmText(), QString());
}

void TestTripsPage::parseKm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("km"); // -1: refused
    QTest::newRow("whole number") << "48210" << 48210;
    QTest::newRow("blanks around") << " 48210 " << 48210;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("blank") << "   " << -1;
    QTest::newRow("letters") << "12a" << -1;
    QTest::newRow("decimal") << "12.5" << -1;
    QTest::newRow("thousands separator") << "48.210" << -1;
    QTest::newRow("negative") << "-3" << -1;
    QTest::newRow("too large") << "99999999999" << -1;
}

void TestTripsPage::parseKm()
{
    QFETCH(QString, text);
    QFETCH(int, km);
    QCOMPARE(TripsPageState::parseKm(text), km < 0 ? std::nullopt : std::optional<int>(km));
}

void TestTripsPage::resolveDriver_data()
{
    QTest::addColumn<QVariant>("userDriverId");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<int>("driver"); // -1: none
    QTest::newRow("by id") << QVariant(6) << "Joao Carlos Souza" << 6;
    QTest::newRow("unknown id, by name") << QVariant(99) << "Maria Fernanda Alves" << 6;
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
    const std::optional<Driver> found = TripsPageState::resolveDriver(
        {Driver(joao), Driver(maria)}, userDriverId.isValid() ? std::optional<int>(userDriverId.toInt()) : std::nullopt,
        userName);
    QCOMPARE(found ? found->id().value_or(0) : -1, driver);
}

void TestTripsPage::estimateDebounce()
{
    Page page;
    page.state.setEstimateDelay(30);
    // One field alone never asks.
    page.state.setOriginText(u"Prefeitura"_s);
    QVERIFY(!page.state.estimatePending());
    page.state.setDestinationText(u"  "_s);
    QVERIFY(!page.state.estimatePending());
    // Both filled: one request, after the last change, with the trimmed texts.
    page.state.setDestinationText(u" Escola"_s);
    QVERIFY(page.state.estimatePending());
    page.state.setDestinationText(u" Escola Municipal "_s);
    QTRY_VERIFY(page.state.estimate().has_value());
    QCOMPARE(page.sent("POST", u"/api/routes/estimate"_s), 1);
    const QVariantMap body = bodyOf(page.fx.server().requests("POST", u"/api/routes/estimate"_s).first());
    QCOMPARE(body.value(u"origin"_s).toString(), u"Prefeitura"_s);
    QCOMPARE(body.value(u"destination"_s).toString(), u"Escola Municipal"_s);
    QCOMPARE(page.state.estimateText(), u"Distancia estimada: 14.3 km"_s);

    // Emptying a field keeps the estimate and asks nothing.
    page.state.setOriginText(QString());
    QVERIFY(!page.state.estimatePending());
    QCOMPARE(page.state.estimate(), std::optional<double>(14.26));
}

void TestTripsPage::estimateWithoutAnswer()
{
    Page page;
    page.fx.answer(u"POST"_s, u"/api/routes/estimate"_s, 503, QVariantMap{{u"message"_s, u"Indisponivel"_s}});
    page.fillRoute(u"Prefeitura"_s, u"Escola"_s);
    page.state.setInspectionConfirmed(true);
    runTask(page.state.estimateTask());
    QVERIFY(!page.state.estimate());
    QCOMPARE(page.state.estimateText(), QString());
    QVERIFY(!page.state.estimating());
}

void TestTripsPage::currentLocation_data()
{
    QTest::addColumn<bool>("located");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("message");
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
    runTask(page.state.estimateTask());
    QVERIFY(page.state.estimate());

    runTask(page.state.useCurrentLocationTask());
    QCOMPARE(page.state.originText(), origin);
    QCOMPARE(page.state.message(), message);
    if (!located) {
        QCOMPARE(page.state.messageDuration(), 5000);
        QVERIFY(page.state.estimate()); // nothing changed
        return;
    }
    const RecordedRequest request = page.fx.server().requests("GET", u"/api/geo/reverse"_s).first();
    QCOMPARE(request.query, u"lat=-23.5505&lng=-46.6333"_s);
    QVERIFY(!page.state.estimate());
    QVERIFY(page.state.estimatePending()); // the new origin asks for a new estimate
}

void TestTripsPage::mapsLink()
{
    const QUrl link = TripsPageState::mapsLink(u"maps.example.org"_s, u" Rua A, 10 "_s, u"Praça & Cia/Centro?"_s);
    QCOMPARE(link.toEncoded(),
             QByteArray("https://maps.example.org/maps/dir/?api=1&origin=Rua%20A%2C%2010"
                        "&destination=Pra%C3%A7a%20%26%20Cia%2FCentro%3F&travelmode=driving"));
    const QUrlQuery query(link);
    QCOMPARE(query.queryItemValue(u"destination"_s, QUrl::FullyDecoded), u"Praça & Cia/Centro?"_s);
}

void TestTripsPage::openRouteInMaps()
{
    Page page;
    page.state.openRouteInMaps();
    QCOMPARE(page.state.message(), u"Informe saida e destino primeiro."_s);
    QVERIFY(page.fx.urlOpener().opened.isEmpty());

    page.fillRoute(u"Prefeitura"_s, u"Escola"_s);
    page.state.dismissMessage();
    page.state.openRouteInMaps();
    QCOMPARE(page.fx.urlOpener().opened,
             QList<QUrl>{TripsPageState::mapsLink(u"maps.example.org"_s, u"Prefeitura"_s, u"Escola"_s)});
    QCOMPARE(page.state.message(), QString());

    RefusingUrlOpener refusing;
    DeviceFacilities refusingDevice(&page.fx.location(), &page.fx.imageCapture(), &refusing, u"maps.example.org"_s);
    page.state.setDevice(&refusingDevice);
    page.state.openRouteInMaps();
    QCOMPARE(page.state.message(), u"Nao foi possivel abrir o Maps."_s);

    DeviceFacilities noOpener(&page.fx.location(), &page.fx.imageCapture(), nullptr, u"maps.example.org"_s);
    page.state.setDevice(&noOpener);
    page.state.openRouteInMaps();
    QCOMPARE(page.state.message(), u"Reinicie o app para ativar a abertura do Maps."_s);
    page.state.setDevice(nullptr);
}

void TestTripsPage::startOnline()
{
    Page page({{u"GET /api/trips"_s, kTripsWithoutMine}});
    page.fillRoute(u"Prefeitura"_s, u"Escola"_s);
    page.state.setPurpose(u"Entrega"_s);
    runTask(page.state.estimateTask());
    page.state.setInspectionConfirmed(true);

    QVERIFY(page.start());
    QCOMPARE(page.sent("POST", u"/api/trips"_s), 1);
    const QVariantMap body = bodyOf(page.fx.server().requests("POST", u"/api/trips"_s).first());
    QCOMPARE(body.value(u"vehicleId"_s).toInt(), 1);
    QCOMPARE(body.value(u"driverId"_s).toInt(), 5);
    QCOMPARE(body.value(u"origin"_s).toString(), u"Prefeitura"_s);
    QCOMPARE(body.value(u"destination"_s).toString(), u"Escola"_s);
    QCOMPARE(body.value(u"purpose"_s).toString(), u"Entrega"_s);
    QCOMPARE(body.value(u"startKm"_s).toInt(), 48210);
    QCOMPARE(body.value(u"estimatedDistanceKm"_s).toDouble(), 14.26);
    QCOMPARE(body.value(u"odometerPhotoUrl"_s).toString(), u"/files/uploads/odometro.jpg"_s);
    QCOMPARE(body.value(u"startLatitude"_s).toDouble(), -23.5505);
    QCOMPARE(body.value(u"startLongitude"_s).toDouble(), -46.6333);
    // The photo is sent under the start time's name.
    const QByteArray upload = page.fx.server().requests("POST", u"/api/upload"_s).first().body;
    QVERIFY(upload.contains("km_ini_" + QByteArray::number(page.fx.clock().current.toMSecsSinceEpoch()) + ".jpg"));
    QCOMPARE(page.fx.store()->tracking()->activeTripId(), std::optional<int>(21));

    QCOMPARE(page.state.message(), u"Viagem iniciada."_s);
    QCOMPARE(page.state.originText(), QString());
    QCOMPARE(page.state.destinationText(), QString());
    QCOMPARE(page.state.kmText(), u"48210"_s);
    QVERIFY(!page.state.inspectionConfirmed());
    QVERIFY(!page.state.estimate());
    QVERIFY(!page.state.starting());
}

void TestTripsPage::startOffline()
{
    Page page({{u"GET /api/trips"_s, kTripsWithoutMine}});
    page.fx.setOnline(false);
    page.fillRoute(u"Prefeitura"_s, u"Escola"_s);
    page.state.setKmText(u"48215"_s);
    page.state.setInspectionConfirmed(true);

    QVERIFY(page.start());
    QCOMPARE(page.sent("POST", u"/api/trips"_s), 0);
    QCOMPARE(page.sent("POST", u"/api/upload"_s), 0);
    QCOMPARE(page.fx.store()->offlineTrips().size(), 1);
    const OfflineTrip queued = page.fx.store()->offlineTrips().first();
    QCOMPARE(queued.driverName(), kDriverName);
    QCOMPARE(queued.driverId(), 5);
    QCOMPARE(queued.startKm(), 48215);
    QCOMPARE(queued.estimatedKm(), 0.0); // no estimate: 0
    QVERIFY(queued.localOdometerPath().has_value());
    QVERIFY(queued.localOdometerPath()->endsWith(u".jpg"_s));
    QCOMPARE(page.state.message(), u"Viagem salva offline. Sera sincronizada quando reconectar."_s);
    QVERIFY(!page.fx.store()->tracking()->activeTripId());
}

void TestTripsPage::startOfflinePhotoNotSaved()
{
    Page page({{u"GET /api/trips"_s, kTripsWithoutMine}});
    page.fx.setOnline(false);
    page.fx.files().failMakePath = true;
    page.fillRoute(u"Prefeitura"_s, u"Escola"_s);
    page.state.setInspectionConfirmed(true);

    QVERIFY(!page.start());
    QVERIFY(page.fx.store()->offlineTrips().isEmpty());
    QCOMPARE(page.state.message(), u"Nao foi possivel salvar a foto do odometro no aparelho. A viagem nao foi salva."_s);
    QVERIFY(page.state.inspectionConfirmed()); // the form is kept
    QCOMPARE(page.state.originText(), u"Prefeitura"_s);
    QVERIFY(!page.state.starting());
}

void TestTripsPage::startRefused_data()
{
    QTest::addColumn<QString>("kmText");
    QTest::addColumn<bool>("photo");
    QTest::addColumn<bool>("ownTripInProgress");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<int>("userDriverId"); // -1: none
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("duration");
    QTest::newRow("km empty") << "" << true << false << kDriverName << 5 << "Km invalido" << 4000;
    QTest::newRow("km not a number") << "48.210" << true << false << kDriverName << 5 << "Km invalido" << 4000;
    QTest::newRow("no photo") << "48210" << false << false << kDriverName << 5
                              << "Foto do odometro obrigatoria para iniciar a viagem." << 4000;
    QTest::newRow("driver not found") << "48210" << true << false << "Fulano de Tal" << -1
                                      << "Motorista nao encontrado." << 4000;
    QTest::newRow("trip already in progress")
        << "48210" << true << true << kDriverName << 5
        << "Voce ja tem uma viagem em andamento. Finalize-a antes de iniciar outra." << 5000;
}

void TestTripsPage::startRefused()
{
    QFETCH(QString, kmText);
    QFETCH(bool, photo);
    QFETCH(bool, ownTripInProgress);
    QFETCH(QString, userName);
    QFETCH(int, userDriverId);
    QFETCH(QString, message);
    QFETCH(int, duration);
    QHash<QString, QByteArray> routes;
    if (!ownTripInProgress)
        routes.insert(u"GET /api/trips"_s, kTripsWithoutMine);
    Page page(routes);
    page.fx.setPhotoAvailable(photo);
    page.state.setUserName(userName);
    page.state.setUserDriverId(userDriverId < 0 ? std::nullopt : std::optional<int>(userDriverId));
    page.fillRoute(u"Prefeitura"_s, u"Escola"_s);
    page.state.setKmText(kmText);
    page.state.setInspectionConfirmed(true);

    QVERIFY(!page.start());
    QCOMPARE(page.state.message(), message);
    QCOMPARE(page.state.messageDuration(), duration);
    QCOMPARE(page.sent("POST", u"/api/upload"_s), 0);
    QCOMPARE(page.sent("POST", u"/api/trips"_s), 0);
    QVERIFY(page.fx.store()->offlineTrips().isEmpty());
    QVERIFY(!page.state.starting());
    QCOMPARE(page.state.originText(), u"Prefeitura"_s);
}

void TestTripsPage::startServerRefusal()
{
    Page page({{u"GET /api/trips"_s, kTripsWithoutMine}});
    page.fx.answer(u"POST"_s, u"/api/trips"_s, 422, QVariantMap{{u"message"_s, u"Veiculo em uso"_s}});
    page.fillRoute(u"Prefeitura"_s, u"Escola"_s);
    page.state.setInspectionConfirmed(true);
    QVERIFY(!page.start());
    QCOMPARE(page.state.message(), u"Veiculo em uso"_s);
    QVERIFY(!page.state.starting());
    QVERIFY(page.state.inspectionConfirmed());
    QVERIFY(!page.fx.store()->tracking()->activeTripId());
}

void TestTripsPage::startMatchesDriverByName()
{
    // Without a linked driver record the name finds the driver and the active-trip check is skipped.
    Page page;
    page.state.setUserDriverId(std::nullopt);
    page.state.setUserName(u"  JOAO carlos souza "_s);
    page.fillRoute(u"Prefeitura"_s, u"Escola"_s);
    page.state.setInspectionConfirmed(true);
    QVERIFY(page.start());
    QCOMPARE(bodyOf(page.fx.server().requests("POST", u"/api/trips"_s).first()).value(u"driverId"_s).toInt(), 5);
}

// ---- In progress --------------------------------------------------------------------------------

void TestTripsPage::inProgressLists()
{
    Page page;
    const QString mine = page.queueOffline(kDriverName, 48000);
    const QString finished = page.queueOffline(kDriverName, 48010);
    page.queueOffline(u"Maria Fernanda Alves"_s, 30400);
    OfflineTripFinishInput end;
    end.endKm = 48020;
    OfflineTrip toFinish;
    for (const OfflineTrip& t : page.fx.store()->offlineTrips()) {
        if (t.localId() == finished)
            toFinish = t;
    }
    runTask(page.fx.store()->finishTripOffline(toFinish, end));

    // Only this driver's trips under way: trip 11 (not 12 of another driver, not the finished 13),
    // then the one queued trip of this driver that has no end km.
    QCOMPARE(page.cardKeys(), QStringList({u"trip:11"_s, u"offline:"_s + mine}));
    const QVariantMap online = page.state.inProgress().at(0).toMap();
    QCOMPARE(online.value(u"route"_s).toString(), u"Prefeitura → Hospital Municipal"_s);
    QCOMPARE(online.value(u"subtitle"_s).toString(), u"ABC1D23"_s);
    QCOMPARE(online.value(u"badge"_s).toString(), u"Em andamento"_s);
    QCOMPARE(online.value(u"startKmText"_s).toString(), u"48100 km inicial"_s);
    QCOMPARE(online.value(u"estimateText"_s).toString(), u"12.4 km estimado"_s);
    QCOMPARE(online.value(u"elapsedText"_s).toString(), u"2h 5min"_s);
    const QVariantMap offline = page.state.inProgress().at(1).toMap();
    QCOMPARE(offline.value(u"subtitle"_s).toString(), u"ABC1D23 | Joao Carlos Souza"_s);
    QCOMPARE(offline.value(u"badge"_s).toString(), u"Offline"_s);
    QCOMPARE(offline.value(u"estimateText"_s).toString(), u"7.3 km estimado"_s);
    QCOMPARE(offline.value(u"elapsedText"_s).toString(), u"0min"_s);

    // The empty tab.
    page.state.setUserName(u"Outro Motorista"_s);
    page.state.setUserDriverId(77);
    QVERIFY(page.state.inProgress().isEmpty());
}

void TestTripsPage::formatElapsed_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "0min";
    QTest::newRow("42 min") << 42 << "42min";
    QTest::newRow("59 min") << 59 << "59min";
    QTest::newRow("exactly 60 min") << 60 << "1h 0min";
    QTest::newRow("2 h 5 min") << 125 << "2h 5min";
    QTest::newRow("23 h 59 min") << 1439 << "23h 59min";
    QTest::newRow("exactly 24 h") << 1440 << "1d 0h";
    QTest::newRow("1 d 3 h") << 1440 + 3 * 60 + 59 << "1d 3h";
    QTest::newRow("clock behind the start") << -5 << "0min";
}

void TestTripsPage::formatElapsed()
{
    QFETCH(int, minutes);
    QFETCH(QString, text);
    QCOMPARE(TripsPageState::formatElapsed(minutes), text);
    const QDateTime start(QDate(2026, 12, 1), QTime(8, 0));
    QCOMPARE(TripsPageState::formatElapsed(start, start.addSecs(qint64(minutes) * 60 + 59)), text);
}

void TestTripsPage::healthTexts_data()
{
    QTest::addColumn<TripTrackingService::Health>("health");
    QTest::addColumn<int>("buffered");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level");
    using H = TripTrackingService::Health;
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
    QCOMPARE(TripsPageState::healthText(health, buffered), text);
    QCOMPARE(int(TripsPageState::healthLevel(health)), level);

    const QDateTime now(QDate(2026, 12, 15), QTime(10, 0));
    QCOMPARE(TripsPageState::lastPointText(std::nullopt, now), u"Nenhum ponto registrado ainda"_s);
    QCOMPARE(TripsPageState::lastPointText(now.addSecs(-20), now), u"Ultimo ponto ha menos de 1 min"_s);
    QCOMPARE(TripsPageState::lastPointText(now.addSecs(-7 * 60 - 10), now), u"Ultimo ponto ha 7min"_s);
}

void TestTripsPage::trackedCardShowsHealth()
{
    Page page;
    QCOMPARE(page.state.inProgress().at(0).toMap().value(u"healthText"_s).toString(), TripsPageState::untrackedText());
    runTask(page.fx.store()->tracking()->start(11));
    TripTrackingService* tracking = page.fx.store()->tracking();
    const QVariantMap card = page.state.inProgress().at(0).toMap();
    QVERIFY(card.value(u"tracked"_s).toBool());
    QCOMPARE(card.value(u"healthText"_s).toString(),
             TripsPageState::healthText(tracking->health(), tracking->bufferedCount()));
    QCOMPARE(card.value(u"healthDetail"_s).toString(),
             TripsPageState::lastPointText(tracking->lastPointAt(), page.fx.clock().current));
    runTask(tracking->stop());
    QVERIFY(!page.state.inProgress().at(0).toMap().value(u"tracked"_s).toBool());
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
    QTest::newRow("a detour counts") << QByteArray(R"([{"latitude":-23.50,"longitude":-46.6},
        {"latitude":-23.51,"longitude":-46.6},{"latitude":-23.50,"longitude":-46.6}])")
                                     << 2.0 * LocationService::distanceKm({-23.50, -46.6}, {-23.51, -46.6});
    QTest::newRow("one point") << QByteArray(R"([{"latitude":-23.5,"longitude":-46.6}])") << 0.0;
    QTest::newRow("no points") << QByteArray("[]") << -1.0;
    QTest::newRow("not a list") << QByteArray(R"({"latitude":-23.5})") << -1.0;
    QTest::newRow("points without numbers") << QByteArray(R"([{"latitude":"x"},{"longitude":1}])") << -1.0;
}

void TestTripsPage::routeLength()
{
    QFETCH(QByteArray, points);
    QFETCH(double, km);
    const std::optional<double> length = TripsPageState::routeLengthKm(Json::parse(points.toStdString()));
    QCOMPARE(length.has_value(), km >= 0);
    if (length)
        QVERIFY(qAbs(*length - km) < 1e-9);
}

void TestTripsPage::finishRefusesEndKm_data()
{
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("endKm");
    for (const bool offline : {false, true}) {
        const char* kind = offline ? "offline, " : "online, ";
        QTest::newRow(QByteArray(kind + QByteArray("empty")).constData()) << offline << "";
        QTest::newRow(QByteArray(kind + QByteArray("not a number")).constData()) << offline << "48a";
        QTest::newRow(QByteArray(kind + QByteArray("equal to the start")).constData()) << offline << "48100";
        QTest::newRow(QByteArray(kind + QByteArray("below the start")).constData()) << offline << "48000";
    }
}

void TestTripsPage::finishRefusesEndKm()
{
    QFETCH(bool, offline);
    QFETCH(QString, endKm);
    Page page;
    QVERIFY(page.state.openFinish(offline ? u"offline:"_s + page.queueOffline(kDriverName, 48100) : u"trip:11"_s));
    page.form().setEndKmText(endKm);
    page.form().setObservationsText(u"ok"_s);
    QVERIFY(!page.finish());
    QCOMPARE(page.form().errorText(), u"Informe um km final maior que 48100."_s);
    QCOMPARE(page.state.message(), u"Informe um km final maior que 48100."_s);
    QVERIFY(page.form().isOpen());
    QVERIFY(!page.form().busy());
    QCOMPARE(page.form().observationsText(), u"ok"_s);
    QCOMPARE(page.sent("POST", u"/api/upload"_s), 0);
    QCOMPARE(page.sent("POST", u"/api/trips/11/finish"_s), 0);
    for (const OfflineTrip& t : page.fx.store()->offlineTrips())
        QVERIFY(!t.endKm());
}

void TestTripsPage::finishOnline_data()
{
    QTest::addColumn<int>("pointsStatus");
    QTest::addColumn<QByteArray>("points");
    QTest::addColumn<bool>("located");
    QTest::addColumn<QVariant>("gpsDistanceKm");
    const QByteArray route = R"([{"latitude":-23.50,"longitude":-46.6},{"latitude":-23.51,"longitude":-46.6}])";
    QTest::newRow("recorded route") << 200 << route << true
                                    << QVariant(LocationService::distanceKm({-23.50, -46.6}, {-23.51, -46.6}));
    QTest::newRow("no points") << 200 << QByteArray("[]") << true << QVariant();
    QTest::newRow("points not available") << 500 << QByteArray(R"({"message":"x"})") << true << QVariant();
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
    runTask(page.fx.store()->tracking()->start(11));

    QVERIFY(page.state.openFinish(u"trip:11"_s));
    QCOMPARE(page.form().title(), u"Finalizar viagem"_s);
    QCOMPARE(page.form().routeText(), u"Prefeitura → Hospital Municipal"_s);
    QCOMPARE(page.form().startKmLine(), u"Km inicial: 48100 | Km atual cadastrado: 48210"_s);
    QCOMPARE(page.form().endKmText(), u"48210"_s);
    page.form().setEndKmText(u"48230"_s);

    QVERIFY(page.finish());
    QCOMPARE(page.sent("POST", u"/api/trips/11/finish"_s), 1);
    const QVariantMap body = bodyOf(page.fx.server().requests("POST", u"/api/trips/11/finish"_s).first());
    QCOMPARE(body.value(u"endKm"_s).toInt(), 48230);
    QCOMPARE(body.value(u"odometerPhotoUrl"_s).toString(), u"/files/uploads/odometro.jpg"_s);
    QVERIFY(body.contains(u"observations"_s) && body.value(u"observations"_s).isNull());
    if (gpsDistanceKm.isValid())
        QVERIFY(qAbs(body.value(u"gpsDistanceKm"_s).toDouble() - gpsDistanceKm.toDouble()) < 1e-9);
    else
        QVERIFY(body.value(u"gpsDistanceKm"_s).isNull());
    QCOMPARE(body.value(u"endLatitude"_s).isNull(), !located);
    if (located)
        QCOMPARE(body.value(u"endLatitude"_s).toDouble(), -23.5505);
    const QByteArray upload = page.fx.server().requests("POST", u"/api/upload"_s).first().body;
    QVERIFY(upload.contains("km_fim_" + QByteArray::number(page.fx.clock().current.toMSecsSinceEpoch()) + ".jpg"));

    QVERIFY(!page.fx.store()->tracking()->activeTripId());
    QVERIFY(!page.form().isOpen());
    QVERIFY(!page.form().busy());
    QCOMPARE(page.state.message(), u"Viagem finalizada."_s);
}

void TestTripsPage::finishOnlineFlushesFirst()
{
    Page page;
    TripTrackingService* tracking = page.fx.store()->tracking();
    // Points recorded while the server refuses them wait on the device.
    page.fx.answer(u"POST"_s, u"/api/trips/11/tracking/point"_s, 503, QVariantMap{{u"message"_s, u"x"_s}});
    runTask(tracking->start(11));
    page.fx.locationSource().push(-23.50, -46.60, page.fx.clock().current);
    page.fx.locationSource().push(-23.51, -46.60, page.fx.clock().current.addSecs(30));
    QTRY_COMPARE(tracking->bufferedCount(11), 2);
    page.fx.answer(u"POST"_s, u"/api/trips/11/tracking/point"_s, 204, QVariant());

    QVERIFY(page.state.openFinish(u"trip:11"_s));
    page.form().setEndKmText(u"48230"_s);
    QVERIFY(page.finish());

    // Every point sent went before the route was read and the trip finished.
    const QList<RecordedRequest>& log = page.fx.server().requests();
    qsizetype lastPoint = -1;
    qsizetype routeRead = -1;
    qsizetype finished = -1;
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
    QCOMPARE(tracking->bufferedCount(11), 0);
    QVERIFY(!tracking->activeTripId());
}

void TestTripsPage::finishUntrackedTrip()
{
    // Tracking follows another trip (started on this device): finishing trip 11 leaves it running.
    Page page;
    page.fx.answer(u"POST"_s, u"/api/trips/40/tracking/start"_s, 204, QVariant());
    TripTrackingService* tracking = page.fx.store()->tracking();
    runTask(tracking->start(40));
    QVERIFY(page.state.openFinish(u"trip:11"_s));
    page.form().setEndKmText(u"48230"_s);
    QVERIFY(page.finish());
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
    QTest::newRow("offline") << false << true << 200 << stored << 200
                             << "Sem conexao. Reconecte para finalizar esta viagem." << 0;
    QTest::newRow("no photo") << true << false << 200 << stored << 200
                              << "Foto do odometro obrigatoria para finalizar a viagem." << 0;
    QTest::newRow("photo not stored") << true << true << 200 << QByteArray(R"({"url":""})") << 200
                                      << "Erro ao finalizar: Nao foi possivel enviar a foto do odometro." << 0;
    QTest::newRow("upload refused") << true << true << 413 << QByteArray(R"({"message":"Arquivo grande demais"})")
                                    << 200 << "Erro ao finalizar: ApiException(413): Arquivo grande demais" << 0;
    QTest::newRow("finish refused") << true << true << 200 << stored << 409
                                    << "Erro ao finalizar: ApiException(409): Viagem ja finalizada" << 1;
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
    page.fx.answer(u"POST"_s, u"/api/trips/11/finish"_s, finishStatus,
                   QVariantMap{{u"message"_s, u"Viagem ja finalizada"_s}});
    page.fx.setOnline(online);
    page.fx.setPhotoAvailable(photo);
    runTask(page.fx.store()->tracking()->start(11));

    QVERIFY(page.state.openFinish(u"trip:11"_s));
    page.form().setEndKmText(u"48230"_s);
    page.form().setObservationsText(u"Pneu furado"_s);
    QVERIFY(!page.finish());
    QCOMPARE(page.state.message(), message);
    QCOMPARE(page.form().errorText(), message);
    QCOMPARE(page.sent("POST", u"/api/trips/11/finish"_s), finishRequests);
    QVERIFY(page.form().isOpen());
    QVERIFY(!page.form().busy());
    QCOMPARE(page.form().endKmText(), u"48230"_s);
    QCOMPARE(page.form().observationsText(), u"Pneu furado"_s);
    QCOMPARE(page.fx.store()->tracking()->activeTripId(), std::optional<int>(11));
}

void TestTripsPage::finishOffline()
{
    Page page;
    const QString localId = page.queueOffline(kDriverName, 48100);
    QVERIFY(page.state.openFinish(u"offline:"_s + localId));
    QVERIFY(page.form().offline());
    QCOMPARE(page.form().title(), u"Finalizar viagem (offline)"_s);
    QCOMPARE(page.form().routeText(), u"Garagem → Posto de Saude"_s);
    QCOMPARE(page.form().endKmText(), QString());
    page.form().setEndKmText(u"48140"_s);
    page.form().setObservationsText(u"Sem sinal na estrada"_s);

    QVERIFY(page.finish());
    QCOMPARE(page.sent("POST", u"/api/upload"_s), 0); // no photo is asked for
    const OfflineTrip stored = page.fx.store()->offlineTrips().first();
    QCOMPARE(stored.endKm(), std::optional<int>(48140));
    QCOMPARE(stored.observations(), std::optional<QString>(u"Sem sinal na estrada"_s));
    QCOMPARE(stored.endLatitude(), std::optional<double>(-23.5505));
    QVERIFY(!page.form().isOpen());
    QCOMPARE(page.state.message(), u"Viagem finalizada offline. Sera sincronizada quando reconectar."_s);
    QVERIFY(!page.cardKeys().contains(u"offline:"_s + localId));
}

void TestTripsPage::syncBanner()
{
    Page page;
    QCOMPARE(page.state.syncBannerText(), QString());
    QSignalSpy changed(&page.state, &TripsPageState::syncChanged);
    page.queueOffline(kDriverName, 48000);
    page.queueOffline(kDriverName, 48001);
    QVERIFY(changed.count() > 0);
    QCOMPARE(page.state.syncBannerText(), u"2 item(ns) aguardando sincronizacao"_s);
    page.state.showSyncMessage();
    QCOMPARE(page.state.message(),
             u"2 item(ns) aguardando sincronizacao. Serao enviados automaticamente quando houver conexao."_s);
}

QTEST_MAIN(TestTripsPage)
#include "tst_trips_page.moc"
