/*
 * Tests RecordList, RecordListModel and RecordFilterModel with Qt Test. Each test builds a
 * RecordList of Vehicle records from JSON and wraps it in a RecordListModel, sometimes with a
 * RecordFilterModel on top. The models run under QAbstractItemModelTester, and ModelLog records
 * every signal they emit. Vehicles are written as short tokens such as "2b", and rows are read
 * back as tokens, so a list's input and its rows compare as string lists. The tests cover how
 * replaceAll turns one list into another as row operations, single-record edits, roles, filtering
 * and sorting, refiltering, the list being destroyed or swapped, and computed roles.
 */
#include "data/store/record_filter_model.h"
#include "data/store/record_list.h"
#include "data/store/record_list_model.h"
#include "models/vehicle.h"

#include <QAbstractItemModelTester>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <memory>

namespace {

// Fatal mode stops the run at the first model consistency failure the tester finds, instead of
// only logging a warning.
constexpr auto Fatal = QAbstractItemModelTester::FailureReportingMode::Fatal;

// Every fixture record goes through Json::parse and Vehicle::fromJson, so the tests see records
// exactly as parsed from server JSON.
Vehicle vehicle(const std::string& json)
{
    return Vehicle::fromJson(Json::parse(json));
}

// "3b" is vehicle 3 in version b (the version is its model), "-b" a vehicle without an id.
QList<Vehicle> vehicles(const QString& spec)
{
    QList<Vehicle> out;
    for (const QString& token : spec.split(u' ', Qt::SkipEmptyParts)) {
        // chopped(1) drops the last character, which is the version, so "12b" gives id "12" and
        // model "b", and "-b" gives "-", which leaves the id field out.
        const QString id = token.chopped(1);
        const QString idField = id == u"-" ? QString() : QStringLiteral(R"("id":%1,)").arg(id);
        // The id text also forms the plate, so "3b" becomes
        // {"id":3,"plate":"P3","brand":"Fiat","model":"b"}, and "-b" becomes an id-less record
        // with plate "P-".
        out << vehicle(QStringLiteral(R"({%1"plate":"P%2","brand":"Fiat","model":"%3"})")
                           .arg(idField, id, token.right(1))
                           .toStdString());
    }
    return out;
}

// Reverses vehicles(): it reads each row's record through RecordRole and rebuilds its token as the
// id, or "-" when there is none, followed by the model. A model holding 3b then -a reads as ["3b",
// "-a"].
QStringList tokensOf(const QAbstractItemModel& model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) {
        const Vehicle v = model.data(model.index(row, 0), RecordListModel::RecordRole).value<Vehicle>();
        out << (v.id() ? QString::number(*v.id()) : QStringLiteral("-")) + v.model();
    }
    return out;
}

// What a model told its views, grouped by kind: "insert 0-2", "remove 1-1", "move 3>0" (Qt's
// destination rule), "change 1-1", "sort" (a layout change with VerticalSortHint), "layout" (any
// other layout change) and "reset".
struct ModelLog
{
    // Each spy connects when it is constructed, so only signals emitted after the log exists are
    // recorded.
    explicit ModelLog(QAbstractItemModel* model)
        : reset(model, &QAbstractItemModel::modelReset), inserted(model, &QAbstractItemModel::rowsInserted),
          removed(model, &QAbstractItemModel::rowsRemoved), moved(model, &QAbstractItemModel::rowsMoved),
          changed(model, &QAbstractItemModel::dataChanged), layout(model, &QAbstractItemModel::layoutChanged)
    {
    }

