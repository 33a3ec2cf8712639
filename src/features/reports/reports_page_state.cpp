/*
 * Drives the reports page. loadTask reads the period's records through the store's reports area,
 * counts the summary and the department spending on a worker thread, and then fills the record
 * lists that the QML models show. CSV export, the PDF preview, saving and printing all work from
 * those loaded lists. Generation counters discard the results of loads and previews that a newer
 * call has overtaken. A QPointer to itself checks after every await that the object still exists.
 * Loading starts only once componentComplete has run and a store is set; changing the store or the
 * period after that reloads.
 */
#include "reports_page_state.h"

#include "data/api_exception.h"
#include "data/device_facilities.h"
#include "data/error_message.h"
#include "data/store/reports_area.h"
#include "platform/clock.h"
#include "report_csv.h"
#include "shared/widgets/badge_level.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <QtConcurrent>

// Each model shows one RecordList; the added roles are computed from each item whenever the view
// asks for them.
ReportsPageState::ReportsPageState(QObject* parent) : QObject(parent)
{
    m_departmentModel.setList(&m_departments);
    m_fuelModel.setList(&m_fuel);
    m_fuelModel.addRole<FuelRecord>("title", [](const FuelRecord& r) {
        return QVariant(r.plate() + QStringLiteral(" \u2014 ") + r.driver());
    });
    m_fuelModel.addRole<FuelRecord>("line", [](const FuelRecord& r) { return QVariant(ReportFigures::fuelLine(r)); });
    // "Cadastrado" maps to Ok, "Rejeitado" to Danger, and any other status to Warning.
    m_fuelModel.addRole<FuelRecord>("badgeLevel", [](const FuelRecord& r) {
        if (r.status() == QStringLiteral("Cadastrado"))
            return QVariant(int(BadgeLevel::Ok));
        if (r.status() == QStringLiteral("Rejeitado"))
            return QVariant(int(BadgeLevel::Danger));
        return QVariant(int(BadgeLevel::Warning));
    });
    m_previewModel.setList(&m_previewPages);
    m_tripModel.setList(&m_trips);
    m_tripModel.addRole<Trip>("title", [](const Trip& t) { return QVariant(t.plate() + QStringLiteral(" \u2014 ") + t.driver()); });
    m_tripModel.addRole<Trip>("line", [](const Trip& t) { return QVariant(ReportFigures::tripLine(t)); });
    m_tripModel.addRole<Trip>("statusLabel", [](const Trip& t) { return QVariant(ReportFigures::tripStatusLabel(t)); });
    // Uses the same end-odometer test as tripStatusLabel, so "open" and "Aberta" always agree.
    m_tripModel.addRole<Trip>("open", [](const Trip& t) { return QVariant(!t.endKm().has_value()); });
}

ReportsPageState::~ReportsPageState()
{
    // Detaches each model from its list before the members are destroyed.
    m_previewModel.setList(nullptr);
    m_departmentModel.setList(nullptr);
    m_fuelModel.setList(nullptr);
    m_tripModel.setList(nullptr);
}

// ---- Rules -------------------------------------------------------------------------------------

std::pair<QDate, QDate> ReportsPageState::rangeOf(Period period, QDate today)
{
    // Counted from the 18th of a month: ThisMonth runs from the 1st to the 18th, LastMonth from
    // the 1st to the last day of the previous month, Last90Days covers today and the 89 days
    // before it, and ThisYear runs from the first of January. An unknown value falls back to
    // ThisMonth.
    const QDate monthStart(today.year(), today.month(), 1);
    switch (period) {
    case LastMonth: {
        const QDate start = monthStart.addMonths(-1);
        return {start, monthStart.addDays(-1)};
    }
    case Last90Days:
        return {today.addDays(-89), today};
    case ThisYear:
        return {QDate(today.year(), 1, 1), today};
    case ThisMonth:
    default:
        return {monthStart, today};
    }
}

QString ReportsPageState::rangeText(QDate from, QDate to)
{
    const QString format = QStringLiteral("dd/MM/yyyy");
    return QStringLiteral("%1 a %2").arg(from.toString(format), to.toString(format));
}

