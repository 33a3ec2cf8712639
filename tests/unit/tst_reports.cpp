/*
 * Unit tests for the reports and budget features: CSV cell guarding and quoting, figures grouped
 * by department, period ranges, budget percentages and amount parsing, and PDF output checked by
 * reading it back with pdftotext. The helpers in the anonymous namespace build FuelRecord, Trip
 * and Vehicle values with fixed defaults, so each test sets only the fields it checks. The
 * page-state tests start a FixtureStore from "reports.json" as admin, hand its store to the state
 * and run loadTask before they inspect, export or save. Network and file effects are then read
 * back from the fixture's recorded requests and its in-memory file map.
 */
#include "features/reports/budget_page_state.h"
#include "features/reports/report_csv.h"
#include "features/reports/report_figures.h"
#include "features/reports/report_pdf.h"
#include "features/reports/reports_page_state.h"
#include "data/store/reports_area.h"
#include "fixture_store.h"
#include "shared/widgets/badge_level.h"

#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {

// Status defaults to "Cadastrado" and the odometer to 1000, which is the Km value the CSV tests
// expect when none is given.
FuelRecord fuel(const QString& plate, const QString& driver, double liters, double total, const QString& status = QStringLiteral("Cadastrado"),
                int km = 1000)
{
    FuelRecord::Data d;
    // Derives the id from a hash of plate plus driver, reduced modulo 100000, plus the total in
    // cents; a total of 250.0 adds 25000.
    d.id = qHash(plate + driver) % 100000 + int(total * 100);
    d.plate = plate;
    d.driver = driver;
    d.liters = liters;
    d.total = total;
    d.status = status;
    d.odometerKm = km;
    return FuelRecord(d);
}

// Leaving endKm empty gives a trip with no end odometer, which the tests treat as still running;
// serverStatus stays empty unless a test passes one.
Trip trip(const QString& plate, int startKm, std::optional<int> endKm, const QString& origin = QStringLiteral("A"),
          const QString& destination = QStringLiteral("B"), std::optional<QString> serverStatus = std::nullopt)
{
    Trip::Data d;
    d.plate = plate;
    d.driver = QStringLiteral("Motorista");
    d.origin = origin;
    d.destination = destination;
    d.startKm = startKm;
    d.endKm = endKm;
    d.serverStatus = serverStatus;
    return Trip(d);
}

Vehicle vehicle(const QString& plate, const QString& department)
{
    Vehicle::Data d;
    d.plate = plate;
    d.department = department;
    return Vehicle(d);
}

