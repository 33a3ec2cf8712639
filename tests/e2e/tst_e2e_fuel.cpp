// Refuelling against a real veloma-server: a driver registers one online with both photos and a
// total read from the receipt's code, then another without a connection that reaches the server
// once when the connection returns; a receipt cannot be used twice; the administrator marks one
// registered and rejects the other.

#include "e2e_client.h"
#include "features/fuel/fuel_form_page_state.h"
#include "scripted_server.h"
#include "server_process.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

QString builtServer()
{
    return ServerProcess::defaultBinary(QStringLiteral(VELOMA_SERVER_BIN));
}

// Two receipts the demo data does not hold.
const QString kFirstKey = QStringLiteral("35261299999999000191650010000000011000000011");
const QString kSecondKey = QStringLiteral("35261299999999000191650010000000022000000022");

// What a receipt's QR code holds in the contingency layout (total fifth, decimal comma).
QString receiptCode(const QString& key, const QString& total)
{
    return QStringLiteral("https://www.nfce.fazenda.sp.gov.br/qrcode?p=%1|2|1|15|%2|6a6b|1|abcdef").arg(key, total);
}

// The server's records with that receipt key, as the administrator sees them.
QList<Json> recordsWithKey(E2eClient& client, const QString& key)
{
    QList<Json> found;
    const Json page = runTask(client.api().get(QStringLiteral("/api/fuel-records?size=1000")));
    for (const Json& record : listItems(page)) {
        if (hasText(record, "nfceKey") && QString::fromStdString(record["nfceKey"].get<std::string>()) == key)
            found << record;
    }
    return found;
}

} // namespace

class TestE2eFuel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void refuelOnlineOfflineAndReview();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServerProcess> m_server;
};

void TestE2eFuel::initTestCase()
{
    m_server = std::make_unique<ServerProcess>(builtServer(), m_dir.path());
    if (!m_server->binaryExists())
        QSKIP("veloma-server is not built");
    QVERIFY(m_dir.isValid());
    QVERIFY2(m_server->start(ServerOptions{}), qPrintable(m_server->lastError()));
}