    // Entries are grouped by kind in a fixed order (reset, insert, remove, move, change, layout)
    // and keep emission order only within a kind. Expected lists must follow the same grouping,
    // for example "move 2>0" always comes before "change 0-0".
    QStringList entries() const
    {
        QStringList out;
        for (qsizetype i = 0; i < reset.count(); ++i)
            out << QStringLiteral("reset");
        for (const QList<QVariant>& a : inserted)
            out << QStringLiteral("insert %1-%2").arg(a.at(1).toInt()).arg(a.at(2).toInt());
        for (const QList<QVariant>& a : removed)
            out << QStringLiteral("remove %1-%2").arg(a.at(1).toInt()).arg(a.at(2).toInt());
        for (const QList<QVariant>& a : moved)
            out << QStringLiteral("move %1>%2").arg(a.at(1).toInt()).arg(a.at(4).toInt());
        for (const QList<QVariant>& a : changed)
            out << QStringLiteral("change %1-%2").arg(a.at(0).toModelIndex().row()).arg(a.at(1).toModelIndex().row());
        for (const QList<QVariant>& a : layout) {
            // layoutChanged carries (parents, hint). Only the hint decides between "sort" and
            // "layout".
            const bool sort = a.at(1).value<QAbstractItemModel::LayoutChangeHint>() == QAbstractItemModel::VerticalSortHint;
            out << (sort ? QStringLiteral("sort") : QStringLiteral("layout"));
        }
        return out;
    }
    // The kinds only ("insert", "move", ...), for changes whose exact rows are the algorithm's choice.
    QStringList kinds() const
    {
        QStringList out = entries();
        for (QString& e : out)
            e = e.section(u' ', 0, 0);
        return out;
    }

    QSignalSpy reset, inserted, removed, moved, changed, layout;
};

// A page's list: active vehicles whose plate holds the query, by plate or by km (highest first).
struct Fleet
{
    // Of the five vehicles, ABC (INACTIVE) and JKL (MAINTENANCE) fail the active-only filter. That
    // leaves MNO, XYZ and DEF, which plate order shows as DEF, MNO, XYZ.
    Fleet()
    {
        list.replaceAll({
            vehicle(R"({"id":1,"plate":"MNO","status":"ACTIVE","currentKm":300})"),
            vehicle(R"({"id":2,"plate":"ABC","status":"INACTIVE","currentKm":100})"),
            vehicle(R"({"id":3,"plate":"XYZ","status":"ACTIVE","currentKm":600})"),
            vehicle(R"({"id":4,"plate":"DEF","status":"ACTIVE","currentKm":500})"),
            vehicle(R"({"id":5,"plate":"JKL","status":"MAINTENANCE","currentKm":400})"),
        });
        // Order matters: the list is filled, the model is bound to it, the filter gets its source,
        // and then its criteria are set. The callbacks receive source rows and index the list
        // directly, so they rely on model row n being list item n.
        model.setList(&list);
        filtered.setSourceModel(&model);
        // The lambdas read query, activeOnly and byKm each time they are called. Changing those
        // fields alters nothing shown until the filter model evaluates again.
        filtered.setFilter([this](int row) { return matches(list.at(row)); });
        filtered.setLessThan([this](int a, int b) { return less(list.at(a), list.at(b)); });
    }

    // An empty query matches every plate, because QString::contains with an empty string returns
    // true.
    bool matches(const Vehicle& v) const { return (!activeOnly || v.isActive()) && v.plate().contains(query); }
    bool less(const Vehicle& a, const Vehicle& b) const
    {
        // The km comparison uses > so the highest km comes first: XYZ 600, DEF 500, MNO 300.
        return byKm ? a.currentKm() > b.currentKm() : a.plate() < b.plate();
    }
    // Reads through the filter model's count and get, so the plates come in filtered and sorted
    // order.
    QStringList plates() const
    {
        QStringList out;
        for (int row = 0; row < filtered.count(); ++row)
            out << filtered.get(row).value<Vehicle>().plate();
        return out;
    }

    QString query;
    bool activeOnly = true;
    bool byKm = false;
    RecordList<Vehicle> list;
    RecordListModel model;
    RecordFilterModel filtered;
    // The testers are declared after the models, so they are built after them and destroyed before
    // them.
    QAbstractItemModelTester modelTester{&model, Fatal};
    QAbstractItemModelTester filteredTester{&filtered, Fatal};
};

// What Fleet's filter shows right after construction. Tests compare against it to tell whether the
// row count changed.
const QStringList initialPlates{QStringLiteral("DEF"), QStringLiteral("MNO"), QStringLiteral("XYZ")};

} // namespace

class TestRecordList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void replaceAllAsRowOperations_data();
    void replaceAllAsRowOperations();
    void singleRecordOperations_data();
    void singleRecordOperations();
    void rolesReadTheRecord();
    void filterAndOrder();
    void filterFollowsSourceRows_data();
    void filterFollowsSourceRows();
    void refilterAppliesNewCriteria_data();
    void refilterAppliesNewCriteria();
    void listLifetime();
    void computedRoles();
};

