#pragma once

#include "models/dashboard_summary.h"
#include "models/json.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QObject>
#include <optional>

class AppStore;

// The administrators' indicators, all figured by the server: the summary, the three per-vehicle chart
// lists and the executive indicators. Figures are asked for a period of days; the summary and the
// chart lists always belong to the same period, the one `period()` names.
class DashboardArea : public QObject
{
    Q_OBJECT

public:
    // Days from `from` to `to`, both included; both invalid: the server's default (this year).
    struct Period
    {
        QDate from;
        QDate to;
        bool operator==(const Period&) const = default;
    };

    explicit DashboardArea(AppStore& store);

    const std::optional<DashboardSummary>& summary() const { return m_summary; }
    // Chart rows as the server sent them (objects).
    const QList<Json>& costPerKm() const { return m_costPerKm; }
    const QList<Json>& consumption() const { return m_consumption; }
    const QList<Json>& utilization() const { return m_utilization; }
    // The period of the figures held; none before the first successful load.
    const std::optional<Period>& period() const { return m_period; }
    // The executive indicators (an object), none until fetched.
    const std::optional<Json>& executiveKpi() const { return m_executiveKpi; }

    // The query a figure endpoint takes for the period ("from=2026-01-01&to=2026-03-31"; empty for
    // the server's default).
    static QString periodQuery(const Period& period);

    // Asks for the summary and the three chart lists of the period side by side. Only when all four
    // arrived do they replace the figures held, together (never a mix of two periods); otherwise the
    // figures held stay and the first failure is thrown (ApiException; a wrong answer shape has
    // status 0). A load overtaken by a later one changes nothing and throws nothing. A 401/403 is
    // also reported to the store (the user is signed out).
    QCoro::Task<void> load(Period period);
    // GET "/api/v1/executive-dashboard/kpi": an object replaces the map held; a failure keeps it and
    // is thrown (as load's).
    QCoro::Task<void> loadExecutiveKpi();

Q_SIGNALS:
    // The summary, the chart lists and the period changed (together).
    void changed();
    void executiveKpiChanged();

private:
    AppStore& m_store;
    std::optional<DashboardSummary> m_summary;
    QList<Json> m_costPerKm;
    QList<Json> m_consumption;
    QList<Json> m_utilization;
    std::optional<Period> m_period;
    std::optional<Json> m_executiveKpi;
    quint64 m_loadGeneration = 0;
    quint64 m_kpiGeneration = 0;
};
