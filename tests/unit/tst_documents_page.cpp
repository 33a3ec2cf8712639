/*
 * Unit tests for the documents page. Static helpers for counting days, grouping by expiry and
 * building card texts are checked directly. Page signs in as admin on a FixtureStore serving
 * documents.json, whose today is 15/12/2026. Through it, grouping, filter labels, the new-document
 * form and saving are checked via the page's RecordFilterModel and the recorded POST bodies.
 */
#include "features/documents/document_form.h"
#include "features/documents/documents_page_state.h"
#include "fixture_store.h"
#include "shared/widgets/badge_level.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Days are counted in the local time of a zone that used to change its clocks at midnight.
const bool kZoneSet = [] {
    // Set during static initialisation, before main runs and so before any test builds a date.
    qputenv("TZ", "America/Sao_Paulo");
    return true;
}();

QVariant jsonValue(const QByteArray& text)
{
    // Builds the QVariant answer bodies that fx.answer takes.
    return QJsonDocument::fromJson(text).toVariant();
}

struct Page
{
    FixtureStore fx{u"documents.json"_s};
    DocumentsPageState state;

    Page()
    {
        // The store is started before the state receives it, the same order
        // withoutVehiclesNothingIsSent uses.
        fx.start(UserRole::admin);
        state.setStore(fx.store());
    }
    QStringList shown(const char* role)
    {
        QStringList out;
        RecordFilterModel* model = state.documents();
        // Looks up the role by name. A name the model lacks gives key 0.
        const int r = model->roleNames().key(role);
        for (int row = 0; row < model->rowCount(); ++row) {
            const QVariant v = model->data(model->index(row, 0), r);
            // Card values are maps and are reduced to their "title". Other roles are read as text.
            out << (v.typeId() == QMetaType::QVariantMap ? v.toMap().value(u"title"_s).toString() : v.toString());
        }
        return out;
    }
};

} // namespace

class TestDocumentsPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void daysCountCalendarDays_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDateTime>("expiry");
        QTest::addColumn<int>("days");
        QTest::newRow("tomorrow") << QDate(2026, 12, 15) << QDateTime(QDate(2026, 12, 16), QTime(0, 0)) << 1;
        // Only calendar dates count, never the time of day: 23:59 today is 0 days and 23:59
        // yesterday is -1.
        QTest::newRow("today, late") << QDate(2026, 12, 15) << QDateTime(QDate(2026, 12, 15), QTime(23, 59)) << 0;
        QTest::newRow("yesterday") << QDate(2026, 12, 15) << QDateTime(QDate(2026, 12, 14), QTime(23, 59)) << -1;
        QTest::newRow("across a month end") << QDate(2026, 1, 31) << QDateTime(QDate(2026, 2, 1), QTime(0, 0)) << 1;
        QTest::newRow("across a year end") << QDate(2026, 12, 31) << QDateTime(QDate(2027, 1, 30), QTime(0, 0)) << 30;
        // The clocks went forward at midnight on 4 November 2018: that day had 23 hours.
        QTest::newRow("across a summer-time change")
            << QDate(2018, 11, 3) << QDateTime(QDate(2018, 11, 5), QTime(1, 0)) << 2;
        QTest::newRow("on the day the clocks changed") << QDate(2018, 11, 3) << QDateTime(QDate(2018, 11, 4), QTime(1, 0)) << 1;
    }
    void daysCountCalendarDays()
    {
        QFETCH(QDate, today);
        QFETCH(QDateTime, expiry);
        QFETCH(int, days);
        QCOMPARE(DocumentsPageState::daysUntil(expiry, today), days);
    }

    void expiryLevels_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("section");
        // Negative days are Danger. Days 0 through 30 are Warning, with 0 shown as "Hoje" and
        // others as "Nd". From 31 on the document is OK.
        QTest::newRow("expired") << -1 << "Vencido" << int(BadgeLevel::Danger) << "Vencidos";
        QTest::newRow("today") << 0 << "Hoje" << int(BadgeLevel::Warning) << "Vence em 30 dias";
        QTest::newRow("tomorrow") << 1 << "1d" << int(BadgeLevel::Warning) << "Vence em 30 dias";
        QTest::newRow("in 30 days") << 30 << "30d" << int(BadgeLevel::Warning) << "Vence em 30 dias";
        QTest::newRow("in 31 days") << 31 << "OK" << int(BadgeLevel::Ok) << "Em dia";
    }
    void expiryLevels()
    {
        QFETCH(int, days);
        QFETCH(QString, badge);
        QFETCH(int, level);
        QFETCH(QString, section);
        const DocumentsPageState::Group group = DocumentsPageState::groupOf(days);
        QCOMPARE(DocumentsPageState::badgeText(days), badge);
        QCOMPARE(DocumentsPageState::groupLevel(group), level);
        QCOMPARE(DocumentsPageState::sectionTitle(group), section);
    }

    void groupsInOrderOfUrgency()
    {
        Page page; // today is 15/12/2026
        // Rows are ordered by group, expired first, then due within 30 days, then up to date, and
        // each row carries its section title.
        QCOMPARE(page.shown("card"), (QStringList{u"Licenca"_s, u"Outro"_s, u"IPVA"_s, u"Revisao Tecnica"_s, u"Seguro"_s}));
        QCOMPARE(page.shown("section"), (QStringList{u"Vencidos"_s, u"Vence em 30 dias"_s, u"Vence em 30 dias"_s,
                                                     u"Vence em 30 dias"_s, u"Em dia"_s}));
        QCOMPARE(page.state.groupFilterLabels(), (QStringList{u"Todos (5)"_s, u"Vencidos (1)"_s, u"Vence em 30 dias (3)"_s,
                                                              u"Em dia (1)"_s}));
        // The filter narrows the model rows and the status count text together.
        page.state.setGroupFilter(DocumentsPageState::ExpiringDocuments);
        QCOMPARE(page.shown("card"), (QStringList{u"Outro"_s, u"IPVA"_s, u"Revisao Tecnica"_s}));
        QCOMPARE(page.state.status()->countText(), u"3 documentos"_s);
    }

    void cardTexts()
    {
        const VehicleDocument doc = VehicleDocument::fromJson(
            Json::parse(R"({"id":73,"vehicle":{"id":1,"plate":"ABC1D23"},"documentType":"Licenca","expiryDate":"2026-12-01",)"
                        R"("description":"CRLV 2026","fileUrl":null})"));
        const QVariantMap card = DocumentsPageState::cardOf(doc, QDate(2026, 12, 15));
        // The vehicle line joins the plate and description with a bullet.
        QCOMPARE(card.value(u"vehicleLine"_s).toString(), u"ABC1D23 \u2022 CRLV 2026"_s);
        QCOMPARE(card.value(u"badge"_s).toString(), u"Vencido"_s);
        // An expired date is phrased "Venceu" with a day/month/year date.
        QCOMPARE(card.value(u"expiry"_s).toString(), u"Venceu 01/12/2026"_s);
    }

    void recordsADocument()
    {
        Page page;
        page.state.openNew();
        DocumentForm& form = *page.state.form();
        // The new form starts on the first vehicle, with IPVA as the type and expiry one year from
        // today.
        QCOMPARE(form.vehicleLabels(), (QStringList{u"ABC1D23 - Fiat Strada"_s, u"QRT4E56 - Renault Master"_s}));
        QCOMPARE(form.vehicleIndex(), 0);
        QCOMPARE(form.typeLabels().at(form.typeIndex()), u"IPVA"_s);
        QCOMPARE(form.expiryDate()->date(), QDate(2027, 12, 15));
        form.setVehicleIndex(1);
        form.setTypeIndex(1);
        form.setObservation(u"  Apolice 99  "_s);
        QVERIFY(form.expiryDate()->pick(QDate(2027, 1, 10)));
        page.fx.answer(u"POST"_s, u"/api/documents"_s, 201,
                       jsonValue(R"({"id":80,"vehicle":{"id":2,"plate":"QRT4E56"},"documentType":"Seguro",)"
                                 R"("expiryDate":"2027-01-10","description":"Apolice 99","fileUrl":null})"));
        QSignalSpy messages(&page.state, &DocumentsPageState::message);
        QVERIFY(runTask(page.state.saveTask()));
        // The body carries the chosen vehicle's id (2) rather than its index (1), the type chosen
        // at index 1 ("Seguro"), the picked date, the trimmed observation as "description" and a
        // null fileUrl.
        QCOMPARE(page.fx.server().requests("POST", u"/api/documents"_s).first().body,
                 QByteArray(R"({"vehicleId":2,"documentType":"Seguro","expiryDate":"2027-01-10",)"
                            R"("description":"Apolice 99","fileUrl":null})"));
        QCOMPARE(messages.first().first().toString(), u"Documento cadastrado"_s);
        // The new document is in its group: due in 26 days.
        QCOMPARE(page.state.groupFilterLabels().at(2), u"Vence em 30 dias (4)"_s);
    }

    void failedSaveKeepsTheDialog()
    {
        Page page;
        page.state.openNew();
        page.state.form()->setObservation(u"Apolice 99"_s);
        page.fx.answer(u"POST"_s, u"/api/documents"_s, 422, QVariantMap{{u"message"_s, u"Informe o tipo do documento"_s}});
        // A 422 makes the save return false while the form stays open. The server message gets an
        // "Erro ao salvar: " prefix and the typed observation is kept.
        QVERIFY(!runTask(page.state.saveTask()));
        QVERIFY(page.state.form()->isOpen());
        QCOMPARE(page.state.form()->errorText(), u"Erro ao salvar: Informe o tipo do documento"_s);
        QCOMPARE(page.state.form()->observation(), u"Apolice 99"_s);
    }

    void withoutVehiclesNothingIsSent()
    {
        FixtureStore fx(u"documents.json"_s);
        // The vehicles route answers an empty list, so the form has no vehicle to pick.
        fx.setRoutes({{u"GET /api/vehicles"_s, QVariantList{}}});
        fx.start(UserRole::admin);
        DocumentsPageState state;
        state.setStore(fx.store());
        state.openNew();
        QVERIFY(!state.form()->canSave());
        // With no vehicle, canSave is false and saving returns false without sending any POST.
        QVERIFY(!runTask(state.saveTask()));
        QCOMPARE(fx.server().requests("POST", u"/api/documents"_s).size(), 0);
    }
};

// QTEST_MAIN supplies main() and the application object that the QTest harness uses to run the
// slots.
QTEST_MAIN(TestDocumentsPage)
#include "tst_documents_page.moc"
