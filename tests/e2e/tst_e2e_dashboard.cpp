// The administrators' dashboard over the demo data of a real veloma-server, through the page's
// state: every figure and chart of the year has content, a narrower period narrows the figures,
// the monthly costs add up to the period's total, and the executive view fills in.

#include "e2e_client.h"
#include "features/dashboard/dashboard_page_state.h"
#include "scripted_server.h"
#include "server_process.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Adds the fuelCost of each month's map; a month without that key adds 0.
double monthlyFuel(const DashboardSummary& summary)
{
    double sum = 0;
    for (const QVariant& month : summary.monthlyCosts())
        sum += month.toMap().value(u"fuelCost"_s).toDouble();
    return sum;
}

} // namespace

class TestE2eDashboard : public QObject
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

    void demoDashboard()
    {
        QTemporaryDir docs;
        E2eClient admin(m_server->baseUrl(), docs.path());
        runTask(admin.signIn(u"ADMIN"_s));
        DashboardPageState page;
        page.setStore(&admin.store());
        // Starts the first load, as the page would when it is created.
        page.componentComplete();
        // Polls the loading flag for up to a minute.
        QTRY_VERIFY_WITH_TIMEOUT(!page.loading(), 60000);
        QCOMPARE(page.status(), int(DashboardPageState::Ready));
        // The page opens on the current year.
        QCOMPARE(page.range(), int(DashboardPageState::ThisYear));

        const DashboardArea& area = *admin.store().dashboard();
        const DashboardSummary year = *area.summary();
        QVERIFY(year.activeVehicles() > 0);
        QVERIFY(year.totalFuelCost() > 0);
        QVERIFY(year.totalMaintenanceCost() > 0);
        QVERIFY(year.avgConsumption() > 0);
        QVERIFY(!page.alerts().isEmpty());
        // Both sides are compared in whole cents, so small floating-point differences between the
        // sum of the months and the total do not fail the test.
        QCOMPARE(qRound64(monthlyFuel(year) * 100), qRound64(year.totalFuelCost() * 100));
        for (const QVariantMap& chart : {page.monthlyChart(), page.costPerKmChart(), page.efficiencyChart(),
                                         page.utilizationChart()})
            QVERIFY(!chart.value(u"empty"_s).toBool());
        QVERIFY(page.departmentLegend().size() > 1);
        // The ranking holds exactly five entries.
        QCOMPARE(page.ranking().size(), 5);
        QVERIFY(!page.lineTotals().isEmpty());

        // Changing the range reloads the same area, whose summary is then replaced.
        page.setRange(DashboardPageState::ThisMonth);
        QTRY_VERIFY_WITH_TIMEOUT(!page.loading(), 60000);
        QCOMPARE(page.range(), int(DashboardPageState::ThisMonth));
        const DashboardSummary month = *area.summary();
        // The month's period begins on day 1.
        QCOMPARE(area.period()->from.day(), 1);
        QVERIFY(month.totalFuelCost() > 0);
        // Strictly less holds only while the demo data has fuel costs in other months of the year.
        QVERIFY(month.totalFuelCost() < year.totalFuelCost());
        // One month of costs, and it still adds up to the total.
        QCOMPARE(month.monthlyCosts().size(), 1);
        QCOMPARE(qRound64(monthlyFuel(month) * 100), qRound64(month.totalFuelCost() * 100));
        for (const QVariantMap& chart : {page.costPerKmChart(), page.utilizationChart()})
            QVERIFY(!chart.value(u"empty"_s).toBool());

        // The executive view loads on its own, with its own loading and failure flags.
        page.setView(DashboardPageState::Executive);
        QTRY_VERIFY_WITH_TIMEOUT(!page.executiveLoading(), 60000);
        QVERIFY(!page.executiveFailed());
        QVERIFY(page.executiveCards().first().toMap().value(u"value"_s).toInt() > 0);
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServerProcess> m_server;
};

QTEST_MAIN(TestE2eDashboard)
#include "tst_e2e_dashboard.moc"
