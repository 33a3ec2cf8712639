#pragma once

#include "models/maintenance_schedule.h"
#include "models/vehicle.h"
#include "shared/widgets/badge_level.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <array>
#include <optional>

// The maintenance team's rules: how far a vehicle is from its next maintenance, when a schedule's
// date calls for attention, the technical checklist and how amounts and kilometres are typed.
namespace MaintenanceRules {

// Where a vehicle stands by the kilometres left to its maintenance mark (bounds inclusive).
enum class KmStatus { Overdue, Critical, Warning, UpToDate };

// At most 0 overdue, 1-100 critical, 101-500 warning, above 500 up to date.
KmStatus kmStatusOf(int remainingKm);
// "Revisao vencida", "Critico - ate 100 km", "Aviso - ate 500 km", "Em dia".
QString headingOf(KmStatus status);
// "VENCIDA", "CRITICO", "AVISO", "OK".
QString badgeTextOf(KmStatus status);
BadgeLevel::Level levelOf(KmStatus status);
// "250 km atrasada" (overdue, the absolute value) or "320 km restam".
QString remainingTextOf(int remainingKm);
// The card of a vehicle: key, title "{plate} — {brand} {model}", department, currentKmText,
// nextKmText, badgeText, level, remainingText, overdue, plate.
QVariantMap vehicleCardOf(const Vehicle& vehicle);

// How a pending schedule's date stands against today: past it, today, or within the reminder
// window (days after today, inclusive).
enum class DateReminder { None, Overdue, Today, Soon };
DateReminder dateReminderOf(const QDate& scheduled, const QDate& today, int windowDays);
// "Atrasada ha 3 dias", "Hoje", "Amanha", "Em 12 dias", or empty for None.
QString dateReminderText(const QDate& scheduled, const QDate& today, int windowDays);

// "R$ 1500.00": two decimals, a point, no thousands separator.
QString moneyText(double amount);
// "05/03/2026"; empty for an invalid date.
QString dateText(const QDate& date);

// The tile of a pending schedule: key, title, infoLine "{plate} • {dd/MM/yyyy} • R$ {cost}",
// recurring, reminderText, reminderLevel, plate.
QVariantMap pendingTileOf(const MaintenanceSchedule& schedule, const QDate& today, int windowDays);
// The row of a completed schedule: key, title, workshop, and its optional lines (costLine, kmLine,
// dateLine, checklistLine, notes; empty when absent), rating (0 when none), invoiceUrl (reference).
QVariantMap historyRowOf(const MaintenanceSchedule& schedule);

// ---- Technical checklist ----------------------------------------------------------------------
constexpr int kChecklistSize = 6;
// The six items, always in this order.
const QStringList& checklistItems();
// One compact JSON object with the six items in order, each true or false.
QString checklistJson(const std::array<bool, kChecklistSize>& ticked);
// How many values of the text's JSON object are exactly true; 0 for anything else.
int completedChecklistItems(const std::optional<QString>& json);

// ---- Typed entries ----------------------------------------------------------------------------
// An entry's reading: empty text is no value; a refused text has valid false.
struct Reading
{
    bool valid = true;
    std::optional<double> value;
};
// An amount typed the Brazilian way: "1.500,00", "12,50", "150", and also "12.50". A comma is the
// decimal separator and points before it group thousands; without a comma, points grouping three
// digits are thousands ("1.500") and a single other point is the decimal one. Anything else
// (signs, letters, misplaced separators) is refused.
Reading readAmount(const QString& text);
// A whole number of kilometres: digits, optionally grouped by points ("5.000"); no decimals.
Reading readWholeNumber(const QString& text);
QString invalidAmountText();
QString invalidNumberText();

} // namespace MaintenanceRules
