/*
 * Fetches report data from the server through the store's ApiService and writes exported files
 * through FileSystem. allPages walks a paged endpoint, gathers its items into one array, and
 * reports progress through read and total counters owned by the caller. This lets loadPeriod chain
 * two endpoints into one progress sequence, and it then parses both arrays on a worker thread.
 * Budgets are read and saved with single requests. File saving resolves the documents folder
 * before writing. The errors raised here are ApiException with status 0: a missing session, an
 * answer of the wrong shape, or a failed write.
 */
#include "data/store/reports_area.h"

#include "data/api_exception.h"
#include "data/store/app_store.h"
#include "data/store/store_support.h"
#include "platform/file_system.h"

#include <QCoroFuture>
#include <QDir>
#include <QtConcurrent>
#include <QFileInfo>

using store_support::buildList;
using store_support::extractList;

ReportsArea::ReportsArea(AppStore* store, FileSystem* files, QObject* parent)
    : QObject(parent), m_store(store), m_files(files)
{
}

QCoro::Task<Json> ReportsArea::allPages(QString path, int* read, int* total)
{
    // If this object is destroyed while a page is awaited, the items gathered so far are returned
    // without touching any member.
    QPointer<ReportsArea> self(this);
    Json all = Json::array();
    int known = 0;
    for (int page = 0;; ++page) {
        // Checked before every page, because the store or its api can go away between pages.
        if (!m_store || !m_store->api())
            throw ApiException(0, QStringLiteral("Sessao encerrada"));
        // The path already carries a query, so the page parameters are appended with '&'; for the
        // third page this adds "&page=2&size=1000".
        const QString pagePath = QStringLiteral("%1&page=%2&size=%3").arg(path).arg(page).arg(kReportPageSize);
        const Json answer = co_await m_store->api()->get(pagePath);
        if (!self)
            co_return all;
        Json content;
        try {
            content = extractList(answer);
        } catch (const RecordFormatError&) {
            throw ApiException(0, QStringLiteral("Resposta invalida do servidor"));
        }
        // The total is read from the first page only and is added to *total, not assigned. When
        // loadPeriod chains two endpoints, 1500 fuel records and 300 trips give a total of 1800.
        if (answer.is_object() && page == 0) {
            const auto t = answer.find("totalElements");
            if (t != answer.end() && t->is_number_integer()) {
                known = int(t->get<qint64>());
                *total += known;
            }
        }
        *read += int(content.size());
        Q_EMIT loadProgress(*read, *total);
        const bool empty = content.empty();
        for (Json& item : content)
            all.push_back(std::move(item));
        // Stops on a bare array answer (one page), an empty page, an unknown total, or once
        // everything is gathered. With known = 2500, pages 0, 1 and 2 are read, and after page 2
        // all.size() is 2500.
        if (!answer.is_object() || empty || known <= 0 || qint64(all.size()) >= known)
            co_return all;
        // totalPages also ends the loop, even when the pages came back shorter than totalElements
        // implies.
        const auto pages = answer.find("totalPages");
        if (pages != answer.end() && pages->is_number() && page + 1 >= pages->get<qint64>())
            co_return all;
    }
}

QCoro::Task<ReportsArea::PeriodRecords> ReportsArea::loadPeriod(QDate from, QDate to)
{
    QPointer<ReportsArea> self(this);
    const QString range = QStringLiteral("from=%1&to=%2").arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
    int read = 0;
    int total = 0;
    // Fuel records are fetched first and trips second, and both share read and total, so progress
    // counts across both.
    Json fuel = co_await allPages(QStringLiteral("/api/fuel-records?") + range, &read, &total);
    if (!self)
        co_return PeriodRecords{};
    Json trips = co_await allPages(QStringLiteral("/api/trips?") + range, &read, &total);
    if (!self)
        co_return PeriodRecords{};
    // Thousands of records: built off the user-interface thread.
    QFuture<std::optional<PeriodRecords>> built =
        QtConcurrent::run([fuel = std::move(fuel), trips = std::move(trips)]() -> std::optional<PeriodRecords> {
            // The worker only sees the moved arrays, not this object. A format error becomes
            // nullopt there and is raised as ApiException back on this coroutine.
            try {
                return PeriodRecords{buildList<FuelRecord>(fuel), buildList<Trip>(trips)};
            } catch (const RecordFormatError&) {
                return std::nullopt;
            }
        });
    std::optional<PeriodRecords> records = co_await built;
    if (!records)
        throw ApiException(0, QStringLiteral("Resposta invalida do servidor"));
    co_return std::move(*records);
}

