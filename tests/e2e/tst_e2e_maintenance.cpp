// Maintenance against a real veloma-server, through the pages' states: the maintenance staff
// schedule a recurring maintenance at a registered workshop, complete it with the checklist, a rating
// and the invoice photo (the vehicle's next mark moves and the next schedule appears), and cancel
// that next one; parts, workshops and templates are registered; an inspection is recorded.

#include "data/store/maintenance_area.h"
#include "e2e_client.h"
#include "fake_image_capture.h"
#include "features/inspections/inspections_page_state.h"
#include "features/maintenance/maintenance_page_state.h"
#include "features/maintenance/maintenance_rules.h"
#include "features/maintenance/parts_page_state.h"
#include "features/maintenance/templates_page_state.h"
#include "features/maintenance/workshops_page_state.h"
#include "scripted_server.h"
#include "server_process.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Absent, null or non-string fields read as an empty string, which then simply fails the
// comparison.
QString textOf(const Json& value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

} // namespace

class TestE2eMaintenance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // One server serves every test; each test signs in its own client with its own documents
        // folder.
        m_server = std::make_unique<ServerProcess>(ServerProcess::defaultBinary(QStringLiteral(VELOMA_SERVER_BIN)), m_dir.path());
        if (!m_server->binaryExists())
            QSKIP("veloma-server is not built");
        QVERIFY2(m_server->start(ServerOptions{}), qPrintable(m_server->lastError()));
    }

    void scheduleCompleteAndCancel()
    {
        QTemporaryDir docs;
        E2eClient staff(m_server->baseUrl(), docs.path());
        runTask(staff.signIn(u"MAINTENANCE"_s));
        AppStore& store = staff.store();
        QVERIFY(!store.vehicles().isEmpty());
        FakeImageCapture camera;
        // pickInvoiceTask takes this sample photo from the fake camera; the device is given only
        // the camera, with the other facilities null.
        camera.answer = samplePhoto(3, "JPG");
        DeviceFacilities device(nullptr, &camera, nullptr, QString());
        // A four-digit suffix from 1000 to 9999 keeps the workshop's name apart from any other on
        // the server.
        const QString suffix = QString::number(QRandomGenerator::global()->bounded(1000, 9999));

        // A workshop registered first, then chosen for the maintenance.
        WorkshopsPageState workshops;
        workshops.setStore(&store);
        const QString workshop = u"Oficina E2E "_s + suffix;
        workshops.openNew();
        workshops.form()->setName(workshop);
        // Amounts are typed in the Brazilian format, with dots grouping thousands and a comma
        // before the decimals: "24.000,00" is 24000.
        workshops.form()->setContractValue(u"24.000,00"_s);
        QVERIFY(runTask(workshops.saveTask()));

        MaintenancePageState page;
        page.setStore(&store);
        page.setDevice(&device);
        const Vehicle vehicle = store.vehicles().first();
        const QString vehicleKey = QString::number(*vehicle.id());
        // Taken before scheduling, so the count must grow by exactly one.
        const int pendingBefore = page.pendingCount();

        QVERIFY(page.openSchedule(vehicleKey));
        page.scheduleForm()->setWorkshopName(workshop);
        page.scheduleForm()->setEstimatedCost(u"1.250,00"_s);
        page.scheduleForm()->setRecurring(true);
        // "5.000" is 5000 km: the interval that sets the vehicle's next mark once the maintenance
        // is completed.
        page.scheduleForm()->setIntervalKm(u"5.000"_s);
        QVERIFY2(runTask(page.saveScheduleTask()), qPrintable(page.scheduleForm()->errorText()));
        QCOMPARE(page.pendingCount(), pendingBefore + 1);
        // Returns the first pending schedule of this vehicle at this workshop, or an empty
        // schedule whose id() is unset.
        const MaintenanceSchedule scheduled = pendingAt(store, *vehicle.id(), workshop);
        QVERIFY(scheduled.id());
        // "1.250,00" must be stored as 1250.0.
        QCOMPARE(scheduled.estimatedCost(), 1250.0);

        // Completed with the checklist, a rating and the invoice photo.
        const int doneKm = vehicle.currentKm() + 40;
        QVERIFY(page.openCompletion(QString::number(*scheduled.id())));
        page.completionForm()->setActualCost(u"1.180,40"_s);
        page.completionForm()->setCompletedKm(QString::number(doneKm));
        // Items 0 and 2 are ticked, so the stored checklist must count two completed items.
        page.completionForm()->setChecked(0, true);
        page.completionForm()->setChecked(2, true);
        page.completionForm()->setRating(5);
        // The photo is uploaded, and the form must then hold a server URL under /files/.
        runTask(page.pickInvoiceTask());
        QVERIFY2(page.completionForm()->invoiceUrl().startsWith(u"/files/"_s), qPrintable(page.completionForm()->errorText()));
        QVERIFY2(runTask(page.saveCompletionTask()), qPrintable(page.completionForm()->errorText()));

        // Read back from the server, not from the store, to check what was really saved.
        const Json done = scheduleJson(staff, *scheduled.id());
        QCOMPARE(textOf(done["status"]), u"DONE"_s);
        // "1.180,40" becomes 1180.4.
        QCOMPARE(done["actualCost"].get<double>(), 1180.4);
        QCOMPARE(done["completedKm"].get<int>(), doneKm);
        QCOMPARE(done["workshopRating"].get<int>(), 5);
        QVERIFY(textOf(done["invoicePhotoUrl"]).startsWith(u"/files/"_s));
        // The relative URL is resolved against the server's base and downloaded; the bytes must
        // not be empty.
        QVERIFY(!fetchBytes(ApiService::resolveFileUrl(textOf(done["invoicePhotoUrl"]), m_server->baseUrl())).isEmpty());
        QCOMPARE(MaintenanceRules::completedChecklistItems(textOf(done["checklistJson"])), 2);
        // The next mark is counted from the km at completion, and the recurring schedule follows.
        const Vehicle after = vehicleOf(store, *vehicle.id());
        // For example a vehicle at 10000 km completed at 10040 gets its next mark at 15040.
        QCOMPARE(after.nextMaintenanceKm(), doneKm + 5000);
        // The same lookup must now find the follow-up: a different id, still recurring.
        const MaintenanceSchedule next = pendingAt(store, *vehicle.id(), workshop);
        QVERIFY(next.id());
        QVERIFY(*next.id() != *scheduled.id());
        QVERIFY(next.isRecurring());
        // The rating counts for the workshop.
        runTask(workshops.loadTask());
        bool rated = false;
        for (const Workshop& w : workshops.workshopList()) {
            if (w.name() == workshop)
                rated = w.data().averageRating == 5.0;
        }
        QVERIFY(rated);

        // The next one cancelled.
        QVERIFY(runTask(page.cancelScheduleTask(QString::number(*next.id()))));
        QCOMPARE(textOf(scheduleJson(staff, *next.id())["status"]), u"CANCELLED"_s);
        QVERIFY(!pendingAt(store, *vehicle.id(), workshop).id());
    }

    void catalogues()
    {
        QTemporaryDir docs;
        E2eClient admin(m_server->baseUrl(), docs.path());
        runTask(admin.signIn(u"ADMIN"_s));
        // A random code keeps the part and the template apart from any others on the server.
        const QString code = u"E2E-%1"_s.arg(QRandomGenerator::global()->bounded(1000, 9999));

        // A part with its stock, later changed.
        PartsPageState parts;
        parts.setStore(&admin.store());
        parts.openNew();
        parts.form()->setCode(code);
        parts.form()->setName(u"Filtro de cabine"_s);
        parts.form()->setReferencePrice(u"58,90"_s);
        parts.form()->setStockQuantity(u"8"_s);
        parts.form()->setMinStock(u"3"_s);
        QVERIFY2(runTask(parts.saveTask()), qPrintable(parts.form()->errorText()));
        // Scans the current list on each call, so it reflects the store after every save; it
        // returns a default Part when the code is absent.
        const auto partOf = [&parts, &code]() {
            for (const Part& p : parts.partList().items()) {
                if (p.code() == code)
                    return p;
            }
            return Part();
        };
        QCOMPARE(partOf().stockQuantity(), 8);
        // A stock of 8 against a minimum of 3 is not low; after the change to 2 it is.
        QVERIFY(!partOf().lowStock());
        // The edit is opened by the part's id as text.
        QVERIFY(parts.openEdit(QString::number(*partOf().id())));
        parts.form()->setStockQuantity(u"2"_s);
        QVERIFY2(runTask(parts.saveTask()), qPrintable(parts.form()->errorText()));
        QCOMPARE(partOf().stockQuantity(), 2);
        QVERIFY(partOf().lowStock());
        QCOMPARE(partOf().referencePrice(), 58.9);

        // A template with its checklist, then removed.
        TemplatesPageState templates;
        templates.setStore(&admin.store());
        templates.openNew();
        templates.form()->setName(u"Plano "_s + code);
        templates.form()->setIntervalDays(u"180"_s);
        // Lines become a JSON array of strings: "Oleo\nFreios" is stored as ["Oleo","Freios"].
        templates.form()->setChecklistItems(u"Oleo\nFreios"_s);
        QVERIFY2(runTask(templates.saveTask()), qPrintable(templates.form()->errorText()));
        QString templateKey;
        for (const MaintenanceTemplate& t : templates.templateList().items()) {
            if (t.name() == u"Plano "_s + code) {
                templateKey = QString::number(*t.id());
                QCOMPARE(t.data().checklistJson, u"[\"Oleo\",\"Freios\"]"_s);
                QCOMPARE(t.data().intervalDays, std::optional<int>(180));
            }
        }
        QVERIFY(!templateKey.isEmpty());
        // After removal no template of that name may remain in the list.
        QVERIFY(runTask(templates.removeTask(templateKey)));
        for (const MaintenanceTemplate& t : templates.templateList().items())
            QVERIFY(t.name() != u"Plano "_s + code);

        // An inspection recorded for a vehicle of the fleet.
        InspectionsPageState inspections;
        // The spy is connected before setStore, because setting the store starts the first load
        // and its loadFinished must not be missed.
        QSignalSpy loaded(inspections.inspections(), &PagedListModel::loadFinished);
        inspections.setStore(&admin.store());
        QVERIFY(loaded.wait(10000));
        // The total before saving; it must grow by one once the list reloads.
        const int before = inspections.inspections()->total();
        QVERIFY(runTask(inspections.openNewTask()));
        // Type index 1 must be saved as PRE_TRIP, and the new inspection must head the list.
        inspections.form()->setTypeIndex(1);
        QVERIFY2(runTask(inspections.saveTask()), qPrintable(inspections.form()->errorText()));
        // The total changes only after the list reloads, so the check retries for up to 10
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(inspections.inspections()->total(), before + 1, 10000);
        QCOMPARE(inspections.inspectionList().at(0).inspectionType(), u"PRE_TRIP"_s);
    }