QStringList ReportsPageState::periodLabels()
{
    // The order matches the Period values 0 to 3, so a label's index is its Period.
    return {QStringLiteral("Este mes"), QStringLiteral("Mes anterior"), QStringLiteral("Ultimos 90 dias"),
            QStringLiteral("Este ano")};
}

QString ReportsPageState::rejectedTextOf(int rejected)
{
    // Zero or a negative count gives empty text, which hides the line.
    if (rejected <= 0)
        return {};
    if (rejected == 1)
        return QStringLiteral("1 abastecimento rejeitado nao entra nos totais");
    return QStringLiteral("%1 abastecimentos rejeitados nao entram nos totais").arg(rejected);
}

QString ReportsPageState::progressTextOf(int read, int total)
{
    // A total of zero or less means it is not known, giving "350 registros lidos".
    if (total <= 0)
        return QStringLiteral("%1 registros lidos").arg(read);
    return QStringLiteral("%1 de %2 registros lidos").arg(read).arg(total);
}

// ---- Properties --------------------------------------------------------------------------------

void ReportsPageState::setStore(AppStore* store)
{
    if (store == m_store)
        return;
    m_store = store;
    Q_EMIT storeChanged();
    // The period counts from the store's today.
    Q_EMIT periodChanged();
    // Before componentComplete, the load is left to componentComplete so that it does not run
    // while QML is still setting properties.
    if (m_complete && m_store)
        load();
}

void ReportsPageState::setDevice(DeviceFacilities* device)
{
    if (device == m_device)
        return;
    m_device = device;
    Q_EMIT deviceChanged();
}

void ReportsPageState::setPeriod(int period)
{
    // Values outside ThisMonth..ThisYear are ignored and the current period is kept.
    if (period == m_period || period < ThisMonth || period > ThisYear)
        return;
    m_period = period;
    Q_EMIT periodChanged();
    if (m_complete && m_store)
        load();
}

QDate ReportsPageState::today() const
{
    // Prefers the store's clock and falls back to the system time when there is no store or clock.
    const QDateTime now = m_store && m_store->clock() ? m_store->clock()->now() : QDateTime::currentDateTime();
    return now.date();
}

QString ReportsPageState::periodText() const
{
    const auto [from, to] = rangeOf(Period(m_period), today());
    return rangeText(from, to);
}

bool ReportsPageState::canOpenFolder() const
{
    return m_device && m_device->urlOpener();
}

void ReportsPageState::setLandscape(bool landscape)
{
    if (landscape == m_landscape)
        return;
    m_landscape = landscape;
    Q_EMIT landscapeChanged();
}