void TestRecordList::initTestCase()
{
    // QSignalSpy stores signal arguments as QVariant. layoutChanged's argument types must be
    // registered before ModelLog's spies can record them.
    qRegisterMetaType<QList<QPersistentModelIndex>>();
    qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
}

void TestRecordList::replaceAllAsRowOperations_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // Exact entries, or bare kinds where which rows move is the algorithm's choice (their number is not).
    QTest::addColumn<QStringList>("expected");

    // Turns C string literals into a QStringList, so rows can state expectations inline.
    const auto log = [](std::initializer_list<const char*> entries) {
        QStringList out;
        for (const char* e : entries)
            out << QString::fromLatin1(e);
        return out;
    };
    QTest::newRow("same list") << "1a 2a 3a" << "1a 2a 3a" << QStringList();
    QTest::newRow("one changed") << "1a 2a 3a" << "1a 2b 3a" << log({"change 1-1"});
    QTest::newRow("neighbours changed") << "1a 2a 3a 4a" << "1a 2b 3b 4a" << log({"change 1-2"});
    QTest::newRow("new in front") << "1a 2a" << "3a 1a 2a" << log({"insert 0-0"});
    QTest::newRow("one removed") << "1a 2a 3a" << "1a 3a" << log({"remove 1-1"});
    QTest::newRow("empty to three") << "" << "1a 2a 3a" << log({"insert 0-2"});
    QTest::newRow("three to empty") << "1a 2a 3a" << "" << log({"remove 0-2"});
    QTest::newRow("first to the end") << "1a 2a 3a 4a" << "2a 3a 4a 1a" << log({"move 0>4"});
    QTest::newRow("last to the front") << "1a 2a 3a 4a" << "4a 1a 2a 3a" << log({"move 3>0"});
    QTest::newRow("moved and changed") << "1a 2a 3a" << "3b 1a 2a" << log({"move 2>0", "change 0-0"});
    // Reversing five records takes exactly four moves. Which rows move is left open.
    QTest::newRow("reversal") << "1a 2a 3a 4a 5a" << "5a 4a 3a 2a 1a" << log({"move", "move", "move", "move"});
    QTest::newRow("all at once") << "1a 2a 3a 4a 5a" << "6a 5a 2b 1a 7a"
                                 << log({"insert", "insert", "remove", "move", "move", "change"});
    // Id 1 appears twice on both sides, so matching by key must cope with duplicate keys. Only the
    // count of each kind is fixed.
    QTest::newRow("duplicate keys") << "1a 2a 1b" << "2a 1a 1a 2b" << log({"insert", "remove", "move"});
    // Id-less records are never matched, even when equal: both "-a" rows are removed and
    // reinserted, while the keyed 1a becoming 1b is a change in place.
    QTest::newRow("without ids") << "-a 1a -b" << "-c 1b -a"
                                 << log({"insert 0-0", "insert 2-2", "remove 2-2", "remove 0-0", "change 1-1"});
}

void TestRecordList::replaceAllAsRowOperations()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, expected);

    // The list is filled before the model, tester and spies exist, so only the second replaceAll
    // is logged.
    RecordList<Vehicle> list;
    list.replaceAll(vehicles(from));
    RecordListModel model(&list);
    QAbstractItemModelTester tester(&model, Fatal);
    ModelLog log(&model);
    QSignalSpy listChanged(&list, &RecordListBase::changed);

    const QList<Vehicle> target = vehicles(to);
    list.replaceAll(target);

    // If any expected entry contains a space, the rows are checked exactly. Otherwise only the
    // kinds are checked, and an empty expectation compares against the full entries.
    const bool exact = std::any_of(expected.cbegin(), expected.cend(), [](const QString& e) { return e.contains(u' '); });
    QCOMPARE(exact || expected.isEmpty() ? log.entries() : log.kinds(), expected);
    // changed fires once for a replaceAll that alters anything, and not at all when the two lists
    // are equal.
    QCOMPARE(listChanged.count(), from == to ? 0 : 1);
    QVERIFY(list.items() == target);
    QCOMPARE(tokensOf(model), to.split(u' ', Qt::SkipEmptyParts));
}

