// The vehicles register against a real veloma-server: an administrator creates a vehicle with a photo,
// corrects it, deactivates and reactivates it through the page's state, and the maintenance mark the
// server keeps is the one the vehicle was created with.

#include "e2e_client.h"
#include "features/vehicles/vehicle_form.h"
#include "features/vehicles/vehicles_page_state.h"
#include "fake_image_capture.h"
#include "scripted_server.h"
#include "server_process.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestE2eVehicles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_server = std::make_unique<ServerProcess>(ServerProcess::defaultBinary(QStringLiteral(VELOMA_SERVER_BIN)), m_dir.path());
        if (!m_server->binaryExists())
            QSKIP("veloma-server is not built");
        QVERIFY2(m_server->start(ServerOptions{}), qPrintable(m_server->lastError()));
    }

    void vehicleLifecycle()
    {
        QTemporaryDir docs;
        E2eClient admin(m_server->baseUrl(), docs.path());
        runTask(admin.signIn(u"ADMIN"_s));
        FakeImageCapture camera;
        const QByteArray picture = samplePhoto(7, "PNG");
        camera.answer = picture;
        DeviceFacilities device(nullptr, &camera, nullptr, QString());
        VehiclesPageState page;
        page.setStore(&admin.store());
        page.setDevice(&device);
        VehicleForm& form = *page.form();
        const auto serverVehicle = [&](const QString& plate) {
            const Json list = runTask(admin.api().get(u"/api/vehicles?size=1000"_s));
            for (const Json& v : list["content"]) {
                if (QString::fromStdString(v["plate"].get<std::string>()) == plate)
                    return v;
            }
            return Json();
        };
        const QString plate = u"E2E%1"_s.arg(QRandomGenerator::global()->bounded(1000, 9999));

        // Created with a photo: the first mark is the km plus 10000.
        page.openNew();
        form.setPlate(plate);
        form.setBrand(u"Fiat"_s);
        form.setModel(u"Uno"_s);
        form.setDepartment(u"Obras"_s);
        form.setCurrentKm(u"15000"_s);
        runTask(page.choosePhotoTask());
        QVERIFY2(form.errorText().isEmpty(), qPrintable(form.errorText()));
        QVERIFY(form.photoUrl().startsWith(u"/files/"_s));
        QVERIFY(runTask(page.saveTask()));
        Json stored = serverVehicle(plate);
        QVERIFY(stored.is_object());
        QCOMPARE(stored["lastMaintenanceKm"].get<int>(), 15000);
        QCOMPARE(stored["maintenanceIntervalKm"].get<int>(), 10000);
        QVERIFY(!fetchBytes(ApiService::resolveFileUrl(form.photoUrl(), m_server->baseUrl())).isEmpty());
        const QString key = QString::number(stored["id"].get<int>());

        // Corrected twice: km forwards, then the model; the mark stays where it was.
        QVERIFY(page.openEdit(key));
        form.setCurrentKm(u"15800"_s);
        QVERIFY(runTask(page.saveTask()));
        QVERIFY(page.openEdit(key));
        form.setModel(u"Uno Way"_s);
        QVERIFY(runTask(page.saveTask()));
        stored = serverVehicle(plate);
        QCOMPARE(stored["currentKm"].get<int>(), 15800);
        QCOMPARE(stored["model"].get<std::string>(), std::string("Uno Way"));
        QCOMPARE(stored["lastMaintenanceKm"].get<int>(), 15000);
        QCOMPARE(stored["maintenanceIntervalKm"].get<int>(), 10000);

        // Deactivated, then reactivated: the deactivation is gone and the mark still stands.
        runTask(page.deactivateTask(key));
        stored = serverVehicle(plate);
        QCOMPARE(stored["status"].get<std::string>(), std::string("INACTIVE"));
        QVERIFY(stored.contains("deactivationDate"));
        runTask(page.reactivateTask(key));
        stored = serverVehicle(plate);
        QCOMPARE(stored["status"].get<std::string>(), std::string("ACTIVE"));
        QVERIFY(!stored.contains("deactivationDate") || stored["deactivationDate"].is_null());
        QCOMPARE(stored["lastMaintenanceKm"].get<int>(), 15000);
        QVERIFY(!stored["photoUrl"].get<std::string>().empty());

        // A lower odometer is refused by the server too, whatever the client checks.
        Json lower = stored;
        lower["currentKm"] = 100;
        QVERIFY_THROWS_EXCEPTION(ApiException, runTask(admin.api().put(u"/api/vehicles/%1"_s.arg(key), lower)));
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServerProcess> m_server;
};

QTEST_MAIN(TestE2eVehicles)
#include "tst_e2e_vehicles.moc"