private:
    // Callers test id() on the result, since a default schedule is returned when nothing matches.
    static MaintenanceSchedule pendingAt(AppStore& store, int vehicleId, const QString& workshop)
    {
        for (const MaintenanceSchedule& s : store.maintenance()->schedules()) {
            if (s.isPending() && s.vehicleId() == vehicleId && s.workshopName() == workshop)
                return s;
        }
        return MaintenanceSchedule();
    }
    // Read from the store, which must already hold the server's updated vehicle after completion.
    static Vehicle vehicleOf(AppStore& store, int id)
    {
        for (const Vehicle& v : store.vehicles()) {
            if (v.id() == id)
                return v;
        }
        return Vehicle();
    }
    // Scans the first page of up to 1000 schedules under "content"; a null Json means none
    // matched, and textOf then gives an empty status.
    static Json scheduleJson(E2eClient& client, int id)
    {
        const Json list = runTask(client.api().get(u"/api/schedules?page=0&size=1000"_s));
        for (const Json& s : list["content"]) {
            if (s["id"].get<int>() == id)
                return s;
        }
        return Json();
    }

    // Declared before the server, so the server is destroyed before its folder is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<ServerProcess> m_server;
};

QTEST_MAIN(TestE2eMaintenance)
#include "tst_e2e_maintenance.moc"
