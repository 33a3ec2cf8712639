// The administrator's reports, budget and audit log against a real veloma-server with the demo data:
// both CSV files written to the documents folder and read back, the PDF of the period, a budget saved
// and shown, and the audit log read page by page to its end.

#include "e2e_client.h"
#include "features/admin/audit_log_page_state.h"
#include "features/reports/budget_page_state.h"
#include "features/reports/report_csv.h"
#include "features/reports/reports_page_state.h"
#include "scripted_server.h"
#include "server_process.h"

#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// An unreadable file gives an empty array, so the later startsWith checks fail instead of the test
// stopping.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestE2eReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // One server serves every test; each test signs in a fresh client with its own documents
        // folder.
        m_server = std::make_unique<ServerProcess>(ServerProcess::defaultBinary(QStringLiteral(VELOMA_SERVER_BIN)), m_dir.path());
        if (!m_server->binaryExists())
            QSKIP("veloma-server is not built");
        QVERIFY2(m_server->start(ServerOptions{}), qPrintable(m_server->lastError()));
    }

    void exportsThePeriod()
    {
        QTemporaryDir docs;
        E2eClient admin(m_server->baseUrl(), docs.path());
        runTask(admin.signIn(u"ADMIN"_s));
        ReportsPageState page;
        page.setStore(&admin.store());
        // The last 90 days must hold both refuellings and trips in the demo data, as checked
        // below.
        page.setPeriod(ReportsPageState::Last90Days);
        runTask(page.loadTask());
        QVERIFY2(page.loaded(), qPrintable(page.errorText()));
        const int fuelCount = int(page.fuelList().size());
        const int tripCount = int(page.tripList().size());
        QVERIFY(fuelCount > 0);
        QVERIFY(tripCount > 0);
        QVERIFY(!page.departmentList().isEmpty());

        // The two calls write both CSV files; savedPath keeps the path of the last one, the trips
        // file.
        QVERIFY(runTask(page.exportTask(true)));
        QVERIFY(runTask(page.exportTask(false)));
        const QByteArray fuel = readFile(docs.filePath(ReportCsv::kFuelFileName));
        const QByteArray trips = readFile(docs.filePath(ReportCsv::kTripsFileName));
        // Each file begins with the UTF-8 byte order mark and a header row ended by CRLF.
        QVERIFY(fuel.startsWith("\xEF\xBB\xBFPlaca,Motorista,Km,Litros,Valor,Status\r\n"));
        QVERIFY(trips.startsWith("\xEF\xBB\xBFPlaca,Motorista,Origem,Destino,Km inicial,Km final,Status\r\n"));
        // One line per record (no field of the demo data holds a line break).
        QCOMPARE(int(fuel.count("\r\n")), fuelCount);
        QCOMPARE(int(trips.count("\r\n")), tripCount);
        QVERIFY(!fuel.endsWith("\r\n"));
        QCOMPARE(page.savedPath(), QDir::toNativeSeparators(docs.filePath(ReportCsv::kTripsFileName)));

        QVERIFY(runTask(page.buildPreviewTask()));
        const QByteArray pdf = page.previewPdf();
        // A PDF begins with "%PDF".
        QVERIFY(pdf.startsWith("%PDF"));
    }

    void budgetSavedAndShown()
    {
        QTemporaryDir docs;
        E2eClient admin(m_server->baseUrl(), docs.path());
        runTask(admin.signIn(u"ADMIN"_s));
        BudgetPageState page;
        page.setStore(&admin.store());
        runTask(page.loadTask());
        page.openNew();
        page.form()->setDepartment(u"Secretaria de Testes"_s);
        // "12.500,00" must be saved as 12500.0.
        page.form()->setAmount(u"12.500,00"_s);
        QVERIFY2(runTask(page.saveTask()), qPrintable(page.form()->errorText()));

        // A second, fresh page state loads the budgets again, so the saved row is shown from the
        // store and not from the first page.
        BudgetPageState again;
        again.setStore(&admin.store());
        runTask(again.loadTask());
        const qsizetype row = again.rows().indexOfKey(u"Secretaria de Testes"_s);
        QVERIFY(row >= 0);
        QCOMPARE(again.rows().at(row).monthlyBudget, 12500.0);
        // The new department's percentage reads 0%.
        QCOMPARE(again.rows().at(row).percentText(), u"0%"_s);
    }

    void auditLogPagedToItsEnd()
    {
        QTemporaryDir docs;
        E2eClient admin(m_server->baseUrl(), docs.path());
        runTask(admin.signIn(u"ADMIN"_s));
        AuditLogPageState page;
        PagedListModel* model = page.entries();
        // The spy is connected before setStore, so the first load's loadFinished is caught.
        QSignalSpy finished(model, &PagedListModel::loadFinished);
        page.setStore(&admin.store());
        QVERIFY(finished.wait(20000));
        QVERIFY(model->total() > 0);
        int guard = 0;
        // The guard stops after 1000 fetches, so a model that keeps offering more cannot loop
        // forever.
        while (model->canFetchMore(QModelIndex()) && guard++ < 1000) {
            const int before = int(finished.size());
            model->fetchMore(QModelIndex());
            // finished.size() > before covers a load that finished within fetchMore itself;
            // otherwise the loop waits up to 20 seconds.
            QVERIFY(finished.size() > before || finished.wait(20000));
        }
        QVERIFY(!model->hasMore());
        QCOMPARE(model->rowCount(), model->total());
        // Distinct ids must equal the row count, so no entry was loaded twice across pages;
        // entries without an id all map to "-1".
        QSet<QString> keys;
        for (const AuditEntry& entry : page.entryModel().records())
            keys.insert(QString::number(entry.id().value_or(-1)));
        QCOMPARE(int(keys.size()), model->rowCount());
    }

private:
    // Declared before the server, so the server is destroyed before its folder is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<ServerProcess> m_server;
};

QTEST_MAIN(TestE2eReports)
#include "tst_e2e_reports.moc"
