/*
 * Fetches the administrators' dashboard figures from the server and keeps the last complete set,
 * emitting a signal whenever it changes. load starts four GETs for one period and awaits all of
 * them, keeping the first failure. It commits only when every answer parsed. loadExecutiveKpi does
 * the same for a single endpoint. Each load bumps its own generation counter, so a reply that
 * lands after a newer load began is discarded. Failures go through the store's session check and
 * are rethrown as ApiException.
 */
#include "data/store/dashboard_area.h"

#include "data/api_service.h"
#include "data/error_message.h"
#include "data/store/app_store.h"
#include "data/store/store_support.h"

#include <QPointer>
#include <QUrlQuery>
#include <exception>

using namespace store_support;

namespace {

// Accepts only an array of objects; a single non-object row rejects the whole list rather than
// keeping part of it.
QList<Json> chartRows(const Json& answer)
{
    QList<Json> rows;
    for (const Json& row : requireArray(answer)) {
        if (!row.is_object())
            throw RecordFormatError("chart row: expected an object");
        rows.append(row);
    }
    return rows;
}

// A wrong answer shape reads as a failure without a status, as every other store load reports it.
[[noreturn]] void rethrowAsApiFailure(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException&) {
        throw;
    } catch (...) {
        // Any other error, such as RecordFormatError, becomes an ApiException with status 0 and
        // its message.
        throw ApiException(0, errorMessageOf(std::current_exception()));
    }
}

} // namespace

DashboardArea::DashboardArea(AppStore& store) : m_store(store) {}

// Each bound is sent only when valid, as an ISO date: from 2026-01-01 with an invalid to gives
// "from=2026-01-01", and both invalid give an empty string.
QString DashboardArea::periodQuery(const Period& period)
{
    QUrlQuery query;
    if (period.from.isValid())
        query.addQueryItem(QStringLiteral("from"), period.from.toString(Qt::ISODate));
    if (period.to.isValid())
        query.addQueryItem(QStringLiteral("to"), period.to.toString(Qt::ISODate));
    return query.toString();
}

QCoro::Task<void> DashboardArea::load(Period period)
{
    QPointer<DashboardArea> self(this);
    // A later load increments the counter again, so the check after the awaits drops this one.
    const quint64 generation = ++m_loadGeneration;
    const QString query = periodQuery(period);
    // With an empty query the bare path is used, so no trailing '?' is sent.
    auto path = [&query](const char* base) {
        return query.isEmpty() ? QLatin1String(base) : QLatin1String(base) + QLatin1Char('?') + query;
    };
    ApiService* api = m_store.api();
    // Started together; each awaited in turn, so one failure does not leave the others running unseen.
    QCoro::Task<Json> summaryAnswer = api->get(path("/api/dashboard"));
    QCoro::Task<Json> costAnswer = api->get(path("/api/dashboard/cost-per-km"));
    QCoro::Task<Json> consumptionAnswer = api->get(path("/api/dashboard/consumption"));
    QCoro::Task<Json> utilizationAnswer = api->get(path("/api/dashboard/utilization"));

    std::exception_ptr failure;
    // Results are gathered in locals; the members stay as they were until every answer has
    // succeeded.
    std::optional<DashboardSummary> summary;
    QList<Json> cost, consumption, utilization;
    try {
        const Json answer = co_await summaryAnswer;
        if (!answer.is_object())
            throw RecordFormatError("dashboard: expected an object");
        summary = DashboardSummary::fromJson(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    QCoro::Task<Json>* chartAnswers[] = {&costAnswer, &consumptionAnswer, &utilizationAnswer};
    QList<Json>* chartLists[] = {&cost, &consumption, &utilization};
    // Every chart task is awaited even after a failure. Only the first failure is kept, which is
    // the summary's if that one failed.
    for (int i = 0; i < 3; ++i) {
        try {
            *chartLists[i] = chartRows(co_await *chartAnswers[i]);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }

    // A destroyed area or a newer load ends quietly, even when a failure is in hand.
    if (!self || generation != m_loadGeneration)
        co_return;
    if (failure) {
        // Only an ApiException goes to the store's session check; other errors skip it.
        try {
            std::rethrow_exception(failure);
        } catch (const ApiException& e) {
            m_store.reportSessionRefused(e);
        } catch (...) {
        }
        rethrowAsApiFailure(failure);
    }
    // All four lists and the period are set together before a single changed().
    m_summary = std::move(summary);
    m_costPerKm = std::move(cost);
    m_consumption = std::move(consumption);
    m_utilization = std::move(utilization);
    m_period = period;
    Q_EMIT changed();
}

QCoro::Task<void> DashboardArea::loadExecutiveKpi()
{
    QPointer<DashboardArea> self(this);
    const quint64 generation = ++m_kpiGeneration;
    std::exception_ptr failure;
    Json answer;
    try {
        // A non-object answer is treated as a failure, so m_executiveKpi only ever holds an
        // object.
        answer = co_await m_store.api()->get(QStringLiteral("/api/v1/executive-dashboard/kpi"));
        if (!answer.is_object())
            throw RecordFormatError("executive indicators: expected an object");
    } catch (...) {
        failure = std::current_exception();
    }
    // As in load, a destroyed area or a newer request leaves everything as it was and throws
    // nothing.
    if (!self || generation != m_kpiGeneration)
        co_return;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const ApiException& e) {
            m_store.reportSessionRefused(e);
        } catch (...) {
        }
        rethrowAsApiFailure(failure);
    }
    // Replaced only on success; a failure above leaves the previous map in place.
    m_executiveKpi = std::move(answer);
    Q_EMIT executiveKpiChanged();
}