void TestE2eFuel::refuelOnlineOfflineAndReview()
{
    QTemporaryDir docs;
    E2eClient driver(m_server->baseUrl(), docs.path());
    runTask(driver.signIn(QStringLiteral("DRIVER")));
    FuelFormPageState form;
    form.setStore(&driver.store());
    form.setUserName(driver.user().name());
    form.setUserDriverId(driver.user().driverId());
    QVERIFY(!form.vehicles()->plate().isEmpty());
    const int km = form.vehicles()->kmText().toInt() + 180;

    // Online, with both photos and the total from the receipt's code.
    form.setPhotos(samplePhoto(1, "JPG"), samplePhoto(2, "JPG"));
    form.vehicles()->setKmText(QString::number(km));
    form.setLitersText(QStringLiteral("14,2"));
    form.applyScan(receiptCode(kFirstKey, QStringLiteral("87,45")));
    QCOMPARE(form.totalText(), QStringLiteral("87.45"));
    QVERIFY2(runTask(form.submitTask()), qPrintable(form.errorText()));
    QCOMPARE(form.successText(), QStringLiteral("Abastecimento enviado com sucesso"));

    E2eClient admin(m_server->baseUrl(), docs.path() + QStringLiteral("/admin"));
    runTask(admin.signIn(QStringLiteral("ADMIN")));
    const QList<Json> first = recordsWithKey(admin, kFirstKey);
    QCOMPARE(first.size(), 1);
    QCOMPARE(first.first()["totalValue"].get<double>(), 87.45);
    QCOMPARE(first.first()["liters"].get<double>(), 14.2);
    QCOMPARE(first.first()["odometerKm"].get<int>(), km);
    for (const char* photo : {"invoiceFileUrl", "odometerPhotoUrl"}) {
        QVERIFY2(hasText(first.first(), photo), photo);
        const QString url = ApiService::resolveFileUrl(QString::fromStdString(first.first()[photo].get<std::string>()),
                                                       m_server->baseUrl());
        QVERIFY2(!fetchBytes(url).isEmpty(), qPrintable(url));
    }

    // The same receipt again: the form knows it, and the server refuses it from any device.
    form.resetForm();
    form.setPhotos(samplePhoto(3, "JPG"), std::nullopt);
    form.setLitersText(QStringLiteral("14,2"));
    form.applyScan(receiptCode(kFirstKey, QStringLiteral("87,45")));
    QVERIFY(!runTask(form.submitTask()));
    QCOMPARE(form.errorText(), QStringLiteral("Esta nota fiscal ja foi registrada"));
    FuelRecordInput again;
    again.plate = form.vehicles()->plate();
    again.driverId = driver.user().driverId();
    again.liters = 10;
    again.total = 50;
    again.odometerKm = km + 1;
    again.nfceKey = kFirstKey;
    try {
        runTask(driver.store().addFuelRecord(again, false));
        QFAIL("a second record with the same receipt was accepted");
    } catch (const ApiException& e) {
        QCOMPARE(e.statusCode(), 409);
        QCOMPARE(e.message(), QStringLiteral("Esta nota fiscal ja foi registrada"));
    }

    // Without a connection: saved on the device, sent once when the connection is back.
    driver.setOnline(false);
    QTRY_VERIFY(!driver.store().isOnline());
    form.resetForm();
    form.setPhotos(samplePhoto(4, "JPG"), samplePhoto(5, "JPG"));
    form.vehicles()->setKmText(QString::number(km + 240));
    form.setLitersText(QStringLiteral("20"));
    form.applyScan(receiptCode(kSecondKey, QStringLiteral("118,00")));
    QVERIFY2(runTask(form.submitTask()), qPrintable(form.errorText()));
    QCOMPARE(form.successText(), QStringLiteral("Abastecimento salvo para envio"));
    QCOMPARE(driver.store().offlineQueue().size(), 1);
    QVERIFY(recordsWithKey(admin, kSecondKey).isEmpty());

    driver.setOnline(true);
    QTRY_VERIFY_WITH_TIMEOUT(driver.store().offlineQueue().isEmpty(), 20000);
    runTask(driver.store().syncAll(UserRole::driver)); // a second run sends nothing again
    const QList<Json> second = recordsWithKey(admin, kSecondKey);
    QCOMPARE(second.size(), 1);
    QCOMPARE(second.first()["totalValue"].get<double>(), 118.0);
    QVERIFY(hasText(second.first(), "invoiceFileUrl"));
    QVERIFY(hasText(second.first(), "odometerPhotoUrl"));

    // The administrator reviews both.
    runTask(admin.store().syncAll(UserRole::admin));
    auto listed = [&admin](const QString& key) {
        for (const FuelRecord& r : admin.store().fuelRecords()) {
            if (r.nfceKey() == key)
                return r;
        }
        return FuelRecord();
    };
    QVERIFY(listed(kFirstKey).id() && listed(kSecondKey).id());
    runTask(admin.store().setFuelStatus(listed(kFirstKey)));
    runTask(admin.store().rejectFuelRecord(listed(kSecondKey)));
    QCOMPARE(listed(kFirstKey).status(), QStringLiteral("Cadastrado"));
    QCOMPARE(listed(kSecondKey).status(), QStringLiteral("Rejeitado"));
    QCOMPARE(QString::fromStdString(recordsWithKey(admin, kFirstKey).first()["status"].get<std::string>()),
             QStringLiteral("APPROVED"));
    QCOMPARE(QString::fromStdString(recordsWithKey(admin, kSecondKey).first()["status"].get<std::string>()),
             QStringLiteral("REJECTED"));
}

QTEST_MAIN(TestE2eFuel)
#include "tst_e2e_fuel.moc"
