/*
 * Tests the vehicles page: how VehiclesPageState filters, sorts and counts the store's vehicles,
 * the VehicleForm add and edit dialog and what its saves send, the VehicleKmForm km correction,
 * status changes, photo upload, and the VehicleProfileState histories and costs. Most tests build
 * a Page, which starts a FixtureStore answering from vehicles.json in a given role and wires its
 * store and device into the page state, with read-only following the maintenance role. Scripted
 * answers are registered before the action that sends the request. The recorded requests are then
 * read back to check method, path and JSON body. Tasks are driven with runTask, whose bool result
 * the tests read as success or refusal.
 */
#include "features/vehicles/vehicle_form.h"
#include "features/vehicles/vehicle_profile_state.h"
#include "features/vehicles/vehicles_page_state.h"
#include "fixture_store.h"
#include "shared/widgets/badge_level.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// QString::split on an empty string gives a list holding one empty item, so an empty row value is
// mapped to an empty list instead.
QStringList split(const QString& text)
{
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char(','));
}

// Parses a recorded request's raw body as JSON so single fields can be read; the bytes pass
// through std::string.
Json bodyOf(const RecordedRequest& request)
{
    return Json::parse(request.body.toStdString());
}

// The page state over a real store answering from tests/fixtures/vehicles.json.
struct Page
{
    // fx is declared before state, so the fixture exists when the constructor wires the state to
    // it, and state is destroyed first.
    FixtureStore fx{QStringLiteral("vehicles.json")};
    VehiclesPageState state;

    // Defaults to admin; the maintenance role also makes the page read-only.
    explicit Page(UserRole role = UserRole::admin)
    {
        // Starting the fixture before setStore lets tests read the list right after construction
        // without waiting.
        fx.start(role);
        state.setStore(fx.store());
        state.setDevice(fx.device());
        state.setReadOnly(role == UserRole::maintenance);
    }

    // Reads plates back from the page's list model row by row, so the result reflects the current
    // filters and sort order.
    QStringList shownPlates()
    {
        QStringList plates;
        for (int row = 0; row < state.vehicles()->count(); ++row)
            plates << state.vehicles()->get(row).value<Vehicle>().plate();
        return plates;
    }
    // The server takes every save.
    void acceptSaves()
    {
        // A new vehicle gets id 99. Each stored vehicle's PUT path is answered with its own id and
        // plate, so any edit succeeds.
        fx.answer(u"POST"_s, u"/api/vehicles"_s, 201, QVariantMap{{u"id"_s, 99}, {u"plate"_s, u"NEW1A23"_s}});
        for (const Vehicle& v : fx.store()->vehicles())
            fx.answer(u"PUT"_s, u"/api/vehicles/%1"_s.arg(*v.id()), 200, QVariantMap{{u"id"_s, *v.id()}, {u"plate"_s, v.plate()}});
    }
    // Gives the record key of the vehicle with this plate, the handle that openEdit,
    // openKmCorrection, changeStatus and the profile take; an unknown plate gives an empty key.
    QString keyOf(const QString& plate) const
    {
        for (const Vehicle& v : fx.store()->vehicles()) {
            if (v.plate() == plate)
                return recordKey(v);
        }
        return {};
    }
    VehicleForm& form() { return *state.form(); }
};

// Types an entry of the vehicle dialog by its field.
void type(VehicleForm& form, const QString& field, const QString& value)
{
    // Maps each field name used in data rows to its VehicleForm setter, so a row can name the
    // entry it types into.
    const QHash<QString, void (VehicleForm::*)(const QString&)> setters{
        {u"plate"_s, &VehicleForm::setPlate},       {u"model"_s, &VehicleForm::setModel},
        {u"department"_s, &VehicleForm::setDepartment}, {u"currentKm"_s, &VehicleForm::setCurrentKm},
        {u"color"_s, &VehicleForm::setColor}};
    // An unknown name fails the test with that name as the message before the setter lookup is
    // used, because value() would give a null member pointer.
    QVERIFY2(setters.contains(field), qPrintable(field));
    (form.*setters.value(field))(value);
}

} // namespace