void TestRecordList::singleRecordOperations_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("expected");

    // From "1a 2a 3a".
    QTest::newRow("replace changed") << "replace" << "2b" << true << "1a 2b 3a" << "change 1-1";
    // Replacing with an equal record still reports success but emits nothing.
    QTest::newRow("replace equal") << "replace" << "2a" << true << "1a 2a 3a" << "";
    // A key not in the list is rejected with false, and nothing is emitted.
    QTest::newRow("replace unknown key") << "replace" << "9b" << false << "1a 2a 3a" << "";
    // A record without an id has no key to match, so replace returns false.
    QTest::newRow("replace without id") << "replace" << "-b" << false << "1a 2a 3a" << "";
    QTest::newRow("prepend") << "prepend" << "4a" << true << "4a 1a 2a 3a" << "insert 0-0";
    QTest::newRow("append") << "append" << "4a" << true << "1a 2a 3a 4a" << "insert 3-3";
    // The record is used only for its key: "2a" locates row 1.
    QTest::newRow("remove") << "removeAt" << "2a" << true << "1a 3a" << "remove 1-1";
}

void TestRecordList::singleRecordOperations()
{
    QFETCH(QString, operation);
    QFETCH(QString, record);
    QFETCH(bool, result);
    QFETCH(QString, to);
    QFETCH(QString, expected);

    RecordList<Vehicle> list;
    list.replaceAll(vehicles(QStringLiteral("1a 2a 3a")));
    RecordListModel model(&list);
    QAbstractItemModelTester tester(&model, Fatal);
    ModelLog log(&model);
    QSignalSpy listChanged(&list, &RecordListBase::changed);

    // Each record spec holds a single token, so the first vehicle is the one to apply.
    const Vehicle v = vehicles(record).constFirst();
    bool done = true;
    if (operation == u"replace")
        done = list.replace(v);
    else if (operation == u"prepend")
        list.prepend(v);
    else if (operation == u"append")
        list.append(v);
    else
        list.removeAt(list.indexOfKey(recordKey(v)));

    QCOMPARE(done, result);
    QCOMPARE(log.entries(), expected.isEmpty() ? QStringList() : QStringList{expected});
    QCOMPARE(listChanged.count(), expected.isEmpty() ? 0 : 1);
    // No SkipEmptyParts is needed, since no row of this table ends with an empty list.
    QCOMPARE(tokensOf(model), to.split(u' '));
}

void TestRecordList::rolesReadTheRecord()
{
    const Vehicle v = vehicle(R"({"id":7,"plate":"ABC1D23","brand":"Fiat","model":"Strada","department":"Obras",
                                  "currentKm":1200,"year":2020,"status":"MAINTENANCE"})");
    RecordList<Vehicle> list;
    // The second row is an id-less record, used below to check empty keys.
    list.replaceAll({v, vehicles(QStringLiteral("-a")).constFirst()});
    RecordListModel model(&list);
    QAbstractItemModelTester tester(&model, Fatal);
    const QModelIndex first = model.index(0);
    const QHash<int, QByteArray> roles = model.roleNames();

    const QMetaObject& meta = Vehicle::staticMetaObject;
    // Every gadget property of Vehicle must have a role at or above FirstPropertyRole, named after
    // the property. That role's data must equal the property read on the record.
    for (int i = 0; i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        const int role = roles.key(property.name(), -1);
        QVERIFY2(role >= RecordListModel::FirstPropertyRole, property.name());
        QCOMPARE(model.data(first, role), property.readOnGadget(&v));
    }
    QCOMPARE(model.data(first, roles.key("plate")).toString(), QStringLiteral("ABC1D23"));
    QCOMPARE(model.data(first, roles.key("currentKm")).toInt(), 1200);
    // The status role yields "Revisao" for MAINTENANCE, the same value the property loop above
    // compared against.
    QCOMPARE(model.data(first, roles.key("status")).toString(), QStringLiteral("Revisao"));
    QCOMPARE(model.data(first, roles.key("fullName")).toString(), QStringLiteral("Fiat Strada"));
    // A photoUrl absent from the JSON reads back as an invalid QVariant, not as an empty string.
    QVERIFY(!model.data(first, roles.key("photoUrl")).isValid());

    QCOMPARE(roles.value(RecordListModel::RecordRole), QByteArray("record"));
    QCOMPARE(roles.value(RecordListModel::KeyRole), QByteArray("key"));
    QVERIFY(model.data(first, RecordListModel::RecordRole).value<Vehicle>() == v);
    QVERIFY(model.get(0).value<Vehicle>() == v);
    // get past the last row returns an invalid QVariant rather than failing.
    QVERIFY(!model.get(2).isValid());
    QCOMPARE(model.data(first, RecordListModel::KeyRole).toString(), QStringLiteral("7"));
    QCOMPARE(model.data(model.index(1), RecordListModel::KeyRole).toString(), QString());
    QCOMPARE(model.rowOfKey(QStringLiteral("7")), 0);
    QCOMPARE(model.rowOfKey(QStringLiteral("8")), -1);
    // An empty key never matches, even though row 1's key is empty.
    QCOMPARE(model.rowOfKey(QString()), -1);
}

