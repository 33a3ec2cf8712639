/*
 * Turns vehicles and maintenance schedules into the maps the maintenance pages display, and reads
 * typed amounts and kilometres. kmStatusOf feeds the heading, badge text and level choosers, and
 * vehicleCardOf runs one vehicle through all of them. dateReminderOf is shared by dateReminderText
 * and pendingTileOf, so a tile's reminder text and its level come from the same classification.
 * The labels from checklistItems double as the keys checklistJson writes. readAmount and
 * readWholeNumber return a Reading that keeps empty input apart from refused input.
 */
#include "maintenance_rules.h"

#include "data/store/record_list.h"
#include "models/json.h"
#include "models/maintenance_checklist.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace MaintenanceRules {

// Every bound is inclusive: 0 or any negative gives Overdue, 100 gives Critical, 101 and 500 give
// Warning, 501 gives UpToDate.
KmStatus kmStatusOf(int remainingKm)
{
    if (remainingKm <= 0)
        return KmStatus::Overdue;
    if (remainingKm <= 100)
        return KmStatus::Critical;
    if (remainingKm <= 500)
        return KmStatus::Warning;
    return KmStatus::UpToDate;
}

// UpToDate breaks out of the switch, so the final return covers it and any value outside the four
// enumerators.
QString headingOf(KmStatus status)
{
    switch (status) {
    case KmStatus::Overdue: return QStringLiteral("Revisao vencida");
    case KmStatus::Critical: return QStringLiteral("Critico - ate 100 km");
    case KmStatus::Warning: return QStringLiteral("Aviso - ate 500 km");
    case KmStatus::UpToDate: break;
    }
    return QStringLiteral("Em dia");
}

QString badgeTextOf(KmStatus status)
{
    switch (status) {
    case KmStatus::Overdue: return QStringLiteral("VENCIDA");
    case KmStatus::Critical: return QStringLiteral("CRITICO");
    case KmStatus::Warning: return QStringLiteral("AVISO");
    case KmStatus::UpToDate: break;
    }
    return QStringLiteral("OK");
}

// Overdue and Critical share Danger; only the badge text and heading tell them apart.
BadgeLevel::Level levelOf(KmStatus status)
{
    switch (status) {
    case KmStatus::Overdue:
    case KmStatus::Critical: return BadgeLevel::Danger;
    case KmStatus::Warning: return BadgeLevel::Warning;
    case KmStatus::UpToDate: break;
    }
    return BadgeLevel::Ok;
}

QString remainingTextOf(int remainingKm)
{
    // The negation goes through qint64 so the int minimum, whose negation overflows int, still
    // prints its magnitude; -250 gives "250 km atrasada" and 0 gives "0 km atrasada".
    if (remainingKm <= 0)
        return QStringLiteral("%1 km atrasada").arg(-qint64(remainingKm));
    return QStringLiteral("%1 km restam").arg(remainingKm);
}

QVariantMap vehicleCardOf(const Vehicle& vehicle)
{
    // Remaining is the mark minus the current reading: mark 10000 and current 9950 give 50, so
    // Critical, "50 km restam" and level Danger, while overdue stays false because that flag is
    // true only for Overdue.
    const int remaining = vehicle.nextMaintenanceKm() - vehicle.currentKm();
    const KmStatus status = kmStatusOf(remaining);
    return {{QStringLiteral("key"), recordKey(vehicle)},
            {QStringLiteral("plate"), vehicle.plate()},
            {QStringLiteral("title"), QStringLiteral("%1 — %2 %3").arg(vehicle.plate(), vehicle.brand(), vehicle.model())},
            {QStringLiteral("department"), vehicle.department()},
            {QStringLiteral("currentKmText"), QStringLiteral("Atual: %1 km").arg(vehicle.currentKm())},
            {QStringLiteral("nextKmText"), QStringLiteral("Revisao: %1 km").arg(vehicle.nextMaintenanceKm())},
            {QStringLiteral("badgeText"), badgeTextOf(status)},
            {QStringLiteral("level"), int(levelOf(status))},
            {QStringLiteral("remainingText"), remainingTextOf(remaining)},
            {QStringLiteral("overdue"), status == KmStatus::Overdue}};
}