// Each X_data slot supplies the rows for the test of the same name.
class TestVehiclesPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filters_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("plates"); // in plate order

        // The fixture holds six vehicles. Plate order compares character codes, so lower-case
        // bcd2e34 comes after every upper-case plate.
        QTest::newRow("all") << "" << "" << "" << "" << "ABC1D23,JKL3M45,MNO7P89,QWE4R56,XYZ9K87,bcd2e34";
        // The query matches without regard to case; "escolar" finds MNO7P89 through its model.
        QTest::newRow("lower case query finds upper-case model") << "escolar" << "" << "" << "" << "MNO7P89";
        QTest::newRow("query on plate ignores case") << "BCD2" << "" << "" << "" << "bcd2e34";
        QTest::newRow("query on brand") << "toyota" << "" << "" << "" << "XYZ9K87";
        QTest::newRow("query on department") << "educ" << "" << "" << "" << "MNO7P89,QWE4R56";
        // The query is trimmed: blanks alone leave the list unfiltered, and " gol " acts as "gol".
        QTest::newRow("blanks only find everything") << " " << "" << "" << "" << "ABC1D23,JKL3M45,MNO7P89,QWE4R56,XYZ9K87,bcd2e34";
        QTest::newRow("blanks around the query are ignored") << " gol " << "" << "" << "" << "QWE4R56";
        // The dash in "abc-1d23" does not stop the match with ABC1D23.
        QTest::newRow("plate typed with a dash") << "abc-1d23" << "" << "" << "" << "ABC1D23";
        // Accents are folded before matching, so "saúde" finds vehicles whose department is
        // "Saude".
        QTest::newRow("accents are folded") << "saúde" << "" << "" << "" << "ABC1D23,bcd2e34";
        QTest::newRow("status") << "" << "Revisao" << "" << "" << "QWE4R56";
        QTest::newRow("department exact") << "" << "" << "Saude" << "" << "ABC1D23,bcd2e34";
        // The "(none)" marker is turned into an empty department filter below, which picks the
        // vehicle without a department.
        QTest::newRow("empty department") << "" << "" << "(none)" << "" << "JKL3M45";
        QTest::newRow("category") << "" << "" << "" << "CARRO" << "ABC1D23,QWE4R56";
        // Criteria combine: query "a" with status Ativo and department Saude leaves two vehicles.
        QTest::newRow("query and two filters") << "a" << "Ativo" << "Saude" << "" << "ABC1D23,bcd2e34";
        QTest::newRow("no match") << "zzz" << "" << "" << "" << "";
    }
    void filters()
    {
        QFETCH(QString, query);
        QFETCH(QString, status);
        QFETCH(QString, department);
        QFETCH(QString, category);
        QFETCH(QString, plates);
        Page page;
        // Zero debounce removes the typing pause, so the wait below ends as soon as the query is
        // applied.
        page.state.setDebounceMs(0);
        if (!status.isEmpty())
            page.state.setStatusFilter(status);
        if (!department.isEmpty())
            page.state.setDepartmentFilter(department == "(none)"_L1 ? QString() : department);
        if (!category.isEmpty())
            page.state.setCategoryFilter(category);
        page.state.setSearchText(query);
        QTRY_COMPARE(page.state.query(), query);
        QCOMPARE(page.shownPlates(), split(plates));
        const int n = split(plates).size();
        // The count text is singular only for exactly one vehicle: 1 gives "1 veiculo", while 0
        // and 2 give "0 veiculos" and "2 veiculos".
        QCOMPARE(page.state.status()->countText(), n == 1 ? u"1 veiculo"_s : u"%1 veiculos"_s.arg(n));
        // The empty text appears only when nothing is left; otherwise it is an empty string.
        QCOMPARE(page.state.status()->emptyText(), n == 0 ? u"Nenhum veiculo encontrado"_s : QString());
    }

    void order_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("plates");
        // Plate order uses raw character codes, not a case-insensitive compare.
        QTest::newRow("plate, character codes") << int(VehiclesPageState::ByPlate)
                                                << "ABC1D23,JKL3M45,MNO7P89,QWE4R56,XYZ9K87,bcd2e34";
        // Highest current km first.
        QTest::newRow("km, highest first") << int(VehiclesPageState::ByKm)
                                           << "MNO7P89,XYZ9K87,QWE4R56,ABC1D23,JKL3M45,bcd2e34";
        // Equal keys keep the store's order.
        QTest::newRow("department") << int(VehiclesPageState::ByDepartment)
                                    << "JKL3M45,QWE4R56,MNO7P89,XYZ9K87,ABC1D23,bcd2e34";
        // The four Ativo vehicles come first in store order, then XYZ9K87 (Inativo), then QWE4R56
        // (Revisao).
        QTest::newRow("status") << int(VehiclesPageState::ByStatus)
                                << "ABC1D23,MNO7P89,bcd2e34,JKL3M45,XYZ9K87,QWE4R56";
    }
    void order()
    {
        QFETCH(int, order);
        QFETCH(QString, plates);
        Page page;
        // The order is passed as an int, and the list reorders without any debounce.
        page.state.setSortOrder(order);
        QCOMPARE(page.shownPlates(), split(plates));
    }

    void searchAppliesAfterThePause()
    {
        Page page;
        // A 20 ms pause: the three texts arrive within it, so only the last one is applied.
        page.state.setDebounceMs(20);
        QSignalSpy applied(&page.state, &VehiclesPageState::queryChanged);
        for (const QString& typed : {u"g"_s, u"go"_s, u"gol"_s})
            page.state.setSearchText(typed);
        // Right after typing nothing is applied yet: the query is empty and all six vehicles show.
        QCOMPARE(page.state.query(), QString());
        QCOMPARE(page.state.vehicles()->count(), 6);
        QTRY_COMPARE(page.state.query(), u"gol"_s);
        QCOMPARE(page.shownPlates(), QStringList{u"QWE4R56"_s});
        // Typed and erased again before the pause ends: nothing to apply.
        page.state.setSearchText(u"gols"_s);
        page.state.setSearchText(u"gol"_s);
        page.state.setSearchText(u"go"_s);
        QTRY_COMPARE(page.state.query(), u"go"_s);
        // Two emissions in all, one for "gol" and one for "go"; the in-between "gols" and "gol"
        // were never applied.
        QCOMPARE(applied.count(), 2);
    }

    void criteriaSurviveAPoll()
    {
        Page page;
        page.state.setDebounceMs(0);
        page.state.setSearchText(u"a"_s);
        page.state.setStatusFilter(u"Ativo"_s);
        page.state.setSortOrder(VehiclesPageState::ByKm);
        QTRY_COMPARE(page.state.query(), u"a"_s);
        const QStringList before = page.shownPlates();
        // Counts model resets during the poll: the same rows in the same order must come back
        // without a reset.
        QSignalSpy reset(page.state.vehicles(), &QAbstractItemModel::modelReset);
        page.fx.refresh();
        // refresh returns before the poll completes, so the test waits until the store stops
        // loading.
        QTRY_VERIFY(!page.fx.store()->isLoading());
        QCOMPARE(page.shownPlates(), before);
        QCOMPARE(reset.count(), 0);
    }

    void filterChoices()
    {
        Page page;
        // Each status label carries its count in the whole store; index 0 is the entry for every
        // vehicle.
        QCOMPARE(page.state.statusFilterLabels(), (QStringList{u"Todos"_s, u"Ativo (4)"_s, u"Revisao (1)"_s, u"Inativo (1)"_s}));
        QCOMPARE(page.state.departmentFilterLabels(),
                 (QStringList{u"Todas"_s, u"(sem secretaria)"_s, u"Educacao"_s, u"Obras"_s, u"Saude"_s}));
        QCOMPARE(page.state.categoryFilterLabels(),
                 (QStringList{u"Todas"_s, u"AMBULANCIA"_s, u"CARRO"_s, u"MOTO"_s, u"ONIBUS"_s}));
        // Shown here because the vehicles carry categories; the empty store hides it.
        QVERIFY(page.state.categoryFilterShown());
        // An index chooses by value; 0 is every vehicle.
        page.state.setStatusFilterIndex(1);
        // Department index 4 is Saude, so with status Ativo the list keeps ABC1D23 and bcd2e34.
        page.state.setDepartmentFilterIndex(4);
        QCOMPARE(page.shownPlates(), (QStringList{u"ABC1D23"_s, u"bcd2e34"_s}));
        QCOMPARE(page.state.statusFilter(), 1);
        QCOMPARE(page.state.departmentFilter(), 4);
        // Index 1 is the "(sem secretaria)" entry, which matches the vehicle without a department.
        page.state.setDepartmentFilterIndex(1);
        QCOMPARE(page.shownPlates(), QStringList{u"JKL3M45"_s});
        page.state.setDepartmentFilterIndex(0);
        page.state.setStatusFilterIndex(2);
        // Revisao together with MOTO matches no vehicle, so the status view switches to NoMatch
        // rather than Empty.
        page.state.setCategoryFilterIndex(3);
        QCOMPARE(page.state.status()->emptyText(), u"Nenhum veiculo encontrado"_s);
        QCOMPARE(page.state.status()->view(), ListStatus::NoMatch);
        QVERIFY(page.state.anyFilter());
        // clearFilters resets every index to 0 and all six vehicles return.
        page.state.clearFilters();
        QVERIFY(!page.state.anyFilter());
        QCOMPARE(page.state.statusFilter(), 0);
        QCOMPARE(page.state.categoryFilter(), 0);
        QCOMPARE(page.state.vehicles()->count(), 6);
        // Out of range is no filter.
        page.state.setStatusFilterIndex(9);
        QCOMPARE(page.state.statusFilter(), 0);
    }

    void emptyStore_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("admin") << false;
        QTest::newRow("maintenance") << true;
    }
    void emptyStore()
    {
        QFETCH(bool, readOnly);
        FixtureStore fx(u"vehicles.json"_s);
        // The route table is replaced so the vehicle list comes back empty.
        fx.setRoutes({{u"GET /api/vehicles"_s, QVariantList()}});
        fx.start(readOnly ? UserRole::maintenance : UserRole::admin);
        VehiclesPageState state;
        state.setReadOnly(readOnly);
        state.setStore(fx.store());
        // An empty store shows Empty with the "cadastrado" text, not the NoMatch text used when
        // filters hide everything, and no count.
        QCOMPARE(state.status()->view(), ListStatus::Empty);
        QCOMPARE(state.status()->emptyText(), u"Nenhum veiculo cadastrado"_s);
        QCOMPARE(state.status()->countText(), QString());
        QVERIFY(!state.categoryFilterShown());
        // Only "Todas" is left; with no vehicles there is no "(sem secretaria)" entry.
        QCOMPARE(state.departmentFilterLabels(), QStringList{u"Todas"_s});
    }

    void statusQuestion_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("destructive");
        // Active and Revisao vehicles are both offered a destructive deactivation; only an
        // inactive one is offered reactivation.
        QTest::newRow("active") << "Ativo" << "Desativar veiculo?" << "Tem certeza que deseja desativar ABC1D23?"
                                << "Desativar" << true;
        QTest::newRow("in maintenance") << "Revisao" << "Desativar veiculo?" << "Tem certeza que deseja desativar ABC1D23?"
                                        << "Desativar" << true;
        QTest::newRow("inactive") << "Inativo" << "Reativar veiculo?" << "Tem certeza que deseja reativar ABC1D23?"
                                  << "Reativar" << false;
    }
    void statusQuestion()
    {
        QFETCH(QString, status);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, label);
        QFETCH(bool, destructive);
        Vehicle::Data d;
        d.plate = u"ABC1D23"_s;
        d.status = status;
        // statusQuestion and cardOf are static and take a bare Vehicle, so no store is needed.
        const auto q = VehiclesPageState::statusQuestion(Vehicle(d));
        QCOMPARE(q.title, title);
        QCOMPARE(q.message, message);
        QCOMPARE(q.confirmLabel, label);
        QCOMPARE(q.destructive, destructive);
        // The card's statusAction label matches the question's confirm label.
        QCOMPARE(VehiclesPageState::cardOf(Vehicle(d)).value(u"statusAction"_s).toString(), label);
    }

    void photoRoleFollowsTheStore()
    {
        Page page;
        // roleNames().key gives 0 for an unknown name, and the check below needs both keys above
        // 0.
        const QModelIndex first = page.state.vehicles()->index(0, 0);
        const int role = page.state.vehicles()->roleNames().key("photoSource");
        const int figures = page.state.vehicles()->roleNames().key("figures");
        QVERIFY(role > 0 && figures > 0);
        // The figures role holds a map whose kmText is the first row's reading with its unit.
        QCOMPARE(page.state.vehicles()->data(first, figures).toMap().value(u"kmText"_s).toString(), u"48210 km"_s);
        const QString source = page.state.vehicles()->data(first, role).toString();
        // A photo source must be empty or start with http.
        QVERIFY2(source.isEmpty() || source.startsWith(u"http"_s), qPrintable(source));
    }

    void maintenance_data()
    {
        QTest::addColumn<int>("currentKm");
        QTest::addColumn<int>("nextKm");
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("overdue");
        QTest::addColumn<bool>("near");
        QTest::addColumn<QString>("line");
        // Progress is currentKm over the next mark: 9600 / 10000 gives 0.96, with 400 km left.
        QTest::newRow("near") << 9600 << 10000 << 0.96 << false << true << "9600 km / 10000 km  (+400)";
        // Reaching the mark counts as overdue, not near, and progress is capped at 1. Near covers
        // 400 and 1 km left but not 501.
        QTest::newRow("at the mark") << 10000 << 10000 << 1.0 << true << false << "10000 km / 10000 km  (VENCIDO)";
        QTest::newRow("past the mark") << 12000 << 10000 << 1.0 << true << false << "12000 km / 10000 km  (VENCIDO)";
        // With no mark (0) the vehicle is overdue and progress is 0 rather than a ratio.
        QTest::newRow("no mark") << 500 << 0 << 0.0 << true << false << "500 km / 0 km  (VENCIDO)";
        QTest::newRow("one km left") << 9999 << 10000 << 0.9999 << false << true << "9999 km / 10000 km  (+1)";
        QTest::newRow("far") << 2000 << 10000 << 0.2 << false << false << "2000 km / 10000 km  (+8000)";
        QTest::newRow("501 left is not near") << 9499 << 10000 << 0.9499 << false << false << "9499 km / 10000 km  (+501)";
    }
    void maintenance()
    {
        QFETCH(int, currentKm);
        QFETCH(int, nextKm);
        QFETCH(double, progress);
        QFETCH(bool, overdue);
        QFETCH(bool, near);
        QFETCH(QString, line);
        Vehicle::Data d;
        d.currentKm = currentKm;
        d.nextMaintenanceKm = nextKm;
        const Vehicle v(d);
        const auto m = VehiclesPageState::maintenanceOf(v);
        // Ratios such as 9999 / 10000 are not exact in double, hence the tolerance.
        QVERIFY(qAbs(m.progress - progress) < 1e-9);
        QCOMPARE(m.overdue, overdue);
        QCOMPARE(m.near, near);
        QCOMPARE(VehiclesPageState::kmLine(v), line);
    }

    void badgeLevel_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("level");
        QTest::newRow("inactive") << "Inativo" << int(BadgeLevel::Neutral);
        QTest::newRow("maintenance") << "Revisao" << int(BadgeLevel::Danger);
        QTest::newRow("active") << "Ativo" << int(BadgeLevel::Ok);
        // An unknown status falls back to Ok, like Ativo.
        QTest::newRow("anything else") << "Outro" << int(BadgeLevel::Ok);
    }
    void badgeLevel()
    {
        QFETCH(QString, status);
        QFETCH(int, level);
        // badgeLevel returns an int, so each row stores the enum cast to int.
        QCOMPARE(VehiclesPageState::badgeLevel(status), level);
    }

    // What a save sends: only a new vehicle gets a first mark; edits keep the stored plan.
    void saveBody_data()
    {
        QTest::addColumn<QString>("plate"); // empty: a new vehicle
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("currentKm");
        QTest::addColumn<int>("lastMaintenanceKm");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QString>("status");
        // An untouched new form sends km 0, last maintenance 0, the 10000 interval and ACTIVE.
        QTest::newRow("new, all empty") << "" << "" << "" << 0 << 0 << 10000 << "ACTIVE";
        // A new vehicle's first maintenance mark is its current km: 18000 typed gives
        // lastMaintenanceKm 18000.
        QTest::newRow("new with km") << "" << "currentKm" << "18000" << 18000 << 18000 << 10000 << "ACTIVE";
        QTest::newRow("edit without changes") << "ABC1D23" << "" << "" << 48210 << 40000 << 10000 << "ACTIVE";
        // Editing the km leaves the stored last maintenance mark at 40000.
        QTest::newRow("edit km") << "ABC1D23" << "currentKm" << "49000" << 49000 << 40000 << 10000 << "ACTIVE";
        QTest::newRow("plate correction") << "ABC1D23" << "plate" << "ABC1D24" << 48210 << 40000 << 10000 << "ACTIVE";
        // A stored Revisao vehicle is sent back as MAINTENANCE and an Inativo one as INACTIVE; an
        // edit does not reset the status.
        QTest::newRow("overdue stays overdue") << "QWE4R56" << "department" << "Obras" << 90110 << 80000 << 10000
                                               << "MAINTENANCE";
        QTest::newRow("inactive keeps its status") << "XYZ9K87" << "model" << "Hilux SW4" << 120500 << 110000 << 10000
                                                   << "INACTIVE";
    }
    void saveBody()
    {
        QFETCH(QString, plate);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, currentKm);
        QFETCH(int, lastMaintenanceKm);
        QFETCH(int, interval);
        QFETCH(QString, status);
        Page page;
        page.acceptSaves();
        // A new vehicle uses openNew; an edit needs the record key, and the test fails if the form
        // does not open.
        if (plate.isEmpty())
            page.state.openNew();
        else
            QVERIFY(page.state.openEdit(page.keyOf(plate)));
        if (!field.isEmpty())
            type(page.form(), field, value);
        // A successful save closes the form, and the last recorded request is the save itself.
        QVERIFY(runTask(page.state.saveTask()));
        QVERIFY(!page.form().isOpen());
        const auto& requests = page.fx.server().requests();
        const RecordedRequest sent = requests.last();
        // A new vehicle is POSTed to the collection; an edit is PUT to the vehicle's own path.
        QCOMPARE(sent.method, plate.isEmpty() ? QByteArray("POST") : QByteArray("PUT"));
        const Json body = bodyOf(sent);
        QCOMPARE(body["currentKm"].get<int>(), currentKm);
        QCOMPARE(body["lastMaintenanceKm"].get<int>(), lastMaintenanceKm);
        QCOMPARE(body["maintenanceIntervalKm"].get<int>(), interval);
        QCOMPARE(QString::fromStdString(body["status"].get<std::string>()), status);
        if (plate.isEmpty()) {
            // The year of the store's clock.
            QCOMPARE(body["year"].get<int>(), 2026);
            // No row types a plate for a new vehicle, so its body carries an empty plate.
            QCOMPARE(QString::fromStdString(body["plate"].get<std::string>()), QString());
        }
    }

    void refusedKm_data()
    {
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QString>("km");
        QTest::addColumn<QString>("error");
        // A dot, comma, sign or letter in the km text all give the same message.
        QTest::newRow("thousands point") << "" << "12.500" << "Informe o km atual em numero inteiro, sem pontos";
        QTest::newRow("decimal comma") << "" << "12,5" << "Informe o km atual em numero inteiro, sem pontos";
        QTest::newRow("negative") << "" << "-5" << "Informe o km atual em numero inteiro, sem pontos";
        QTest::newRow("letters") << "" << "abc" << "Informe o km atual em numero inteiro, sem pontos";
        // On edit the km may not drop below the stored 48210.
        QTest::newRow("backwards") << "ABC1D23" << "48000" << "O km atual nao pode ser menor que 48210 km";
    }
    void refusedKm()
    {
        QFETCH(QString, plate);
        QFETCH(QString, km);
        QFETCH(QString, error);
        Page page;
        if (plate.isEmpty())
            page.state.openNew();
        else
            page.state.openEdit(page.keyOf(plate));
        // The request count before typing shows that the refused save sends nothing.
        const int before = page.fx.server().requests().size();
        page.form().setCurrentKm(km);
        // The error is set as soon as the text is typed, before any save.
        QCOMPARE(page.form().kmError(), error);
        // A refused save returns false and leaves the form open and the request log unchanged.
        QVERIFY(!runTask(page.state.saveTask()));
        QCOMPARE(page.fx.server().requests().size(), before);
        QVERIFY(page.form().isOpen());
    }

    void failedSaveKeepsTheEntries()
    {
        Page page;
        // A 409 answer's message is shown in the form after the fixed "Erro ao salvar: " prefix.
        page.fx.answer(u"PUT"_s, u"/api/vehicles/1"_s, 409, QVariantMap{{u"message"_s, u"Ja existe um veiculo com a placa QWE4R56"_s}});
        page.state.openEdit(page.keyOf(u"ABC1D23"_s));
        page.form().setPlate(u"QWE4R56"_s);
        page.form().setColor(u"Prata"_s);
        // The failed save keeps the dialog open, clears the saving flag and leaves the typed plate
        // and color as they were.
        QVERIFY(!runTask(page.state.saveTask()));
        QVERIFY(page.form().isOpen());
        QVERIFY(!page.form().saving());
        QCOMPARE(page.form().errorText(), u"Erro ao salvar: Ja existe um veiculo com a placa QWE4R56"_s);
        QCOMPARE(page.form().plate(), u"QWE4R56"_s);
        QCOMPARE(page.form().color(), u"Prata"_s);
        // The title still names the stored plate ABC1D23, not the typed QWE4R56.
        QCOMPARE(page.form().title(), u"Editar ABC1D23"_s);
    }

    void doubleTapCreatesOnce()
    {
        Page page;
        page.fx.answer(u"POST"_s, u"/api/vehicles"_s, 201, QVariantMap{{u"id"_s, 99}, {u"plate"_s, u"NEW1A23"_s}});
        page.state.openNew();
        page.form().setPlate(u"NEW1A23"_s);
        // The first task is created but not run yet, so the form stays in its saving state.
        auto first = page.state.saveTask();
        QVERIFY(page.form().saving());
        // A second save while one is pending is refused without a request.
        QVERIFY(!runTask(page.state.saveTask()));
        QVERIFY(runTask(std::move(first)));
        // Only one POST reaches the server for the two taps.
        QCOMPARE(page.fx.server().count("POST", u"/api/vehicles"), 1);
    }

    void photoUpload_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("photoUrl");
        QTest::addColumn<QString>("error");
        QTest::newRow("uploaded") << QVariant(QVariantMap{{u"url"_s, u"/files/uploads/v.jpg"_s}}) << 200
                                  << "/files/uploads/v.jpg" << "";
        // A 200 answer with an empty url still counts as a failure and gets a fixed message.
        QTest::newRow("no reference") << QVariant(QVariantMap{{u"url"_s, u""_s}}) << 200 << ""
                                      << "Erro ao enviar foto: Falha no upload da foto.";
        // A refused upload shows the server's message after the prefix.
        QTest::newRow("refused") << QVariant(QVariantMap{{u"message"_s, u"Arquivo grande demais"_s}}) << 413 << ""
                                 << "Erro ao enviar foto: Arquivo grande demais";
    }
    void photoUpload()
    {
        QFETCH(QVariant, answer);
        QFETCH(int, status);
        QFETCH(QString, photoUrl);
        QFETCH(QString, error);
        Page page;
        page.fx.answer(u"POST"_s, u"/api/upload"_s, status, answer);
        page.acceptSaves();
        page.state.openNew();
        // The task result is not checked; the form fields below show the outcome.
        runTask(page.state.choosePhotoTask());
        QCOMPARE(page.form().photoUrl(), photoUrl);
        QCOMPARE(page.form().errorText(), error);
        // The uploading flag is cleared after either outcome.
        QVERIFY(!page.form().uploading());
        QCOMPARE(page.form().photoButtonText(),
                 photoUrl.isEmpty() ? u"Adicionar foto do veiculo"_s : u"Trocar foto do veiculo"_s);
        // After a successful upload the saved vehicle's body carries the returned url unchanged.
        if (!photoUrl.isEmpty()) {
            QVERIFY(runTask(page.state.saveTask()));
            QCOMPARE(QString::fromStdString(bodyOf(page.fx.server().requests().last())["photoUrl"].get<std::string>()),
                     photoUrl);
        }
    }

    void statusChanges_data()
    {
        QTest::addColumn<QString>("plate");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("statusAfter");
        QTest::newRow("deactivated") << "ABC1D23" << 200 << "Veiculo ABC1D23 desativado." << "Inativo";
        QTest::newRow("deactivation refused") << "ABC1D23" << 422 << "Erro ao desativar: Sem permissao" << "Ativo";
        QTest::newRow("reactivated") << "XYZ9K87" << 200 << "Veiculo XYZ9K87 reativado." << "Ativo";
        QTest::newRow("reactivation refused") << "XYZ9K87" << 422 << "Erro ao reativar: Sem permissao" << "Inativo";
    }
    void statusChanges()
    {
        QFETCH(QString, plate);
        QFETCH(int, answer);
        QFETCH(QString, message);
        QFETCH(QString, statusAfter);
        Page page;
        // XYZ9K87 is the inactive vehicle (id 5), so it is reactivated; ABC1D23 (id 1) is
        // deactivated.
        const bool reactivating = plate == "XYZ9K87"_L1;
        const QVariant ok = QVariantMap{{u"id"_s, reactivating ? 5 : 1}, {u"plate"_s, plate},
                                        {u"status"_s, reactivating ? u"ACTIVE"_s : u"INACTIVE"_s}};
        const QVariant refused = QVariantMap{{u"message"_s, u"Sem permissao"_s}};
        // Reactivation is a PUT to the vehicle, while deactivation is a POST to its deactivate
        // path.
        if (reactivating)
            page.fx.answer(u"PUT"_s, u"/api/vehicles/5"_s, answer, answer == 200 ? ok : refused);
        else
            page.fx.answer(u"POST"_s, u"/api/vehicles/1/deactivate"_s, answer, answer == 200 ? ok : refused);
        QSignalSpy messages(&page.state, &VehiclesPageState::message);
        const QString key = page.keyOf(plate);
        // changeStatus takes the record key and reports the outcome through the message signal.
        page.state.changeStatus(key);
        // Exactly one message, success or error, is expected once the request finishes.
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.isEmpty() ? QString() : messages.first().first().toString(), message);
        QString status;
        for (const Vehicle& v : page.fx.store()->vehicles()) {
            if (v.plate() == plate)
                status = v.status();
        }
        // The store's status changes only when the server takes the change; after a 422 it stays
        // as it was.
        QCOMPARE(status, statusAfter);
    }

    void kmCorrectionRefusal_data()
    {
        QTest::addColumn<QString>("km");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("refusal"); // empty: may be sent; the vehicle is at 48210
        // The vehicle is at 48210 in every row; a lower reading with a reason passes.
        QTest::newRow("lower, with a reason") << "45300" << "Digitado a mais" << QString();
        QTest::newRow("empty") << "" << "x" << "Km invalido. Digite apenas numeros.";
        QTest::newRow("not a number") << "45a" << "x" << "Km invalido. Digite apenas numeros.";
        // A correction only lowers the km: an equal or higher reading is refused, with the current
        // km written as 48.210.
        QTest::newRow("the same") << "48210" << "x"
                                  << "A correcao so reduz o km (hoje 48.210 km); para aumentar, edite o veiculo.";
        QTest::newRow("higher") << "50000" << "x"
                                << "A correcao so reduz o km (hoje 48.210 km); para aumentar, edite o veiculo.";
        // A reason of blanks alone counts as missing.
        QTest::newRow("no reason") << "45300" << "   " << "Informe o motivo da correcao.";
    }
    void kmCorrectionRefusal()
    {
        QFETCH(QString, km);
        QFETCH(QString, reason);
        QFETCH(QString, refusal);
        // refusal gives nothing when the input may be sent, read here as an empty string.
        QCOMPARE(VehicleKmForm::refusal(48210, km, reason).value_or(QString()), refusal);
    }

    // "Corrigir km": the lower reading and the reason go to the server's correction, never through
    // the plain edit; the store's vehicle takes the answer.
    void kmCorrection_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("formError");
        QTest::addColumn<int>("kmAfter");
        QTest::newRow("taken") << 200 << "Km de ABC1D23 corrigido para 45.300 km." << QString() << 45300;
        QTest::newRow("refused") << 422 << QString() << "Erro ao corrigir: Sem permissao" << 48210;
    }
    void kmCorrection()
    {
        QFETCH(int, answer);
        QFETCH(QString, message);
        QFETCH(QString, formError);
        QFETCH(int, kmAfter);
        Page page;
        // A taken correction answers with the vehicle at 45300, which the store adopts.
        const QVariant ok = QVariantMap{{u"id"_s, 1}, {u"plate"_s, u"ABC1D23"_s}, {u"currentKm"_s, 45300}};
        page.fx.answer(u"POST"_s, u"/api/vehicles/1/correct-km"_s, answer,
                       answer == 200 ? ok : QVariant(QVariantMap{{u"message"_s, u"Sem permissao"_s}}));
        QSignalSpy messages(&page.state, &VehiclesPageState::message);
        VehicleKmForm& form = *page.state.kmForm();
        QVERIFY(page.state.openKmCorrection(page.keyOf(u"ABC1D23"_s)));
        QVERIFY(form.isOpen());
        QCOMPARE(form.prompt(), u"Km registrado de ABC1D23: 48.210 km. Informe o km correto e o motivo da correcao."_s);
        form.setKmText(u"45300"_s);
        // The blanks around the reason are trimmed before sending, as the exact body below shows.
        form.setReason(u" Digitado 95000 no abastecimento "_s);
        // The task result matches whether the server took the correction.
        QCOMPARE(runTask(page.state.saveKmCorrectionTask()), answer == 200);
        const QList<RecordedRequest> sent = page.fx.server().requests("POST", u"/api/vehicles/1/correct-km"_s);
        QCOMPARE(sent.size(), 1);
        // Compared as dumped text, so the body must hold exactly these two fields and nothing
        // else.
        QCOMPARE(QString::fromStdString(bodyOf(sent.first()).dump()),
                 u"{\"currentKm\":45300,\"reason\":\"Digitado 95000 no abastecimento\"}"_s);
        // No PUT to the vehicle is recorded, so the plain edit path is not used.
        QCOMPARE(page.fx.server().count("PUT", u"/api/vehicles/1"_s), 0);
        QCOMPARE(messages.isEmpty() ? QString() : messages.first().first().toString(), message);
        // The form closes only on success; a refusal keeps it open with the server's message.
        QCOMPARE(form.isOpen(), answer != 200);
        QCOMPARE(form.errorText(), formError);
        int km = 0;
        for (const Vehicle& v : page.fx.store()->vehicles()) {
            if (v.plate() == u"ABC1D23"_s)
                km = v.currentKm();
        }
        // After a refusal the store still holds 48210.
        QCOMPARE(km, kmAfter);
    }

    void kmCorrectionRefusedEntriesSendNothing()
    {
        Page page;
        QVERIFY(page.state.openKmCorrection(page.keyOf(u"ABC1D23"_s)));
        page.state.kmForm()->setKmText(u"50000"_s);
        page.state.kmForm()->setReason(u"x"_s);
        // acceptable() refuses the same input as the static check, so the task fails without a
        // request.
        QVERIFY(!page.state.kmForm()->acceptable());
        QVERIFY(!runTask(page.state.saveKmCorrectionTask()));
        QCOMPARE(page.state.kmForm()->errorText(),
                 u"A correcao so reduz o km (hoje 48.210 km); para aumentar, edite o veiculo."_s);
        QCOMPARE(page.fx.server().count("POST", u"/api/vehicles/1/correct-km"_s), 0);
        // A read-only page offers no correction.
        Page maintenance(UserRole::maintenance);
        // openKmCorrection returns false in the maintenance role.
        QVERIFY(!maintenance.state.openKmCorrection(maintenance.keyOf(u"ABC1D23"_s)));
    }

    void readOnlyOffersNoChanges()
    {
        Page page(UserRole::maintenance);
        // The read-only role gets its own subtitle.
        QCOMPARE(page.state.subtitle(), u"Consulta da frota para manutencao."_s);
        QVERIFY(!page.state.openEdit(page.keyOf(u"ABC1D23"_s)));
        // openNew returns nothing here, so the closed form shows that the call had no effect.
        page.state.openNew();
        QVERIFY(!page.form().isOpen());
        // The deactivate task is run anyway, and no deactivate request is recorded.
        runTask(page.state.deactivateTask(page.keyOf(u"ABC1D23"_s)));
        QCOMPARE(page.fx.server().count("POST", u"/api/vehicles/1/deactivate"), 0);
    }

    void profile()
    {
        Page page;
        // The profile reads everything from the page's store, keyed by the vehicle's record key.
        VehicleProfileState profile;
        profile.setStore(page.fx.store());
        profile.setVehicleKey(page.keyOf(u"ABC1D23"_s));
        QCOMPARE(profile.plate(), u"ABC1D23"_s);
        QCOMPARE(profile.trips()->count(), 2);
        // The first trip is still open, so its end km shows as ---.
        const HistoryModel::Row open = profile.trips()->rows().first();
        QCOMPARE(open.title, u"Prefeitura -> Hospital Municipal"_s);
        QCOMPARE(open.subtitle, u"Joao Carlos Souza  |  48100 -> --- km"_s);
        const HistoryModel::Row fuel = profile.fuelRecords()->rows().at(1);
        QCOMPARE(fuel.title, u"30.5 L - R$ 180.00"_s);
        QCOMPARE(fuel.status, u"Rejeitado"_s);
        // The Rejeitado fuel record carries level Ok, while the third record carries Warning.
        QCOMPARE(fuel.level, int(BadgeLevel::Ok));
        QCOMPARE(profile.fuelRecords()->rows().at(2).level, int(BadgeLevel::Warning));
        // The model carries the rows to a view by role.
        const QModelIndex second = profile.fuelRecords()->index(1);
        QCOMPARE(profile.fuelRecords()->data(second, profile.fuelRecords()->roleNames().key("title")).toString(),
                 u"30.5 L - R$ 180.00"_s);
        // Fuel without the rejected record, maintenance without the pending schedule, both fines.
        // Without the server's sums (the fixture has no route for them) these are the device's records.
        QStringList amounts;
        // The total is the sum of the four cards: 98000.00 + 353.40 + 410.50 + 283.61 = 99047.51.
        for (const ProfileCostCard& card : profile.costCards())
            amounts << card.amount;
        QCOMPARE(amounts, (QStringList{u"R$ 98000.00"_s, u"R$ 353.40"_s, u"R$ 410.50"_s, u"R$ 283.61"_s}));
        QCOMPARE(profile.totalCost(), u"R$ 99047.51"_s);
        // The note appears only after the costs request comes back without sums, hence the wait.
        QTRY_COMPARE(profile.costsNote(), VehicleProfileState::localCostsNote());
        const HistoryModel::Row schedule = profile.schedules()->rows().first();
        // Schedule subtitles end with the estimated cost.
        QVERIFY(schedule.subtitle.endsWith(u"  | Est. R$ 350.0"_s));
        QCOMPARE(profile.schedules()->rows().at(1).title, u"Troca de pastilhas"_s);
        QCOMPARE(profile.fines()->count(), 2);
        QCOMPARE(profile.acquisitionRows().size(), 5);
        QCOMPARE(profile.deactivationRows().size(), 0);
        // Another vehicle: the histories follow.
        profile.setVehicleKey(page.keyOf(u"XYZ9K87"_s));
        QCOMPARE(profile.fines()->count(), 0);
    }

    void profileCards_data()
    {
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QString>("dataLabels");
        QTest::addColumn<int>("acquisitionRows");
        QTest::addColumn<QString>("deactivation");
        QTest::addColumn<QString>("total");
        // The full register shows ten data labels and five acquisition rows. The deactivated
        // vehicle shows six labels, no acquisition rows and three deactivation values.
        QTest::newRow("full register") << "ABC1D23"
                                       << "Placa,Marca/Modelo,Secretaria,Status,Cor,Categoria,Combustivel,Tanque,Km atual,"
                                          "Prox. revisao"
                                       << 5 << "" << "R$ 99047.51";
        QTest::newRow("deactivated") << "XYZ9K87"
                                     << "Placa,Marca/Modelo,Secretaria,Status,Km atual,Prox. revisao"
                                     << 0 << "02/11/2026,Leilao,R$ 45000.00" << "R$ 0.00";
    }
    void profileCards()
    {
        QFETCH(QString, plate);
        QFETCH(QString, dataLabels);
        QFETCH(int, acquisitionRows);
        QFETCH(QString, deactivation);
        QFETCH(QString, total);
        Page page;
        VehicleProfileState profile;
        profile.setStore(page.fx.store());
        profile.setVehicleKey(page.keyOf(plate));
        QStringList labels;
        for (const ProfileInfoRow& row : profile.dataRows())
            labels << row.label;
        QCOMPARE(labels, split(dataLabels));
        QCOMPARE(profile.acquisitionRows().size(), acquisitionRows);
        QStringList values;
        for (const ProfileInfoRow& row : profile.deactivationRows())
            values << row.value;
        QCOMPARE(values, split(deactivation));
        // The deactivated vehicle's total is R$ 0.00.
        QCOMPARE(profile.totalCost(), total);
        // The card model carries the rows to the view by role.
        if (!labels.isEmpty()) {
            RecordListModel* model = profile.dataRowsModel();
            // The first model row's label role equals the first data row's label.
            QCOMPARE(model->data(model->index(0), model->roleNames().key("label")).toString(), labels.first());
        }
    }

    // The costs are the server's sums over the whole history (the device may hold only part of it);
    // an answer for a vehicle no longer shown is dropped.
    void profileCostsFromServer()
    {
        Page page;
        // The sums route is scripted on the fixture's server, with a raw JSON body.
        page.fx.server().on("GET", u"/api/vehicles/1/costs"_s,
                            ScriptedAnswer::json(200, R"({"fuelCost": 12345.6, "fuelLiters": 2000, "fuelCount": 300,
                                "maintenanceCost": 800, "fineCost": 195.23, "fineCount": 2, "tripCount": 40,
                                "tripKm": 5000})"));
        VehicleProfileState profile;
        profile.setStore(page.fx.store());
        profile.setVehicleKey(page.keyOf(u"ABC1D23"_s));
        // The server sums replace the device's: 98000.00 + 12345.60 + 800.00 + 195.23 = 111340.83.
        // The first card keeps its 98000.00.
        QTRY_COMPARE(profile.totalCost(), u"R$ 111340.83"_s);
        QStringList amounts;
        for (const ProfileCostCard& card : profile.costCards())
            amounts << card.amount;
        QCOMPARE(amounts, (QStringList{u"R$ 98000.00"_s, u"R$ 12345.60"_s, u"R$ 800.00"_s, u"R$ 195.23"_s}));
        // With the server's sums there is no local-costs note.
        QCOMPARE(profile.costsNote(), QString());

        // Another vehicle while its sums are on their way: the first answer is not shown for it.
        page.fx.server().setDelay("GET", u"/api/vehicles/1/costs"_s, std::chrono::milliseconds(200));
        profile.setVehicleKey(page.keyOf(u"XYZ9K87"_s));
        profile.setVehicleKey(page.keyOf(u"ABC1D23"_s));
        // The key ends on XYZ9K87, so the late ABC1D23 answer must be dropped.
        profile.setVehicleKey(page.keyOf(u"XYZ9K87"_s));
        // 400 ms is twice the delay, so the late answer arrives before the check.
        QTest::qWait(400);
        // The total stays at XYZ9K87's own R$ 0.00.
        QCOMPARE(profile.totalCost(), u"R$ 0.00"_s);
    }
};

QTEST_MAIN(TestVehiclesPage)
#include "tst_vehicles_page.moc"
