/*
 * Computes a department budget's figures. BudgetRow's getters all go through BudgetFigures, so a
 * row's percent text, bar fraction and badge level come from the same percent(spent,
 * monthlyBudget). spendingByDepartment totals fuel by department using the vehicle list, and the
 * caller puts each total into a row's spent.
 */
#include "budget_figures.h"

#include "report_figures.h"
#include "shared/widgets/badge_level.h"

#include <cmath>

double BudgetRow::percent() const
{
    return BudgetFigures::percent(spent, monthlyBudget);
}

QString BudgetRow::percentText() const
{
    // Rounded to no decimals, so 84.6 shows as "85%".
    return QString::number(percent(), 'f', 0) + QLatin1Char('%');
}

QString BudgetRow::amountsText() const
{
    return QStringLiteral("%1 de %2").arg(BudgetFigures::wholeMoney(spent), BudgetFigures::wholeMoney(monthlyBudget));
}

double BudgetRow::fraction() const
{
    return BudgetFigures::fraction(percent());
}

int BudgetRow::level() const
{
    return BudgetFigures::level(percent());
}

double BudgetFigures::percent(double spent, double budget)
{
    // The negated comparison also sends a NaN budget to 0; a budget of 0 with 850 spent gives 0,
    // not infinity.
    if (!(budget > 0.0))
        return 0.0;
    return spent / budget * 100.0;
}

int BudgetFigures::level(double percent)
{
    if (percent > 80.0)
        return BadgeLevel::Danger;
    if (percent > 60.0)
        return BadgeLevel::Warning;
    return BadgeLevel::Ok;
}

double BudgetFigures::fraction(double percent)
{
    // An infinite or NaN percent gives an empty bar; otherwise 120 gives 1 and 85 gives 0.85.
    if (!std::isfinite(percent))
        return 0.0;
    return std::clamp(percent / 100.0, 0.0, 1.0);
}

QString BudgetFigures::wholeMoney(double value)
{
    return QStringLiteral("R$ ") + QString::number(value, 'f', 0);
}

QString BudgetFigures::totalLine(double spent, double budget)
{
    return QStringLiteral("%1 / %2 (%3%)")
        .arg(wholeMoney(spent), wholeMoney(budget), QString::number(percent(spent, budget), 'f', 0));
}

QHash<QString, double> BudgetFigures::spendingByDepartment(const QList<FuelRecord>& fuel, const QList<Vehicle>& vehicles)
{
    QHash<QString, QString> departmentOf;
    for (const Vehicle& v : vehicles) {
        // Only the first vehicle with a plate sets its department; later vehicles with the same
        // plate are ignored.
        if (!departmentOf.contains(v.plate()))
            departmentOf.insert(v.plate(), v.department());
    }
    QHash<QString, double> out;
    for (const FuelRecord& r : fuel) {
        if (!ReportFigures::countsInTotals(r))
            continue;
        const auto it = departmentOf.constFind(r.plate());
        // Unlike ReportFigures::byDepartment, records of unknown plates are dropped here rather
        // than grouped.
        if (it == departmentOf.cend())
            continue;
        out[*it] += r.total();
    }
    return out;
}