// An invalid date on either side gives None, so a schedule without a date never gets a reminder.
// daysTo is positive when the schedule lies after today: with today the 10th and a 7-day window,
// the 7th is -3 and Overdue, the 10th is Today, the 15th is 5 and Soon, the 20th is None.
DateReminder dateReminderOf(const QDate& scheduled, const QDate& today, int windowDays)
{
    if (!scheduled.isValid() || !today.isValid())
        return DateReminder::None;
    const qint64 days = today.daysTo(scheduled);
    if (days < 0)
        return DateReminder::Overdue;
    if (days == 0)
        return DateReminder::Today;
    return days <= windowDays ? DateReminder::Soon : DateReminder::None;
}

QString dateReminderText(const QDate& scheduled, const QDate& today, int windowDays)
{
    // days falls back to 0 for an invalid date, but dateReminderOf then returns None and it goes
    // unused; -1 reads "Atrasada ha 1 dia", -3 "Atrasada ha 3 dias", 1 "Amanha", 4 "Em 4 dias".
    const qint64 days = scheduled.isValid() && today.isValid() ? today.daysTo(scheduled) : 0;
    switch (dateReminderOf(scheduled, today, windowDays)) {
    case DateReminder::Overdue:
        return days == -1 ? QStringLiteral("Atrasada ha 1 dia") : QStringLiteral("Atrasada ha %1 dias").arg(-days);
    case DateReminder::Today: return QStringLiteral("Hoje");
    case DateReminder::Soon: return days == 1 ? QStringLiteral("Amanha") : QStringLiteral("Em %1 dias").arg(days);
    case DateReminder::None: break;
    }
    return QString();
}

QString moneyText(double amount)
{
    // The 'f' format ignores the locale, giving a point and no grouping: 1500 becomes "R$
    // 1500.00", -3 becomes "R$ -3.00".
    return QStringLiteral("R$ ") + QString::number(amount, 'f', 2);
}

QString dateText(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The level follows the reminder: Overdue is Danger, Today or Soon is Warning, and None, including
// a schedule with no valid date, stays Neutral.
QVariantMap pendingTileOf(const MaintenanceSchedule& schedule, const QDate& today, int windowDays)
{
    const QDate date = schedule.scheduledDate().date();
    const DateReminder reminder = dateReminderOf(date, today, windowDays);
    BadgeLevel::Level level = BadgeLevel::Neutral;
    if (reminder == DateReminder::Overdue)
        level = BadgeLevel::Danger;
    else if (reminder != DateReminder::None)
        level = BadgeLevel::Warning;
    const QString type = schedule.serviceType().value_or(QString());
    return {{QStringLiteral("key"), recordKey(schedule)},
            {QStringLiteral("plate"), schedule.plate()},
            {QStringLiteral("title"), type.isEmpty() ? QStringLiteral("Revisao preventiva") : type},
            {QStringLiteral("infoLine"), QStringLiteral("%1 • %2 • %3").arg(schedule.plate(), dateText(date),
                                                                            moneyText(schedule.estimatedCost()))},
            {QStringLiteral("workshop"), schedule.workshopName().value_or(QString())},
            {QStringLiteral("recurring"), schedule.isRecurring()},
            {QStringLiteral("reminderText"), dateReminderText(date, today, windowDays)},
            {QStringLiteral("reminderLevel"), int(level)}};
}

// Each optional line is an empty string when its source is missing, and notes of only whitespace
// count as missing, while other notes pass untrimmed.
QVariantMap historyRowOf(const MaintenanceSchedule& schedule)
{
    const QString type = schedule.serviceType().value_or(QString());
    const QString workshop = schedule.workshopName().value_or(QString());
    const int checked = completedChecklistItems(schedule.checklistJson());
    const QString notes = schedule.mechanicNotes().value_or(QString());
    return {{QStringLiteral("key"), recordKey(schedule)},
            {QStringLiteral("title"), QStringLiteral("%1 - %2").arg(schedule.plate(), type.isEmpty() ? QStringLiteral("Revisao") : type)},
            {QStringLiteral("workshop"), workshop.isEmpty() ? QStringLiteral("Oficina nao informada") : workshop},
            {QStringLiteral("costLine"), schedule.actualCost() ? QStringLiteral("Custo real: ") + moneyText(*schedule.actualCost()) : QString()},
            {QStringLiteral("kmLine"), schedule.completedKm() ? QStringLiteral("Concluida em %1 km").arg(*schedule.completedKm()) : QString()},
            {QStringLiteral("dateLine"), schedule.completedAt() ? QStringLiteral("Data: ") + dateText(schedule.completedAt()->date()) : QString()},
            {QStringLiteral("checklistLine"), checked > 0 ? QStringLiteral("%1 itens de checklist conferidos").arg(checked) : QString()},
            {QStringLiteral("notes"), notes.trimmed().isEmpty() ? QString() : notes},
            {QStringLiteral("rating"), schedule.workshopRating().value_or(0)},
            {QStringLiteral("invoiceUrl"), schedule.invoicePhotoUrl().value_or(QString())}};
}

const QStringList& checklistItems()
{
    // checklistJson takes labels by position and uses them as keys, so reordering or renaming them
    // changes what is stored.
    static const QStringList items{QStringLiteral("Oleo e filtros conferidos"), QStringLiteral("Freios conferidos"),
                                   QStringLiteral("Pneus e calibragem conferidos"),
                                   QStringLiteral("Luzes e eletrica conferidas"),
                                   QStringLiteral("Suspensao e direcao conferidas"),
                                   QStringLiteral("Sem vazamentos aparentes")};
    return items;
}

QString checklistJson(const std::array<bool, kChecklistSize>& ticked)
{
    // Each label becomes a key holding the tick at the same index, and dump serializes the object
    // without indentation.
    Json object = Json::object();
    for (int i = 0; i < kChecklistSize; ++i)
        object[checklistItems().at(i).toStdString()] = ticked[size_t(i)];
    return QString::fromStdString(object.dump());
}

int completedChecklistItems(const std::optional<QString>& json)
{
    return MaintenanceChecklist::tickedCount(json);
}

namespace {

// Expects a string already normalized to a point as decimal separator; refuses unparsable text,
// infinities and NaN, and anything above 1e12.
std::optional<double> toNumber(QString digits)
{
    bool ok = false;
    const double value = digits.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value > 1e12)
        return std::nullopt;
    return value;
}

} // namespace