QCoro::Task<QList<FuelRecord>> ReportsArea::loadFuelRecords(QDate from, QDate to)
{
    QPointer<ReportsArea> self(this);
    const QString range = QStringLiteral("from=%1&to=%2").arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
    int read = 0;
    int total = 0;
    // The counters are local here, but loadProgress is still emitted for each page.
    const Json fuel = co_await allPages(QStringLiteral("/api/fuel-records?") + range, &read, &total);
    if (!self)
        co_return QList<FuelRecord>{};
    try {
        co_return buildList<FuelRecord>(fuel);
    } catch (const RecordFormatError&) {
        throw ApiException(0, QStringLiteral("Resposta invalida do servidor"));
    }
}

QCoro::Task<QList<ReportsArea::Budget>> ReportsArea::loadBudgets(int year)
{
    // Budgets come in a single request, without paging.
    if (!m_store || !m_store->api())
        throw ApiException(0, QStringLiteral("Sessao encerrada"));
    const Json answer = co_await m_store->api()->get(QStringLiteral("/api/budgets?year=%1").arg(year));
    QList<Budget> out;
    try {
        // Each item must be an object with a department. A missing year falls back to the
        // requested year, and a missing monthlyBudget falls back to 0.
        for (const Json& item : store_support::requireArray(answer)) {
            JsonRead::requireObject(item, "orcamento");
            Budget b;
            b.id = JsonRead::optInteger(item, "id");
            b.department = JsonRead::requiredText(item, "department");
            b.year = JsonRead::integer(item, "year", year);
            b.monthlyBudget = JsonRead::decimal(item, "monthlyBudget", 0.0);
            out.append(b);
        }
    } catch (const RecordFormatError&) {
        throw ApiException(0, QStringLiteral("Resposta invalida do servidor"));
    }
    co_return out;
}

QCoro::Task<void> ReportsArea::saveBudget(QString department, int year, double monthlyBudget)
{
    if (!m_store || !m_store->api())
        throw ApiException(0, QStringLiteral("Sessao encerrada"));
    Json body = Json::object();
    body["department"] = department.toStdString();
    body["year"] = year;
    body["monthlyBudget"] = monthlyBudget;
    // The server's answer is not read; a failure of the post propagates to the caller.
    co_await m_store->api()->post(QStringLiteral("/api/budgets"), std::move(body));
}

QString ReportsArea::documentsPath() const
{
    // With no FileSystem the path is empty, and saveDocument then fails.
    return m_files ? m_files->documentsPath() : QString();
}

QString ReportsArea::saveDocument(const QString& fileName, const QByteArray& bytes)
{
    const QString folder = documentsPath();
    if (folder.isEmpty())
        throw ApiException(0, QStringLiteral("pasta de documentos indisponivel"));
    // The folder is created before writing, so a first export works on a fresh device.
    if (!m_files->makePath(folder))
        throw ApiException(0, QStringLiteral("nao foi possivel criar a pasta %1").arg(QDir::toNativeSeparators(folder)));
    // fileName is joined as given, so it is expected to be a bare name.
    const QString path = folder + QLatin1Char('/') + fileName;
    saveFile(path, bytes);
    return path;
}

void ReportsArea::saveFile(const QString& path, const QByteArray& bytes)
{
    // A null FileSystem fails the same way as a refused write.
    if (!m_files || !m_files->writeFile(path, bytes))
        throw ApiException(0, QStringLiteral("nao foi possivel gravar %1").arg(QDir::toNativeSeparators(path)));
}