void TestRecordList::filterAndOrder()
{
    Fleet fleet;
    QCOMPARE(fleet.plates(), initialPlates);
    QCOMPARE(fleet.filtered.property("count").toInt(), 3);
    // sourceRow maps a filter row to its index in the list, so both routes must give the same
    // record.
    for (int row = 0; row < fleet.filtered.count(); ++row)
        QVERIFY(fleet.list.at(fleet.filtered.sourceRow(row)) == fleet.filtered.get(row).value<Vehicle>());
    // Rows outside the filter give -1 from sourceRow and an invalid QVariant from get.
    QCOMPARE(fleet.filtered.sourceRow(3), -1);
    QVERIFY(!fleet.filtered.get(3).isValid());

    // Criteria given before the source apply as well.
    RecordFilterModel early;
    // Criteria given before setSourceModel still apply once the source arrives: three rows, with
    // DEF first.
    early.setFilter([&fleet](int row) { return fleet.matches(fleet.list.at(row)); });
    early.setLessThan([&fleet](int a, int b) { return fleet.less(fleet.list.at(a), fleet.list.at(b)); });
    early.setSourceModel(&fleet.model);
    QCOMPARE(early.count(), 3);
    QCOMPARE(early.get(0).value<Vehicle>().plate(), QStringLiteral("DEF"));

    QSignalSpy countChanged(&fleet.filtered, &RecordFilterModel::countChanged);
    // With no less-than, matching rows keep source order (ids 1, 3, 4). The count stays at three,
    // so countChanged does not fire.
    fleet.filtered.setLessThan({});
    QCOMPARE(fleet.plates(), (QStringList{QStringLiteral("MNO"), QStringLiteral("XYZ"), QStringLiteral("DEF")}));
    QCOMPARE(countChanged.count(), 0);
    // With no filter, all five rows show in source order, and countChanged fires once.
    fleet.filtered.setFilter({});
    QCOMPARE(fleet.plates(), (QStringList{QStringLiteral("MNO"), QStringLiteral("ABC"), QStringLiteral("XYZ"),
                                          QStringLiteral("DEF"), QStringLiteral("JKL")}));
    QCOMPARE(fleet.filtered.count(), 5);
    QCOMPARE(countChanged.count(), 1);
}