// The patterns are tried in order: "1.500,00" matches withComma, whose captures "1.500" and "00"
// become "1500.00", which is 1500; "12,50" gives 12.5; "1.500" matches grouped first and gives
// 1500, not 1.5; "12.50" and "1.5000" match plain and give 12.5 and 1.5; "-5" or "1,2,3" match
// none and are refused, while blank text is a valid empty reading.
Reading readAmount(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    static const QRegularExpression withComma(QStringLiteral("^(\\d{1,3}(?:\\.\\d{3})+|\\d+),(\\d+)$"));
    static const QRegularExpression grouped(QStringLiteral("^\\d{1,3}(?:\\.\\d{3})+$"));
    static const QRegularExpression plain(QStringLiteral("^\\d+(?:\\.\\d+)?$"));
    std::optional<double> value;
    if (const QRegularExpressionMatch m = withComma.match(t); m.hasMatch()) {
        value = toNumber(m.captured(1).remove(QLatin1Char('.')) + QLatin1Char('.') + m.captured(2));
    } else if (grouped.match(t).hasMatch()) {
        value = toNumber(QString(t).remove(QLatin1Char('.')));
    } else if (plain.match(t).hasMatch()) {
        value = toNumber(t);
    }
    if (!value)
        return {false, std::nullopt};
    return {true, value};
}

Reading readWholeNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // Accepts "5000" or "5.000" and refuses "5.00" and "5,0"; digit runs too long for qint64 fail
    // the conversion and anything above the int maximum is refused, and the value is returned as a
    // double to fit Reading.
    static const QRegularExpression digits(QStringLiteral("^\\d+$|^\\d{1,3}(?:\\.\\d{3})+$"));
    if (!digits.match(t).hasMatch())
        return {false, std::nullopt};
    bool ok = false;
    const qint64 value = QString(t).remove(QLatin1Char('.')).toLongLong(&ok);
    if (!ok || value > std::numeric_limits<int>::max())
        return {false, std::nullopt};
    return {true, double(value)};
}

QString invalidAmountText()
{
    return QStringLiteral("Valor invalido: use numeros, como 1.500,00");
}

QString invalidNumberText()
{
    return QStringLiteral("Numero invalido: use apenas algarismos");
}

} // namespace MaintenanceRules