bool ReportsPageState::canPrint()
{
    // Asks the system each time it is called.
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

ReportPdf::Input ReportsPageState::pdfInput() const
{
    // Copies the lists as they are shown now, so the worker thread builds from its own copy.
    return ReportPdf::Input{m_fuel.items(), m_trips.items(), periodText()};
}

void ReportsPageState::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void ReportsPageState::setExporting(bool exporting)
{
    if (exporting == m_exporting)
        return;
    m_exporting = exporting;
    Q_EMIT exportingChanged();
}

void ReportsPageState::setSavedPath(const QString& path)
{
    if (path == m_savedPath)
        return;
    m_savedPath = path;
    Q_EMIT savedPathChanged();
}

// ---- Loading -----------------------------------------------------------------------------------

void ReportsPageState::componentComplete()
{
    m_complete = true;
    if (m_store)
        load();
}

void ReportsPageState::load()
{
    loadTask();
}

QCoro::Task<void> ReportsPageState::loadTask()
{
    if (!m_store || !m_store->reports())
        co_return;
    QPointer<ReportsPageState> self(this);
    // Each load takes a new number. If the period changes while load 3 is pending, load 4 starts,
    // and load 3's results and progress are then dropped.
    const quint64 generation = ++m_loadGeneration;
    const auto [from, to] = rangeOf(Period(m_period), today());
    setLoading(true);
    m_progressText.clear();
    Q_EMIT progressChanged();
    ReportsArea* area = m_store->reports();
    // The progress signal may belong to another load, so updates are kept only while this load is
    // the latest.
    const QMetaObject::Connection progress =
        connect(area, &ReportsArea::loadProgress, this, [this, generation](int read, int total) {
            if (generation != m_loadGeneration)
                return;
            m_progressText = progressTextOf(read, total);
            Q_EMIT progressChanged();
        });
    ReportsArea::PeriodRecords records;
    QString failure;
    try {
        records = co_await area->loadPeriod(from, to);
    } catch (const ApiException& e) {
        failure = errorMessageOf(e);
        if (self && self->m_store)
            self->m_store->reportSessionRefused(e);
    } catch (const std::exception& e) {
        failure = errorMessageOf(e);
    }
    // If the object was destroyed while waiting, nothing else is touched.
    if (!self)
        co_return;
    // Disconnecting comes before the generation check, so every load removes its own connection,
    // including one that was overtaken.
    disconnect(progress);
    // An overtaken load returns without clearing loading, because the newer load owns that flag.
    if (generation != m_loadGeneration)
        co_return;
    setLoading(false);
    // A failure keeps the lists and summary already shown and leaves loaded as it was; only
    // errorText changes.
    if (!failure.isEmpty()) {
        m_errorText = failure;
        Q_EMIT loadedChanged();
        co_return;
    }
    // The figures of a large period are counted off the user-interface thread.
    struct Figures
    {
        ReportFigures::Summary summary;
        QList<DepartmentSpending> departments;
    };
    // Vehicles are read here on the user-interface thread; the worker gets copies and touches no
    // member.
    const QList<Vehicle> vehicles = m_store ? m_store->vehicles() : QList<Vehicle>{};
    QFuture<Figures> counting = QtConcurrent::run([fuel = records.fuelRecords, trips = records.trips, vehicles] {
        return Figures{ReportFigures::summarize(fuel, trips), ReportFigures::byDepartment(fuel, vehicles)};
    });
    Figures figures = co_await counting;
    // A newer load may have started while the figures were counted.
    if (!self || generation != m_loadGeneration)
        co_return;
    m_errorText.clear();
    m_summary = figures.summary;
    m_departments.replaceAll(std::move(figures.departments));
    m_fuel.replaceAll(std::move(records.fuelRecords));
    m_trips.replaceAll(std::move(records.trips));
    m_loaded = true;
    Q_EMIT loadedChanged();
}

// ---- CSV ---------------------------------------------------------------------------------------

void ReportsPageState::exportFuelCsv()
{
    exportTask(true);
}

void ReportsPageState::exportTripsCsv()
{
    exportTask(false);
}

QCoro::Task<bool> ReportsPageState::exportTask(bool fuel)
{
    // A second export while one is running is refused. The lists are copied so the worker gets its
    // own data.
    if (!m_store || !m_store->reports() || m_exporting)
        co_return false;
    QPointer<ReportsPageState> self(this);
    setExporting(true);
    const QList<FuelRecord> records = m_fuel.items();
    const QList<Trip> trips = m_trips.items();
    QFuture<QByteArray> built = QtConcurrent::run([fuel, records, trips] {
        return fuel ? ReportCsv::fuelCsv(records) : ReportCsv::tripsCsv(trips);
    });
    const QByteArray bytes = co_await built;
    if (!self)
        co_return false;
    // Exporting is cleared once the bytes are built, whether or not the save below succeeds.
    setExporting(false);
    if (!m_store || !m_store->reports())
        co_return false;
    try {
        // The reports area chooses the folder and returns the full path it wrote to.
        const QString path =
            m_store->reports()->saveDocument(fuel ? ReportCsv::kFuelFileName : ReportCsv::kTripsFileName, bytes);
        setSavedPath(QDir::toNativeSeparators(path));
        Q_EMIT fileSaved(savedText(m_savedPath));
        co_return true;
    } catch (const std::exception& e) {
        Q_EMIT message(QStringLiteral("Erro: %1").arg(errorMessageOf(e)));
        co_return false;
    }
}

void ReportsPageState::openFolder()
{
    if (m_savedPath.isEmpty() || !canOpenFolder())
        return;
    // The folder of the saved file; a failed open is reported with that folder's native path.
    const QString folder = QFileInfo(QDir::fromNativeSeparators(m_savedPath)).absolutePath();
    if (!m_device->urlOpener()->open(QUrl::fromLocalFile(folder)))
        Q_EMIT message(QStringLiteral("Nao foi possivel abrir a pasta %1").arg(QDir::toNativeSeparators(folder)));
}

// ---- PDF ---------------------------------------------------------------------------------------

QCoro::Task<QByteArray> ReportsPageState::pdfBytes()
{
    const ReportPdf::Input input = pdfInput();
    const QPageLayout::Orientation orientation = m_landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    // The input is taken on this thread and the PDF is built on a worker.
    QFuture<QByteArray> built = QtConcurrent::run([input, orientation] { return ReportPdf::pdf(input, orientation); });
    const QByteArray bytes = co_await built;
    co_return bytes;
}

void ReportsPageState::buildPreview()
{
    buildPreviewTask();
}

QCoro::Task<bool> ReportsPageState::buildPreviewTask()
{
    QPointer<ReportsPageState> self(this);
    // When calls come fast, only the latest one applies its result; pdfBuilding stays true until
    // that one finishes.
    const quint64 generation = ++m_pdfGeneration;
    m_pdfBuilding = true;
    Q_EMIT pdfChanged();
    const ReportPdf::Input input = pdfInput();
    const QPageLayout::Orientation orientation = m_landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    struct Built
    {
        QByteArray pdf;
        QList<QByteArray> pages;
    };
    QFuture<Built> future = QtConcurrent::run([input, orientation] {
        Built built;
        built.pdf = ReportPdf::pdf(input, orientation);
        built.pages = ReportPdf::pageImages(built.pdf, kPreviewWidth);
        return built;
    });
    const Built built = co_await future;
    if (!self || generation != m_pdfGeneration)
        co_return false;
    m_pdfBuilding = false;
    // An empty PDF or no rendered page clears the preview and sets the error; the previous
    // previewPdf stays as it was.
    if (built.pdf.isEmpty() || built.pages.isEmpty()) {
        m_pdfError = QStringLiteral("Nao foi possivel gerar o PDF.");
        m_previewPages.replaceAll({});
        Q_EMIT pdfChanged();
        co_return false;
    }
    QList<PreviewPage> pages;
    for (qsizetype i = 0; i < built.pages.size(); ++i) {
        PreviewPage page;
        page.number = int(i) + 1;
        // A data address holding the base64 PNG. Since PreviewPage's key includes a hash of
        // source, a changed page gets a new key.
        page.source = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(built.pages.at(i).toBase64());
        pages.append(std::move(page));
    }
    m_previewPdf = built.pdf;
    m_previewPages.replaceAll(std::move(pages));
    m_pdfError.clear();
    Q_EMIT pdfChanged();
    co_return true;
}

void ReportsPageState::savePdfAs(const QUrl& target)
{
    savePdfTask(target);
}

QCoro::Task<bool> ReportsPageState::savePdfTask(QUrl target)
{
    if (!m_store || !m_store->reports() || !target.isLocalFile())
        co_return false;
    QPointer<ReportsPageState> self(this);
    QString path = target.toLocalFile();
    // "relatorio" becomes "relatorio.pdf", while "R.PDF" is kept because the check ignores case.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    // Builds a new PDF from the current data and orientation rather than reusing previewPdf.
    const QByteArray bytes = co_await pdfBytes();
    if (!self || !m_store || !m_store->reports())
        co_return false;
    try {
        m_store->reports()->saveFile(path, bytes);
        setSavedPath(QDir::toNativeSeparators(path));
        Q_EMIT fileSaved(savedText(m_savedPath));
        co_return true;
    } catch (const std::exception& e) {
        Q_EMIT message(QStringLiteral("Erro: %1").arg(errorMessageOf(e)));
        co_return false;
    }
}

void ReportsPageState::print()
{
    if (!canPrint()) {
        Q_EMIT message(QStringLiteral("Nenhuma impressora instalada"));
        return;
    }
    // Same A4 page, 20 mm margins and orientation as the saved PDF, so the printout matches it.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), m_landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
    QPrintDialog dialog(&printer);
    dialog.setWindowTitle(QStringLiteral("Imprimir relatorio"));
    // The dialog is modal; the document is built only after the user accepts it.
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::unique_ptr<QTextDocument> doc = ReportPdf::document(pdfInput());
    doc->print(&printer);
    // The message follows the print call and does not check how the printer handled the job.
    Q_EMIT message(QStringLiteral("Relatorio enviado para a impressora"));
}