// The text of each page of a PDF, as poppler reads it.
QStringList pdfPages(const QByteArray& pdf)
{
    // The temporary directory is removed when this function returns, so the file exists only while
    // pdftotext runs.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(pdf);
    // The file is closed before the tool starts so that every written byte is on disk when
    // pdftotext opens it.
    file.close();
    QProcess tool;
    // "-layout" keeps the column positions, which the header regular expression relies on, and "-"
    // sends the text to standard output.
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // A timeout or a nonzero exit yields an empty list, so the callers' page-count and text checks
    // fail instead of passing silently.
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return {};
    // pdftotext ends each page with a form feed, so the split leaves an empty piece after the last
    // page; the loop below drops it and any other blank trailing pieces.
    QStringList pages = QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The requests of a period (the store's own loads at sign-in ask without one).
QList<RecordedRequest> periodRequests(FixtureStore& fx, const char* path)
{
    // Keeps only the GET requests to the path whose query carries a "from" item, so counts and
    // range checks see period loads alone.
    QList<RecordedRequest> out;
    for (const RecordedRequest& r : fx.server().requests("GET", QString::fromLatin1(path)))
        if (QUrlQuery(r.query).hasQueryItem(QStringLiteral("from")))
            out << r;
    return out;
}

} // namespace

// Each private slot is one test case; a slot ending in _data supplies the rows that QFETCH reads
// in the slot of the same name.
class TestReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- CSV ----
    void csvTextCell_data()
    {
        // An apostrophe is put in front only when the first character is =, +, -, @, a tab or a
        // carriage return; the "inside only" row shows that a later "=" is left alone, and empty
        // text stays empty.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cell");
        QTest::newRow("plain") << "Joao" << "Joao";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("formula") << "=1+2" << "'=1+2";
        QTest::newRow("plus") << "+55 11" << "'+55 11";
        QTest::newRow("minus") << "-SUM(A1)" << "'-SUM(A1)";
        QTest::newRow("at") << "@cmd" << "'@cmd";
        QTest::newRow("tab") << "\tx" << "'\tx";
        QTest::newRow("carriage return") << "\rx" << "'\rx";
        QTest::newRow("inside only") << "a=b" << "a=b";
    }
    // Runs once for each row of csvTextCell_data and compares textCell's result with the expected
    // cell.
    void csvTextCell()
    {
        QFETCH(QString, text);
        QFETCH(QString, cell);
        QCOMPARE(ReportCsv::textCell(text), cell);
    }

    void csvField_data()
    {
        // A cell is wrapped in double quotes when it holds a comma, a double quote, a line feed or
        // a carriage return; inner quotes are doubled, and accented text passes through unchanged.
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "Saude" << "Saude";
        QTest::newRow("comma") << "Souza, Pedro" << "\"Souza, Pedro\"";
        QTest::newRow("quote") << "O \"Alemao\"" << "\"O \"\"Alemao\"\"\"";
        QTest::newRow("line feed") << "a\nb" << "\"a\nb\"";
        QTest::newRow("carriage return") << "a\rb" << "\"a\rb\"";
        QTest::newRow("accents stay") << "Sao Joao \u00e7" << "Sao Joao \u00e7";
        // field only quotes: an apostrophe already added by textCell stays, and the comma is what
        // forces the quotes.
        QTest::newRow("apostrophe then comma") << "'=a,b" << "\"'=a,b\"";
    }
    void csvField()
    {
        QFETCH(QString, cell);
        QFETCH(QString, written);
        QCOMPARE(ReportCsv::field(cell), written);
    }

    void csvDocumentHasBomCrlfAndNoTrailingBreak()
    {
        const QByteArray bytes = ReportCsv::document({{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("R$ 1"), QStringLiteral("\u00e7")}});
        // Expects the UTF-8 byte order mark EF BB BF first, CRLF between rows and no break after
        // the last one; "ç" becomes the two UTF-8 bytes C3 A7.
        QCOMPARE(bytes, QByteArray("\xEF\xBB\xBF" "a,b\r\nR$ 1,\xC3\xA7"));
    }

    void csvFuelRowsGuardTextButNotNumbers()
    {
        const QList<FuelRecord> records{fuel(QStringLiteral("ABC1D23"), QStringLiteral("=cmd|' /C calc'!A0"), 40.5, 250.0),
                                        fuel(QStringLiteral("DEF4G56"), QStringLiteral("Souza, \"Pedro\""), 10, 60.456, QStringLiteral("Rejeitado"), 300)};
        const QByteArray csv = ReportCsv::fuelCsv(records);
        // mid(3) drops the byte order mark; splitting on '\n' leaves the '\r' of each CRLF at the
        // end of every line but the last.
        const QList<QByteArray> lines = csv.mid(3).split('\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), QByteArray("Placa,Motorista,Km,Litros,Valor,Status\r"));
        // The formula-like driver gets the apostrophe but no quotes, since it has no comma or
        // double quote; the numbers are never guarded and are written with two decimals.
        QCOMPARE(lines.at(1), QByteArray("ABC1D23,'=cmd|' /C calc'!A0,1000,40.50,250.00,Cadastrado\r"));
        // The driver holds a comma and quotes, so it is quoted with its inner quotes doubled;
        // 60.456 is written as 60.46, and a "Rejeitado" record is still listed.
        QCOMPARE(lines.at(2), QByteArray("DEF4G56,\"Souza, \"\"Pedro\"\"\",300,10.00,60.46,Rejeitado"));
    }

    void csvTripRowsWithoutEndKm()
    {
        // The origin "-Garagem" starts with a minus, so it comes back guarded as "'-Garagem"; the
        // first trip has no end odometer.
        const QList<QStringList> rows = ReportCsv::tripRows({trip(QStringLiteral("ABC1D23"), 100, std::nullopt, QStringLiteral("-Garagem")),
                                                             trip(QStringLiteral("ABC1D23"), 100, 130, QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("OPEN"))});
        // One header row plus one row for each trip.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).join(QLatin1Char('|')), QStringLiteral("Placa|Motorista|Origem|Destino|Km inicial|Km final|Status"));
        // A trip with no end odometer gets an empty "Km final" cell and the status "Aberta".
        QCOMPARE(rows.at(1).join(QLatin1Char('|')), QStringLiteral("ABC1D23|Motorista|'-Garagem|B|100||Aberta"));
        // Lists decide by the end odometer, whatever the server's status.
        QCOMPARE(rows.at(2).join(QLatin1Char('|')), QStringLiteral("ABC1D23|Motorista|A|B|100|130|Finalizada"));
    }

    // ---- Figures ----
    void departmentsGroupInFirstMetOrder()
    {
        // AAA1111 appears twice, first with "Saude"; BBB2222 has an empty department and ZZZ0000
        // has no vehicle at all.
        const QList<Vehicle> vehicles{vehicle(QStringLiteral("AAA1111"), QStringLiteral("Saude")),
                                      vehicle(QStringLiteral("BBB2222"), QString()),
                                      vehicle(QStringLiteral("AAA1111"), QStringLiteral("Educacao"))};
        // The last record is "Rejeitado" and must not count: Saude ends with 2 records, not 3.
        const QList<FuelRecord> records{fuel(QStringLiteral("BBB2222"), QStringLiteral("x"), 10, 100),
                                        fuel(QStringLiteral("AAA1111"), QStringLiteral("x"), 20, 200),
                                        fuel(QStringLiteral("ZZZ0000"), QStringLiteral("x"), 5, 50),
                                        fuel(QStringLiteral("AAA1111"), QStringLiteral("y"), 30.25, 300),
                                        fuel(QStringLiteral("AAA1111"), QStringLiteral("z"), 99, 999, QStringLiteral("Rejeitado"))};
        const QList<DepartmentSpending> groups = ReportFigures::byDepartment(records, vehicles);
        // Three groups in the order their first record is met: the empty department from BBB2222,
        // then Saude, then "Indefinido" for the plate with no vehicle; "Educacao" never gets a
        // group.
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups.at(0).name, QString());
        QCOMPARE(groups.at(0).title(), QStringLiteral("Sem secretaria"));
        QCOMPARE(groups.at(0).detail(), QStringLiteral("1 abastecimento \u2022 10.0 L"));
        QCOMPARE(groups.at(1).name, QStringLiteral("Saude"));
        QCOMPARE(groups.at(1).count, 2);
        // The liters 20 + 30.25 = 50.25 are shown with one decimal as 50.3, and the totals 200 +
        // 300 give R$ 500.00.
        QCOMPARE(groups.at(1).detail(), QStringLiteral("2 abastecimentos \u2022 50.3 L"));
        QCOMPARE(groups.at(1).totalText(), QStringLiteral("R$ 500.00"));
        QCOMPARE(groups.at(2).name, QStringLiteral("Indefinido"));
        QCOMPARE(groups.at(2).totalText(), QStringLiteral("R$ 50.00"));
    }

    // Unlike the CSV lists, the summary counts a trip as open when the server says "OPEN", even
    // though it has an end odometer.
    void summaryLeavesRejectedOutAndCountsServerOpenTrips()
    {
        const QList<FuelRecord> records{fuel(QStringLiteral("A"), QStringLiteral("x"), 10, 100),
                                        fuel(QStringLiteral("A"), QStringLiteral("y"), 20, 250.5, QStringLiteral("Pendente")),
                                        fuel(QStringLiteral("A"), QStringLiteral("z"), 40, 400, QStringLiteral("Rejeitado"))};
        const QList<Trip> trips{trip(QStringLiteral("A"), 1, std::nullopt), trip(QStringLiteral("A"), 1, 9, {}, {}, QStringLiteral("OPEN")),
                                trip(QStringLiteral("A"), 1, 9, {}, {}, QStringLiteral("COMPLETED"))};
        // "Pendente" counts but "Rejeitado" does not: 2 records, 10 + 20 = 30 liters, 100 + 250.5
        // = 350.5; of the 3 trips, the one with no end odometer and the one marked "OPEN" make the
        // 2 open trips.
        const ReportFigures::Summary s = ReportFigures::summarize(records, trips);
        QCOMPARE(s.fuelCount, 2);
        QCOMPARE(s.rejectedCount, 1);
        QCOMPARE(s.liters, 30.0);
        QCOMPARE(s.total, 350.5);
        QCOMPARE(s.tripCount, 3);
        QCOMPARE(s.openTrips, 2);
    }

    void tripLine_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("line");
        // An end of -1 stands for no end odometer, which gives "em andamento" instead of a
        // distance.
        QTest::newRow("open") << 100 << -1 << QStringLiteral("Centro \u2192 Posto | em andamento");
        // The distance is the end minus the start: 142 - 100 = 42 km.
        QTest::newRow("finished") << 100 << 142 << QStringLiteral("Centro \u2192 Posto | 42 km");
    }
    void tripLine()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, line);
        const Trip t = trip(QStringLiteral("A"), start, end < 0 ? std::nullopt : std::optional<int>(end), QStringLiteral("Centro"),
                            QStringLiteral("Posto"));
        QCOMPARE(ReportFigures::tripLine(t), line);
    }

    void periods_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // ThisMonth runs from the first of the month to today, inclusive.
        QTest::newRow("this month") << int(ReportsPageState::ThisMonth) << QDate(2026, 12, 15) << QDate(2026, 12, 1) << QDate(2026, 12, 15);
        // LastMonth in January wraps to December of the year before.
        QTest::newRow("last month, january") << int(ReportsPageState::LastMonth) << QDate(2027, 1, 3) << QDate(2026, 12, 1) << QDate(2026, 12, 31);
        // 2028 is a leap year, so February ends on the 29th; asking on March 31 still gives all of
        // February.
        QTest::newRow("last month, march") << int(ReportsPageState::LastMonth) << QDate(2028, 3, 31) << QDate(2028, 2, 1) << QDate(2028, 2, 29);
        // Ninety days including today: September 17 to 30 is 14 days, October 31, November 30 and
        // December 1 to 15 is 15, which adds up to 90.
        QTest::newRow("90 days") << int(ReportsPageState::Last90Days) << QDate(2026, 12, 15) << QDate(2026, 9, 17) << QDate(2026, 12, 15);
        QTest::newRow("year") << int(ReportsPageState::ThisYear) << QDate(2026, 12, 15) << QDate(2026, 1, 1) << QDate(2026, 12, 15);
    }
    void periods()
    {
        QFETCH(int, period);
        QFETCH(QDate, today);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        const auto range = ReportsPageState::rangeOf(ReportsPageState::Period(period), today);
        QCOMPARE(range.first, from);
        QCOMPARE(range.second, to);
    }

    void summaryColumns()
    {
        // The breakpoint lies between 600 and 601: a width of 600 still gets 2 columns.
        QCOMPARE(ReportsPageState::summaryColumns(600), 2);
        QCOMPARE(ReportsPageState::summaryColumns(601), 4);
    }

    // ---- PDF ----
    void pdfRepeatsHeaderOnEveryPageAndSaysWhenCut()
    {
        // 120 fuel records, of which only the first is rejected; plates are padded to four digits,
        // PLC0000 to PLC0119, so a search for PLC0050 cannot also match PLC0049.
        ReportPdf::Input input;
        for (int i = 0; i < 120; ++i)
            input.fuelRecords << fuel(QStringLiteral("PLC%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("Motorista %1").arg(i), 10, 100,
                                      i == 0 ? QStringLiteral("Rejeitado") : QStringLiteral("Cadastrado"));
        // Odd-numbered trips get an end odometer of 130, so 30 of the 60 stay open.
        for (int i = 0; i < 60; ++i)
            input.trips << trip(QStringLiteral("TRP%1").arg(i, 4, 10, QLatin1Char('0')), 100, i % 2 ? std::optional<int>(130) : std::nullopt);
        input.periodText = QStringLiteral("01/12/2026 a 15/12/2026");
        const QByteArray bytes = ReportPdf::pdf(input, QPageLayout::Portrait);
        QVERIFY(bytes.startsWith("%PDF"));
        const QStringList pages = pdfPages(bytes);
        QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
        const QString all = pages.join(QLatin1Char('\n'));
        // simplified() folds the spacing of the -layout output into single spaces, so a summary
        // spread over columns can be matched as one string.
        const QString flat = all.simplified();
        QVERIFY(all.contains(QStringLiteral("Veloma - Relatorio Geral")));
        QVERIFY(all.contains(QStringLiteral("Periodo: 01/12/2026 a 15/12/2026")));
        // The summary counts every record; the tables are cut.
        QVERIFY2(flat.contains(QStringLiteral("Abastecimentos: 119 Litros: 1190.00 Valor total: R$ 11900.00 Rejeitados: 1")), qPrintable(all.left(600)));
        QVERIFY(flat.contains(QStringLiteral("Viagens: 60 Em andamento: 30")));
        // Each table is cut at 50 rows and counts all of its records in the note, the rejected
        // fuel record included; the rows kept are the first 50 in input order.
        QVERIFY(all.contains(QStringLiteral("50 de 120 registros")));
        QVERIFY(all.contains(QStringLiteral("50 de 60 registros")));
        QVERIFY(all.contains(QStringLiteral("PLC0049")));
        QVERIFY(!all.contains(QStringLiteral("PLC0050")));
        QVERIFY(all.contains(QStringLiteral("TRP0049")));
        QVERIFY(!all.contains(QStringLiteral("TRP0050")));
        // Every page carries a table's header row (the fuel table runs over the first pages, the trips after).
        static const QRegularExpression header(QStringLiteral("Placa\\s+Motorista\\s+(Km\\s+Litros\\s+Valor|Origem\\s+Destino\\s+Km)\\s+Status"));
        for (qsizetype p = 0; p < pages.size(); ++p)
            QVERIFY2(header.match(pages.at(p)).hasMatch(), qPrintable(QStringLiteral("page %1 has no header row").arg(p + 1)));
    }

    void pdfLandscapeIsWiderThanTall()
    {
        ReportPdf::Input input;
        // A single fuel record and no trips.
        input.fuelRecords << fuel(QStringLiteral("ABC1D23"), QStringLiteral("Joao"), 10, 100);
        const QByteArray portrait = ReportPdf::pdf(input, QPageLayout::Portrait);
        const QByteArray landscape = ReportPdf::pdf(input, QPageLayout::Landscape);
        // 595 points is the width of an A4 page in portrait; in landscape, the long side of 841 or
        // 842 points becomes the width.
        QVERIFY(portrait.contains("/MediaBox [0 0 595") );
        QVERIFY(landscape.contains("/MediaBox [0 0 841") || landscape.contains("/MediaBox [0 0 842"));
        // Even with no trips in the input, the text read back must not contain "Nenhum".
        QVERIFY(pdfPages(portrait).join(QString()).contains(QStringLiteral("Nenhum")) == false);
    }

    // ---- The page state against the store ----
    void loadsThePeriodFromTheServer()
    {
        // The expected dates below are the ones rangeOf gives for ThisMonth on 2026-12-15.
        FixtureStore fx(QStringLiteral("reports.json"));
        fx.start(UserRole::admin);
        ReportsPageState state;
        state.setStore(fx.store());
        runTask(state.loadTask());
        QVERIFY(state.loaded());
        QCOMPARE(state.errorText(), QString());
        const QList<RecordedRequest> asked = periodRequests(fx, "/api/fuel-records");
        // Exactly one fuel request has a period; the store's loads at sign-in have no "from" and
        // are filtered out.
        QCOMPARE(asked.size(), 1);
        const QUrlQuery query(asked.first().query);
        QCOMPARE(query.queryItemValue(QStringLiteral("from")), QStringLiteral("2026-12-01"));
        QCOMPARE(query.queryItemValue(QStringLiteral("to")), QStringLiteral("2026-12-15"));
        QCOMPARE(QUrlQuery(periodRequests(fx, "/api/trips").last().query).queryItemValue(QStringLiteral("from")),
                 QStringLiteral("2026-12-01"));
        // Four records, one of them rejected, so the totals rest on three.
        QCOMPARE(state.fuelCountText(), QStringLiteral("4 registros"));
        QCOMPARE(state.tripCountText(), QStringLiteral("2 viagens"));
        QCOMPARE(state.totalFuelText(), QStringLiteral("R$ 560.50"));
        QCOMPARE(state.litersText(), QStringLiteral("90.5 L"));
        QCOMPARE(state.openTripsText(), QStringLiteral("1"));
        QCOMPARE(state.rejectedText(), QStringLiteral("1 abastecimento rejeitado nao entra nos totais"));
        QStringList departments;
        for (const DepartmentSpending& d : state.departmentList())
            departments << d.name + QLatin1Char('=') + d.totalText();
        // Groups keep the order of first appearance; the empty name is the group with no
        // department.
        QCOMPARE(departments, (QStringList{QStringLiteral("Saude=R$ 250.00"), QStringLiteral("=R$ 190.50"), QStringLiteral("Indefinido=R$ 120.00")}));

        // Another period asks again with its own range.
        state.setPeriod(ReportsPageState::LastMonth);
        runTask(state.loadTask());
        // The newest fuel request is the reload for the new period, so no filtering is needed
        // here.
        const QUrlQuery again(fx.server().requests("GET", "/api/fuel-records").last().query);
        // LastMonth from 2026-12-15 is all of November.
        QCOMPARE(again.queryItemValue(QStringLiteral("from")), QStringLiteral("2026-11-01"));
        QCOMPARE(again.queryItemValue(QStringLiteral("to")), QStringLiteral("2026-11-30"));
    }

    void readsEveryPageOfALargePeriod()
    {
        FixtureStore fx(QStringLiteral("reports.json"));
        fx.start(UserRole::admin);
        // Builds one page of JSON with count items whose ids go down from first, plus
        // totalElements; the ids are 5000 to 4998, 4997 to 4995, then 4994, so no two records
        // share an id.
        auto page = [](int first, int count, int total) {
            QVariantList content;
            for (int i = 0; i < count; ++i)
                content << QVariantMap{{QStringLiteral("id"), first - i}, {QStringLiteral("vehicle"), QVariantMap{{QStringLiteral("plate"), QStringLiteral("ABC1D23")}}},
                                       {QStringLiteral("driverName"), QStringLiteral("J")}, {QStringLiteral("liters"), 1.0},
                                       {QStringLiteral("totalValue"), 2.0}, {QStringLiteral("odometerKm"), 1}, {QStringLiteral("status"), QStringLiteral("APPROVED")}};
            return QJsonDocument::fromVariant(QVariantMap{{QStringLiteral("content"), content}, {QStringLiteral("totalElements"), total}})
                .toJson(QJsonDocument::Compact);
        };
        // A server whose pages are smaller than asked for: the total decides when to stop.
        fx.server().on("GET", "/api/fuel-records",
                       {ScriptedAnswer::json(200, page(5000, 3, 7)), ScriptedAnswer::json(200, page(4997, 3, 7)),
                        ScriptedAnswer::json(200, page(4994, 1, 7))});
        // 3 + 3 + 1 items make 7, matching the total of 7, so the store asks exactly three times
        // even though each page is smaller than requested.
        ReportsPageState state;
        state.setStore(fx.store());
        QSignalSpy progress(fx.store()->reports(), &ReportsArea::loadProgress);
        runTask(state.loadTask());
        QCOMPARE(periodRequests(fx, "/api/fuel-records").size(), 3);
        QCOMPARE(state.fuelList().size(), 7);
        // Seven records at R$ 2 each give R$ 14.00.
        QCOMPARE(state.totalFuelText(), QStringLiteral("R$ 14.00"));
        QVERIFY(!progress.isEmpty());
        // The third loadProgress signal, sent after the last page, carries 7 and 7.
        QCOMPARE(progress.at(2).at(0).toInt(), 7);
        QCOMPARE(progress.at(2).at(1).toInt(), 7);
    }

    void failedReloadKeepsWhatIsShown()
    {
        FixtureStore fx(QStringLiteral("reports.json"));
        fx.start(UserRole::admin);
        ReportsPageState state;
        state.setStore(fx.store());
        runTask(state.loadTask());
        // Only the second load fails, and only for trips; fuel is still answered by the fixture.
        fx.answer(QStringLiteral("GET"), QStringLiteral("/api/trips"), 500, QVariantMap{{QStringLiteral("message"), QStringLiteral("Falhou")}});
        runTask(state.loadTask());
        // The state stays loaded and shows the server's message, while the lists from the first
        // load (4 fuel records, 2 trips) remain.
        QVERIFY(state.loaded());
        QCOMPARE(state.errorText(), QStringLiteral("Falhou"));
        QCOMPARE(state.fuelList().size(), 4);
        QCOMPARE(state.tripList().size(), 2);
    }

    void exportsWriteEveryRecordIntoTheDocumentsFolder()
    {
        FixtureStore fx(QStringLiteral("reports.json"));
        fx.start(UserRole::admin);
        ReportsPageState state;
        state.setStore(fx.store());
        runTask(state.loadTask());
        QSignalSpy saved(&state, &ReportsPageState::fileSaved);
        // true writes the fuel CSV and false the trips CSV, both into the fake documents folder of
        // the fixture's file map.
        QVERIFY(runTask(state.exportTask(true)));
        QVERIFY(runTask(state.exportTask(false)));
        const QByteArray fuelCsv = fx.files().files.value(QStringLiteral("/fake/documents/abastecimentos.csv"));
        QVERIFY(fuelCsv.startsWith("\xEF\xBB\xBFPlaca,Motorista,Km,Litros,Valor,Status\r\n"));
        // A header and four records make five lines joined by four CRLFs, with none after the last
        // line.
        QCOMPARE(fuelCsv.count("\r\n"), 4);
        // The driver is first guarded with an apostrophe and then quoted, because it contains
        // double quotes, which are doubled.
        QVERIFY(fuelCsv.contains("DEF4G56,\"'=HYPERLINK(\"\"x\"\")\",30300,30.50,190.50,Pendente"));
        QVERIFY(fuelCsv.contains("ZZZ9Z99,\"Souza, Pedro\",1000,20.00,120.00,Cadastrado"));
        // The rejected record is exported too, and it is the last line.
        QVERIFY(fuelCsv.endsWith("47800,50.00,999.00,Rejeitado"));
        const QByteArray tripsCsv = fx.files().files.value(QStringLiteral("/fake/documents/viagens.csv"));
        // An open trip leaves "Km final" empty; the destination with a comma is quoted.
        QVERIFY(tripsCsv.contains("ABC1D23,Joao Carlos Souza,Prefeitura,\"Hospital, Ala B\",48100,,Aberta\r\n"));
        QVERIFY(tripsCsv.endsWith("30400,30425,Finalizada"));
        QCOMPARE(saved.size(), 2);
        // The second export's path replaces the first one in savedPath.
        QCOMPARE(saved.last().at(0).toString(), QStringLiteral("Salvo em /fake/documents/viagens.csv"));
        QCOMPARE(state.savedPath(), QStringLiteral("/fake/documents/viagens.csv"));
    }

    void failedExportSaysWhyAndKeepsTheOldFile()
    {
        FixtureStore fx(QStringLiteral("reports.json"));
        fx.start(UserRole::admin);
        // Seeds an existing file so the test can prove that a failed write leaves it untouched.
        fx.files().files.insert(QStringLiteral("/fake/documents/abastecimentos.csv"), QByteArray("old"));
        ReportsPageState state;
        state.setStore(fx.store());
        runTask(state.loadTask());
        fx.files().failWrites = true;
        QSignalSpy messages(&state, &ReportsPageState::message);
        // The export returns false, sends exactly one message naming the path, and clears the
        // exporting flag.
        QVERIFY(!runTask(state.exportTask(true)));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().at(0).toString(), QStringLiteral("Erro: nao foi possivel gravar /fake/documents/abastecimentos.csv"));
        QCOMPARE(fx.files().files.value(QStringLiteral("/fake/documents/abastecimentos.csv")), QByteArray("old"));
        QVERIFY(!state.exporting());
    }

    void previewIsARealPdfOfThePeriod()
    {
        FixtureStore fx(QStringLiteral("reports.json"));
        fx.start(UserRole::admin);
        ReportsPageState state;
        state.setStore(fx.store());
        runTask(state.loadTask());
        QVERIFY(runTask(state.buildPreviewTask()));
        QVERIFY(state.hasPreview());
        // The preview of this period fits on one page.
        QCOMPARE(state.previewPages()->rowCount(), 1);
        const QString source = state.previewPages()->data(state.previewPages()->index(0, 0),
                                                           state.previewPages()->roleNames().key("source")).toString();
        QVERIFY(source.startsWith(QStringLiteral("data:image/png;base64,")));
        // mid(22) skips the 22 characters of "data:image/png;base64," before decoding the image.
        const QImage page = QImage::fromData(QByteArray::fromBase64(source.mid(22).toLatin1()), "PNG");
        QCOMPARE(page.width(), ReportsPageState::kPreviewWidth);
        // A portrait page is rendered at kPreviewWidth wide and comes out taller than wide.
        QVERIFY(page.height() > page.width());
        // Paper, not a transparent or black sheet.
        QCOMPARE(page.pixelColor(5, 5), QColor(Qt::white));
        const QString text = pdfPages(state.previewPdf()).join(QLatin1Char('\n')).simplified();
        // Three counted records, one rejected, 90.50 L; the same figures the page shows.
        QVERIFY2(text.contains(QStringLiteral("Abastecimentos: 3 Litros: 90.50 Valor total: R$ 560.50 Rejeitados: 1")), qPrintable(text.left(400)));
        QVERIFY(text.contains(QStringLiteral("Periodo: 01/12/2026 a 15/12/2026")));
        // The orientation changed: the preview is built again, wider than tall.
        state.setLandscape(true);
        QVERIFY(runTask(state.buildPreviewTask()));
        const QString wide = state.previewPages()->data(state.previewPages()->index(0, 0),
                                                         state.previewPages()->roleNames().key("source")).toString();
        const QImage landscape = QImage::fromData(QByteArray::fromBase64(wide.mid(22).toLatin1()), "PNG");
        QVERIFY(landscape.width() > landscape.height());
    }
    // ---- Budget ----
    void budgetFigures_data()
    {
        QTest::addColumn<double>("spent");
        QTest::addColumn<double>("budget");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("level");
        // With no budget the percentage and the fraction are both 0 and the level stays Ok.
        QTest::newRow("no budget") << 500.0 << 0.0 << "0%" << 0.0 << int(BadgeLevel::Ok);
        // 60% is still Ok, 70% and 80% are Warning, and 85% is Danger.
        QTest::newRow("60") << 600.0 << 1000.0 << "60%" << 0.6 << int(BadgeLevel::Ok);
        QTest::newRow("70") << 700.0 << 1000.0 << "70%" << 0.7 << int(BadgeLevel::Warning);
        QTest::newRow("80") << 800.0 << 1000.0 << "80%" << 0.8 << int(BadgeLevel::Warning);
        QTest::newRow("85") << 850.0 << 1000.0 << "85%" << 0.85 << int(BadgeLevel::Danger);
        // The text shows the full 150%, while fraction stops at 1.0.
        QTest::newRow("150") << 1500.0 << 1000.0 << "150%" << 1.0 << int(BadgeLevel::Danger);
    }
    void budgetFigures()
    {
        QFETCH(double, spent);
        QFETCH(double, budget);
        QFETCH(QString, percent);
        QFETCH(double, fraction);
        QFETCH(int, level);
        BudgetRow row;
        row.spent = spent;
        row.monthlyBudget = budget;
        QCOMPARE(row.percentText(), percent);
        QCOMPARE(row.fraction(), fraction);
        QCOMPARE(row.level(), level);
    }

    void budgetTotalLine()
    {
        // Amounts are shown as whole reais: 850.4 becomes 850, and 850 of 1000 is 85%.
        QCOMPARE(BudgetFigures::totalLine(0, 0), QStringLiteral("R$ 0 / R$ 0 (0%)"));
        QCOMPARE(BudgetFigures::totalLine(850.4, 1000), QStringLiteral("R$ 850 / R$ 1000 (85%)"));
    }

    void budgetAmounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        // Accepts a point or a comma as the decimal mark, dots as thousands separators before a
        // decimal comma, and an "R$ " prefix.
        QTest::newRow("whole") << "15000" << 15000.0;
        QTest::newRow("point") << "1500.50" << 1500.5;
        QTest::newRow("comma") << "1500,5" << 1500.5;
        QTest::newRow("grouped") << "1.500,50" << 1500.5;
        QTest::newRow("currency") << "R$ 200" << 200.0;
        QTest::newRow("zero") << "0" << 0.0;
        // A value of -1 marks text that must be rejected: empty, negative, words, a comma before a
        // decimal point, or an exponent.
        QTest::newRow("empty") << "" << -1.0;
        QTest::newRow("negative") << "-10" << -1.0;
        QTest::newRow("words") << "mil" << -1.0;
        QTest::newRow("two separators") << "1,500.50" << -1.0;
        QTest::newRow("exponent") << "1e5" << -1.0;
    }
    void budgetAmounts()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        const std::optional<double> read = BudgetForm::readAmount(text);
        // Rejected rows expect no value at all; accepted rows must read exactly the given number.
        if (value < 0)
            QVERIFY(!read);
        else
            QCOMPARE(read, std::optional<double>(value));
    }

    void budgetSpendingLeavesOutRejectedAndUnknownPlates()
    {
        const QList<Vehicle> vehicles{vehicle(QStringLiteral("AAA1111"), QStringLiteral("Saude"))};
        const QHash<QString, double> spending = BudgetFigures::spendingByDepartment(
            {fuel(QStringLiteral("AAA1111"), QStringLiteral("x"), 1, 100), fuel(QStringLiteral("AAA1111"), QStringLiteral("y"), 1, 900, QStringLiteral("Rejeitado")),
             fuel(QStringLiteral("ZZZ0000"), QStringLiteral("x"), 1, 50)},
            vehicles);
        // The rejected R$ 900 and the R$ 50 on a plate with no vehicle are both left out, leaving
        // only Saude with 100.
        QCOMPARE(spending.size(), 1);
        QCOMPARE(spending.value(QStringLiteral("Saude")), 100.0);
    }

    void budgetPageComparesTheMonthsSpending()
    {
        FixtureStore fx(QStringLiteral("reports.json"));
        fx.start(UserRole::admin);
        BudgetPageState state;
        state.setStore(fx.store());
        runTask(state.loadTask());
        // Budgets are asked for by year, and fuel for the current month up to today.
        QCOMPARE(QUrlQuery(fx.server().requests("GET", "/api/budgets").last().query).queryItemValue(QStringLiteral("year")),
                 QStringLiteral("2026"));
        const QUrlQuery month(fx.server().requests("GET", "/api/fuel-records").last().query);
        QCOMPARE(month.queryItemValue(QStringLiteral("from")), QStringLiteral("2026-12-01"));
        QCOMPARE(month.queryItemValue(QStringLiteral("to")), QStringLiteral("2026-12-15"));
        QCOMPARE(state.rows().size(), 2);
        QCOMPARE(state.rows().at(0).department, QStringLiteral("Saude"));
        QCOMPARE(state.rows().at(0).spent, 250.0);
        // Saude has spent 250, shown as 25%; the second row shows 0%.
        QCOMPARE(state.rows().at(0).percentText(), QStringLiteral("25%"));
        QCOMPARE(state.rows().at(1).percentText(), QStringLiteral("0%"));
        QCOMPARE(state.totalText(), QStringLiteral("R$ 250 / R$ 1000 (25%)"));
    }

    void budgetSaveSendsTheYearAndAFailureKeepsTheEntries()
    {
        FixtureStore fx(QStringLiteral("reports.json"));
        fx.start(UserRole::admin);
        BudgetPageState state;
        state.setStore(fx.store());
        runTask(state.loadTask());
        BudgetForm& form = *state.form();
        state.openNew();
        // The spaces around " Obras " are expected to be trimmed in the request body.
        form.setDepartment(QStringLiteral(" Obras "));
        form.setAmount(QStringLiteral("abc"));
        // An amount that cannot be read stops the save before any request: no POST is sent and the
        // form shows an amount error.
        QVERIFY(!runTask(state.saveTask()));
        QVERIFY(!form.amountError().isEmpty());
        QCOMPARE(fx.server().count("POST", "/api/budgets"), 0);

        // The next POST is answered with 422 and a message.
        fx.answer(QStringLiteral("POST"), QStringLiteral("/api/budgets"), 422, QVariantMap{{QStringLiteral("message"), QStringLiteral("Ano invalido")}});
        form.setAmount(QStringLiteral("1.500,50"));
        QVERIFY(!runTask(state.saveTask()));
        // After the failure the form stays open with the server's message and the amount as typed.
        QVERIFY(form.isOpen());
        QCOMPARE(form.errorText(), QStringLiteral("Erro ao salvar: Ano invalido"));
        QCOMPARE(form.amount(), QStringLiteral("1.500,50"));
        const Json sent = Json::parse(fx.server().requests("POST", "/api/budgets").last().body.toStdString());
        QCOMPARE(QString::fromStdString(sent.at("department").get<std::string>()), QStringLiteral("Obras"));
        QCOMPARE(sent.at("year").get<int>(), 2026);
        // "1.500,50" is sent as the number 1500.5, along with the current year, 2026.
        QCOMPARE(sent.at("monthlyBudget").get<double>(), 1500.5);

        // The POST now succeeds, which closes the form and reloads the budgets once.
        fx.answer(QStringLiteral("POST"), QStringLiteral("/api/budgets"), 201, QVariantMap{{QStringLiteral("id"), 3}});
        const int loadsBefore = fx.server().count("GET", "/api/budgets");
        QVERIFY(runTask(state.saveTask()));
        QVERIFY(!form.isOpen());
        QCOMPARE(fx.server().count("GET", "/api/budgets"), loadsBefore + 1);
    }
};

// QTEST_MAIN provides main(); the class is declared in this .cpp with Q_OBJECT, so its moc output
// is included right below.
QTEST_MAIN(TestReports)
#include "tst_reports.moc"
