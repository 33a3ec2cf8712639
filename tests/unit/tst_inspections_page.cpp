/*
 * Unit tests drive InspectionsPageState against a fixture store and the server it records requests
 * on. They check the status-to-badge mapping, the card fields built from the first loaded page,
 * the status filter sent as a query parameter, and the new-inspection dialog's options, request
 * body and failure handling. Each test builds a Page and calls start() to attach the store and
 * wait for the first load. Later loads are awaited with answered(), and fx.answer sets a reply
 * before the action that sends the matching request.
 */
#include "features/inspections/inspection_form.h"
#include "features/inspections/inspections_page_state.h"
#include "fixture_store.h"
#include "shared/widgets/badge_level.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// Invalid or non-object JSON gives an empty object here, so a missing field fails the field check
// rather than this helper.
QJsonObject bodyOf(const QByteArray& body)
{
    return QJsonDocument::fromJson(body).object();
}

// The page over the fixture store (tests/fixtures/maintenance.json), its first page loaded.
struct Page
{
    FixtureStore fx{QStringLiteral("maintenance.json")};
    InspectionsPageState state;
    QSignalSpy finished{state.inspections(), &PagedListModel::loadFinished};
    QSignalSpy failed{state.inspections(), &PagedListModel::loadFailed};

    // Routes replace the fixture answers only when given, and they are set before
    // start(UserRole::admin), so the store already holds their data once the constructor returns.
    explicit Page(const QVariantMap& routes = {})
    {
        if (!routes.isEmpty())
            fx.setRoutes(routes);
        fx.start(UserRole::admin);
    }
    bool start()
    {
        // The first load is awaited right after the store is attached, and the result says whether
        // it finished or failed within the wait.
        state.setStore(fx.store());
        return answered();
    }
    bool answered()
    {
        // Both finished and failed signals count, so a failing load also ends the wait. The
        // baseline makes each call wait for one new outcome: after start() has seen 1 outcome, the
        // next call waits until the total exceeds 1. It returns false after 5000 ms with nothing
        // new.
        const qsizetype seen = m_outcomes;
        const bool got = QTest::qWaitFor([&] { return finished.size() + failed.size() > seen; }, 5000);
        m_outcomes = finished.size() + failed.size();
        return got;
    }
    qsizetype m_outcomes = 0;
};

} // namespace