void TestRecordList::filterFollowsSourceRows_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QStringList>("plates");
    QTest::addColumn<QStringList>("expected");

    const auto list = [](QString text) { return text.split(u' ', Qt::SkipEmptyParts); };
    // MNO turns inactive. It was filter row 1, so one row leaves there.
    QTest::newRow("changed row stops matching")
        << "replace" << QByteArray(R"({"id":1,"plate":"MNO","status":"INACTIVE","currentKm":300})")
        << list(QStringLiteral("DEF XYZ")) << QStringList{QStringLiteral("remove 1-1")};
    // ABC turns active and sorts first, so it enters at row 0.
    QTest::newRow("changed row starts matching")
        << "replace" << QByteArray(R"({"id":2,"plate":"ABC","status":"ACTIVE","currentKm":100})")
        << list(QStringLiteral("ABC DEF MNO XYZ")) << QStringList{QStringLiteral("insert 0-0")};
    // PQR sorts between MNO and XYZ, so it enters at filter row 2.
    QTest::newRow("new matching row") << "append" << QByteArray(R"({"id":6,"plate":"PQR","status":"ACTIVE"})")
                                      << list(QStringLiteral("DEF MNO PQR XYZ"))
                                      << QStringList{QStringLiteral("insert 2-2")};
    // An inactive record stays out, so the filter emits nothing.
    QTest::newRow("new row not matching") << "prepend" << QByteArray(R"({"id":6,"plate":"AAA","status":"INACTIVE"})")
                                          << initialPlates << QStringList();
    // XYZ renamed AAA still matches but sorts first. The filter reports a change at row 0 and one
    // layout change with the sort hint, not a removal and an insertion.
    QTest::newRow("changed row sorts anew")
        << "replace" << QByteArray(R"({"id":3,"plate":"AAA","status":"ACTIVE","currentKm":600})")
        << list(QStringLiteral("AAA DEF MNO")) << QStringList{QStringLiteral("change 0-0"), QStringLiteral("sort")};
    // Only km changes, and the order is by plate, so DEF stays at row 0 with a single change.
    QTest::newRow("changed row stays")
        << "replace" << QByteArray(R"({"id":4,"plate":"DEF","status":"ACTIVE","currentKm":999})") << initialPlates
        << QStringList{QStringLiteral("change 0-0")};
}

void TestRecordList::filterFollowsSourceRows()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, record);
    QFETCH(QStringList, plates);
    QFETCH(QStringList, expected);

    Fleet fleet;
    // Only the filter model is logged here, not the source model under it.
    ModelLog log(&fleet.filtered);
    QSignalSpy countChanged(&fleet.filtered, &RecordFilterModel::countChanged);

    const Vehicle v = vehicle(record.toStdString());
    if (operation == u"replace")
        QVERIFY(fleet.list.replace(v));
    else if (operation == u"append")
        fleet.list.append(v);
    else
        fleet.list.prepend(v);

    QCOMPARE(fleet.plates(), plates);
    QCOMPARE(log.entries(), expected);
    QCOMPARE(fleet.filtered.count(), plates.size());
    // countChanged fires only when the number of shown rows differs from the initial three.
    QCOMPARE(countChanged.count(), plates.size() == initialPlates.size() ? 0 : 1);
}

void TestRecordList::refilterAppliesNewCriteria_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("activeOnly");
    QTest::addColumn<bool>("byKm");
    QTest::addColumn<QStringList>("plates");
    QTest::addColumn<bool>("rowsOnly"); // refilterRows: the order is the same, rows enter in place

    const auto list = [](QString text) { return text.split(u' ', Qt::SkipEmptyParts); };
    // Only MNO contains "N".
    QTest::newRow("narrower query") << "N" << true << false << list(QStringLiteral("MNO")) << false;
    QTest::newRow("wider filter") << "" << false << false << list(QStringLiteral("ABC DEF JKL MNO XYZ")) << false;
    QTest::newRow("other order") << "" << true << true << list(QStringLiteral("XYZ DEF MNO")) << false;
    // All five plates by km, highest first: XYZ 600, DEF 500, JKL 400, MNO 300, ABC 100.
    QTest::newRow("filter and order") << "" << false << true << list(QStringLiteral("XYZ DEF JKL MNO ABC")) << false;
    QTest::newRow("nothing matches") << "Q" << true << false << QStringList() << false;
    QTest::newRow("rows only: narrower query") << "N" << true << false << list(QStringLiteral("MNO")) << true;
    QTest::newRow("rows only: wider filter") << "" << false << false << list(QStringLiteral("ABC DEF JKL MNO XYZ"))
                                             << true;
    QTest::newRow("rows only: nothing matches") << "Q" << true << false << QStringList() << true;
}

void TestRecordList::refilterAppliesNewCriteria()
{
    QFETCH(QString, query);
    QFETCH(bool, activeOnly);
    QFETCH(bool, byKm);
    QFETCH(QStringList, plates);
    QFETCH(bool, rowsOnly);

    Fleet fleet;
    ModelLog log(&fleet.filtered);
    QSignalSpy countChanged(&fleet.filtered, &RecordFilterModel::countChanged);

    fleet.query = query;
    fleet.activeOnly = activeOnly;
    fleet.byKm = byKm;
    // Setting Fleet's fields changes nothing shown yet. The rows stay as they were until a
    // refilter.
    QCOMPARE(fleet.plates(), initialPlates);
    if (rowsOnly)
        fleet.filtered.refilterRows();
    else
        fleet.filtered.refilter();

    QCOMPARE(fleet.plates(), plates);
    QCOMPARE(fleet.filtered.count(), plates.size());
    QCOMPARE(countChanged.count(), plates.size() == initialPlates.size() ? 0 : 1);
    // Views keep their delegates: rows come and go, and a re-sort is announced as one.
    QVERIFY(!log.kinds().contains(QStringLiteral("reset")));
    QVERIFY(!log.kinds().contains(QStringLiteral("layout")));
}

