/*
 * Computes the reports' totals and labels from fuel records, trips and vehicles. countsInTotals is
 * the one rule for which fuel records count; summarize, byDepartment and BudgetFigures all use it.
 * The text helpers format money, liters, counts and the card lines.
 */
#include "report_figures.h"

#include <QHash>

QString DepartmentSpending::detail() const
{
    // Three records and 120 liters give "3 abastecimentos • 120.0 L".
    return ReportFigures::fuelCountText(count) + QStringLiteral(" \u2022 ") + ReportFigures::liters(liters);
}

QString DepartmentSpending::totalText() const
{
    return ReportFigures::money(total);
}

bool ReportFigures::countsInTotals(const FuelRecord& record)
{
    // Only the exact status "Rejeitado" is left out; any other status, including an empty one,
    // counts.
    return record.status() != QStringLiteral("Rejeitado");
}

ReportFigures::Summary ReportFigures::summarize(const QList<FuelRecord>& fuel, const QList<Trip>& trips)
{
    Summary s;
    for (const FuelRecord& record : fuel) {
        if (!countsInTotals(record)) {
            // Rejected records are counted, but they add nothing to liters or total.
            ++s.rejectedCount;
            continue;
        }
        ++s.fuelCount;
        s.liters += record.liters();
        s.total += record.total();
    }
    // tripCount covers every trip; openTrips counts only the trips isActive reports.
    s.tripCount = int(trips.size());
    for (const Trip& trip : trips) {
        if (trip.isActive())
            ++s.openTrips;
    }
    return s;
}

QList<DepartmentSpending> ReportFigures::byDepartment(const QList<FuelRecord>& fuel, const QList<Vehicle>& vehicles)
{
    QHash<QString, QString> departmentOf;
    for (const Vehicle& vehicle : vehicles) {
        if (!departmentOf.contains(vehicle.plate()))
            departmentOf.insert(vehicle.plate(), vehicle.department());
    }
    QList<DepartmentSpending> out;
    QHash<QString, qsizetype> index;
    for (const FuelRecord& record : fuel) {
        if (!countsInTotals(record))
            continue;
        const auto it = departmentOf.constFind(record.plate());
        // Records whose plate no vehicle has are grouped under kUnknownDepartment. The first
        // vehicle with a plate decides that plate's department.
        const QString department = it == departmentOf.cend() ? kUnknownDepartment : *it;
        // index maps a department to its position in out, so rows keep the order in which
        // departments first appear in fuel.
        qsizetype at = index.value(department, -1);
        if (at < 0) {
            at = out.size();
            index.insert(department, at);
            DepartmentSpending row;
            row.name = department;
            out.append(row);
        }
        DepartmentSpending& row = out[at];
        ++row.count;
        row.liters += record.liters();
        row.total += record.total();
    }
    return out;
}

QString ReportFigures::money(double value)
{
    return QStringLiteral("R$ ") + QString::number(value, 'f', 2);
}

QString ReportFigures::liters(double value)
{
    return QString::number(value, 'f', 1) + QStringLiteral(" L");
}

static QString counted(int count, const char* one, const char* many)
{
    // Only a count of exactly 1 takes the singular, so 0 gives "0 registros".
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

QString ReportFigures::recordsText(int count)
{
    return counted(count, "registro", "registros");
}

QString ReportFigures::tripsText(int count)
{
    return counted(count, "viagem", "viagens");
}

QString ReportFigures::fuelCountText(int count)
{
    return counted(count, "abastecimento", "abastecimentos");
}

QString ReportFigures::fuelLine(const FuelRecord& record)
{
    // A record of 12000 km, 40.5 L and 250 gives "12000 km | 40.5 L | R$ 250.00".
    return QStringLiteral("%1 km | %2 L | R$ %3")
        .arg(record.odometerKm())
        .arg(QString::number(record.liters(), 'f', 1), QString::number(record.total(), 'f', 2));
}

std::optional<int> ReportFigures::drivenKm(const Trip& trip)
{
    // A trip without an end km is still running and has no distance. A start of 1000 and an end of
    // 1250 give 250.
    if (!trip.endKm())
        return std::nullopt;
    return *trip.endKm() - trip.startKm();
}

QString ReportFigures::tripLine(const Trip& trip)
{
    const QString route = trip.origin() + QStringLiteral(" \u2192 ") + trip.destination();
    const std::optional<int> km = drivenKm(trip);
    return km ? route + QStringLiteral(" | %1 km").arg(*km) : route + QStringLiteral(" | em andamento");
}

QString ReportFigures::tripStatusLabel(const Trip& trip)
{
    // Decided by whether an end km exists, the same test drivenKm uses.
    return trip.endKm() ? QStringLiteral("Finalizada") : QStringLiteral("Aberta");
}

QString ReportFigures::cappedText(int shown, int total)
{
    // Showing 50 of 120 gives "50 de 120 registros".
    return QStringLiteral("%1 de %2 registros").arg(shown).arg(total);
}