class TestInspectionsPage : public QObject
{
    Q_OBJECT

private slots:
    void statusLevel_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("level");
        QTest::newRow("completed") << "COMPLETED" << int(BadgeLevel::Ok);
        QTest::newRow("in progress") << "IN_PROGRESS" << int(BadgeLevel::Info);
        QTest::newRow("failed") << "FAILED" << int(BadgeLevel::Danger);
        QTest::newRow("pending") << "PENDING" << int(BadgeLevel::Warning);
        // Any status other than the three known ones, such as CANCELLED, falls to Warning, the
        // same level as PENDING.
        QTest::newRow("unexpected") << "CANCELLED" << int(BadgeLevel::Warning);
    }
    void statusLevel()
    {
        QFETCH(QString, status);
        QTEST(InspectionsPageState::statusLevelOf(status), "level");
    }

    void cardsFromTheFirstPage()
    {
        Page page;
        QVERIFY(page.start());
        // The fixture's first page holds four inspections, and the count text reflects that
        // number.
        QCOMPARE(page.state.inspectionList().size(), 4);
        QCOMPARE(page.state.status()->countText(), u"4 vistorias"_s);
        const QVariantMap first = InspectionsPageState::cardOf(page.state.inspectionList().at(0));
        QCOMPARE(first.value(u"title"_s).toString(), u"Vistoria #12"_s);
        QCOMPARE(first.value(u"vehicleLine"_s).toString(), u"Veiculo: AAA0A00 - Pre-Viagem"_s);
        QCOMPARE(first.value(u"detail"_s).toString(), u"Marcos Lima • 14/12/2026"_s);
        QCOMPARE(first.value(u"preTrip"_s).toBool(), true);
        // No vehicle and no status: "N/A", and pending at warning level.
        const QVariantMap bare = InspectionsPageState::cardOf(page.state.inspectionList().at(2));
        QCOMPARE(bare.value(u"vehicleLine"_s).toString(), u"Veiculo: N/A - Rotina"_s);
        QCOMPARE(bare.value(u"statusText"_s).toString(), u"PENDING"_s);
        QCOMPARE(bare.value(u"statusLevel"_s).toInt(), int(BadgeLevel::Warning));
    }

    void theStatusFilterReachesTheServer()
    {
        Page page;
        QVERIFY(page.start());
        // Filter index 4 must reach the server as status=FAILED, which triggers a reload that
        // answered() waits for.
        page.state.setStatusFilter(4);
        QVERIFY(page.answered());
        // last() picks the reload made after the filter change, not the initial page request.
        const RecordedRequest last = page.fx.server().requests("GET", "/api/v1/inspections").last();
        QCOMPARE(QUrlQuery(last.query).queryItemValue(u"status"_s), u"FAILED"_s);
    }

    void theDialogOffersTheFleetAndTheTemplates()
    {
        Page page;
        QVERIFY(page.start());
        QVERIFY(page.state.canCreate());
        QVERIFY(runTask(page.state.openNewTask()));
        InspectionForm& form = *page.state.form();
        // The dialog opens with the first vehicle and type selected. The template list starts with
        // "Sem template" at index 0, so the default is no template.
        QCOMPARE(form.vehicleLabels().size(), 6);
        QCOMPARE(form.vehicleLabels().first(), u"AAA0A00 - Fiat Strada"_s);
        QCOMPARE(form.vehicleIndex(), 0);
        QCOMPARE(form.templateLabels(), QStringList({u"Sem template"_s, u"Diario"_s, u"Template 2"_s}));
        QCOMPARE(form.templateIndex(), 0);
        QCOMPARE(form.typeIndex(), 0);
    }

    void recordingSendsTheChoices_data()
    {
        QTest::addColumn<int>("vehicle");
        QTest::addColumn<int>("templateIndex");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("vehicleId");
        QTest::addColumn<QVariant>("templateId");
        QTest::addColumn<QString>("inspectionType");
        // The first three columns are dialog indexes and the rest are the expected body values.
        // Vehicle index 0 maps to id 1 and index 2 to id 3, template index 1 maps to id 1, and
        // type 1 maps to PRE_TRIP.
        QTest::newRow("defaults") << 0 << 0 << 0 << 1 << QVariant() << "ROUTINE";
        QTest::newRow("template and pre-trip") << 2 << 1 << 1 << 3 << QVariant(1) << "PRE_TRIP";
    }
    void recordingSendsTheChoices()
    {
        QFETCH(int, vehicle);
        QFETCH(int, templateIndex);
        QFETCH(int, type);
        QFETCH(QVariant, templateId);
        Page page;
        QVERIFY(page.start());
        // The 201 reply is registered before saving so the POST succeeds and the dialog closes
        // afterwards.
        page.fx.answer(u"POST"_s, u"/api/v1/inspections"_s, 201, QVariantMap{{u"id"_s, 13}, {u"inspectionType"_s, u"ROUTINE"_s}});
        QVERIFY(runTask(page.state.openNewTask()));
        page.state.form()->setVehicleIndex(vehicle);
        page.state.form()->setTemplateIndex(templateIndex);
        page.state.form()->setTypeIndex(type);
        QVERIFY(runTask(page.state.saveTask()));
        const QJsonObject body = bodyOf(page.fx.server().requests("POST", "/api/v1/inspections").first().body);
        QTEST(body.value(u"vehicleId"_s).toInt(), "vehicleId");
        // An invalid templateId row stands for "Sem template" and expects a null templateId in the
        // body.
        if (templateId.isValid())
            QCOMPARE(body.value(u"templateId"_s).toInt(), templateId.toInt());
        else
            QVERIFY(body.value(u"templateId"_s).isNull());
        QTEST(body.value(u"inspectionType"_s).toString(), "inspectionType");
        QVERIFY(!page.state.form()->isOpen());
    }

    void aFailedRecordKeepsTheDialog()
    {
        Page page;
        QVERIFY(page.start());
        // A 422 with a message makes saving fail. The dialog stays open with the chosen type kept,
        // and the server message appears after "Erro ao salvar: ".
        page.fx.answer(u"POST"_s, u"/api/v1/inspections"_s, 422, QVariantMap{{u"message"_s, u"Template de vistoria nao encontrado"_s}});
        QVERIFY(runTask(page.state.openNewTask()));
        page.state.form()->setTypeIndex(1);
        QVERIFY(!runTask(page.state.saveTask()));
        QVERIFY(page.state.form()->isOpen());
        QCOMPARE(page.state.form()->typeIndex(), 1);
        QCOMPARE(page.state.form()->errorText(), u"Erro ao salvar: Template de vistoria nao encontrado"_s);
    }

    void noVehicleNoDialog()
    {
        // An empty vehicle list for this route leaves the store with no vehicles. Creation is then
        // refused and the form never opens.
        Page page(QVariantMap{{u"GET /api/vehicles"_s, QVariantList()}});
        QVERIFY(page.fx.store()->vehicles().isEmpty());
        QVERIFY(page.start());
        QVERIFY(!page.state.canCreate());
        QVERIFY(!runTask(page.state.openNewTask()));
        QVERIFY(!page.state.form()->isOpen());
    }
};

QTEST_MAIN(TestInspectionsPage)
#include "tst_inspections_page.moc"
