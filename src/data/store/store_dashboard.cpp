#include "data/store/app_store.h"
#include "data/store/store_support.h"

using namespace store_support;

// Fetches the dashboard summary and three chart series into AppStore fields. Each load parses the
// whole answer before touching the store, checks that the store survived the await, then stores
// the result, emits its signal unless disposed, and calls notify.
QCoro::Task<void> AppStore::loadDashboard()
{
    QPointer<AppStore> self(this);
    try {
        const Json answer = co_await m_api->get(QStringLiteral("/api/dashboard"));
        if (!answer.is_object())
            throw RecordFormatError("dashboard: expected an object");
        DashboardSummary summary = DashboardSummary::fromJson(answer);
        if (!self)
            co_return;
        m_dashboard = std::move(summary);
        if (!m_disposed)
            Q_EMIT dashboardChanged();
        notify();
    } catch (const ApiException& e) {
        // Only auth failures propagate; any other failure, a bad shape included, keeps the
        // previous summary.
        if (isAuthFailure(e))
            throw;
    } catch (...) {
    }
}

// Chart rows: an array of objects; every failure swallowed.
QCoro::Task<void> AppStore::loadChart(QString path, QList<Json>* rows, void (AppStore::*signal)())
{
    QPointer<AppStore> self(this);
    try {
        const Json answer = co_await m_api->get(path);
        QList<Json> loaded;
        // A single non-object row discards the whole answer, and the previous rows stay.
        for (const Json& row : requireArray(answer)) {
            if (!row.is_object())
                throw RecordFormatError("chart row: expected an object");
            loaded.append(row);
        }
        if (!self)
            co_return;
        *rows = std::move(loaded);
        if (!m_disposed)
            Q_EMIT(this->*signal)();
        notify();
    } catch (...) {
    }
}

QCoro::Task<void> AppStore::loadCostPerKm()
{
    // loadChart's task is returned directly, so the caller awaits the fetch itself.
    return loadChart(QStringLiteral("/api/dashboard/cost-per-km"), &m_costPerKm, &AppStore::costPerKmChanged);
}

QCoro::Task<void> AppStore::loadConsumption()
{
    return loadChart(QStringLiteral("/api/dashboard/consumption"), &m_consumption, &AppStore::consumptionChanged);
}

QCoro::Task<void> AppStore::loadUtilization()
{
    // The year comes from now(), so the series always covers the current year.
    return loadChart(QStringLiteral("/api/dashboard/utilization?year=") + QString::number(now().date().year()),
                     &m_utilization, &AppStore::utilizationChanged);
}