void TestRecordList::listLifetime()
{
    auto list = std::make_unique<RecordList<Vehicle>>();
    list->replaceAll(vehicles(QStringLiteral("1a 2a")));
    RecordListModel model(list.get());
    RecordFilterModel filtered;
    filtered.setSourceModel(&model);
    QAbstractItemModelTester modelTester(&model, Fatal);
    QAbstractItemModelTester filteredTester(&filtered, Fatal);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy countChanged(&model, &RecordListModel::countChanged);
    QSignalSpy filteredCountChanged(&filtered, &RecordFilterModel::countChanged);

    // Destroying the list resets the model, clears its list pointer, and drops the counts of both
    // the model and the filter to 0, each emitting countChanged once.
    list.reset();
    QCOMPARE(reset.count(), 1);
    QVERIFY(!model.list());
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.count(), 0);
    QCOMPARE(countChanged.count(), 1);
    QVERIFY(!model.get(0).isValid());
    QCOMPARE(model.rowOfKey(QStringLiteral("1")), -1);
    QCOMPARE(filtered.count(), 0);
    QCOMPARE(filteredCountChanged.count(), 1);
    // A view bound before keeps finding its roles.
    QVERIFY(model.roleNames().values().contains("plate"));

    RecordList<Vehicle> other;
    other.replaceAll(vehicles(QStringLiteral("3a")));
    // Binding another list resets the model again. The filter follows its source, and a later
    // append reaches it in source order, since no less-than is set.
    model.setList(&other);
    QCOMPARE(reset.count(), 2);
    QCOMPARE(tokensOf(model), QStringList{QStringLiteral("3a")});
    QCOMPARE(filtered.count(), 1);
    other.append(vehicles(QStringLiteral("4a")).constFirst());
    QCOMPARE(tokensOf(filtered), (QStringList{QStringLiteral("3a"), QStringLiteral("4a")}));
}

void TestRecordList::computedRoles()
{
    RecordList<Vehicle> list;
    list.replaceAll(vehicles(QStringLiteral("1a 2b")));
    RecordListModel model;
    QString suffix = QStringLiteral("!");
    // The role is added before a list is bound. The lambda captures suffix by reference, so each
    // data() call uses the suffix's current value.
    model.addRole<Vehicle>("title", [&suffix](const Vehicle& v) { return QVariant(v.plate() + suffix); });
    model.setList(&list);
    QAbstractItemModelTester tester(&model, Fatal);
    const int role = model.roleNames().key("title", -1);
    // Computed roles are numbered above FirstPropertyRole, after the property roles.
    QVERIFY(role > RecordListModel::FirstPropertyRole);
    QCOMPARE(model.data(model.index(1), role).toString(), QStringLiteral("P2!"));

    // A change of the record reaches the role; a change of what else it reads is announced.
    list.replaceAll(vehicles(QStringLiteral("1a 3b")));
    QCOMPARE(model.data(model.index(1), role).toString(), QStringLiteral("P3!"));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    suffix = QStringLiteral("?");
    // invalidateRole emits a single dataChanged spanning every row (0 to 1) that names only that
    // role.
    model.invalidateRole("title");
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
    QCOMPARE(changed.first().at(1).toModelIndex().row(), 1);
    QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int>{role});
    QCOMPARE(model.data(model.index(0), role).toString(), QStringLiteral("P1?"));
    // An unknown role name emits nothing.
    model.invalidateRole("unknown");
    QCOMPARE(changed.count(), 1);
}

// The class is declared in this .cpp with Q_OBJECT, so its moc output must be included here.
// QTEST_MAIN runs each private slot as a test.
QTEST_MAIN(TestRecordList)
#include "tst_record_list.moc"
