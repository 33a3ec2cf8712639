/*
 * Holds the state of the dialog that records a fine, on top of FormState. The text fields go
 * through setField; a change of plate or date calls rematch, which looks in the trips given to
 * openNew for one of that plate on that day and keeps it as m_match for the probable driver.
 * readAmount parses the amount text, and both amountError and input rely on it. input() builds a
 * FineInput only when the plate, infraction, amount and date all pass, and canSave follows it.
 */
#include "fine_form.h"

#include "platform/clock.h"

#include <QRegularExpression>
#include <cmath>

namespace {
// Fines older than this are not recorded any more; the picker stops there.
constexpr int kPastDays = 5 * 366;
} // namespace

FineForm::FineForm(QObject* parent)
    : FormState({QStringLiteral("Registrar multa"), QStringLiteral("Registrar multa"), QStringLiteral("Salvar"),
                 QStringLiteral("Salvar")},
                parent),
      m_fineDate(kPastDays, 0)
{
    // rematch runs before fieldsChanged, so anything reacting to the fields already sees the new
    // match.
    connect(&m_fineDate, &DateFieldState::dateChanged, this, [this] {
        rematch();
        Q_EMIT fieldsChanged();
    });
}

FineForm::AmountReading FineForm::readAmount(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // Examples: "1.234,56" takes the first branch and becomes 1234.56; "1.234" is read as grouped
    // thousands, 1234; "12.50" matches only withPoint and is 12.5; "12,5" gives 12.5; "1,2,3"
    // matches none and is invalid.
    static const QRegularExpression withComma(QStringLiteral("^(?:[0-9]{1,3}(?:\\.[0-9]{3})+|[0-9]+),[0-9]*$"));
    static const QRegularExpression groupedThousands(QStringLiteral("^[0-9]{1,3}(?:\\.[0-9]{3})+$"));
    static const QRegularExpression withPoint(QStringLiteral("^[0-9]+(?:\\.[0-9]*)?$"));
    QString plain;
    if (withComma.match(trimmed).hasMatch())
        plain = QString(trimmed).remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    else if (groupedThousands.match(trimmed).hasMatch())
        plain = QString(trimmed).remove(QLatin1Char('.'));
    else if (withPoint.match(trimmed).hasMatch())
        plain = trimmed;
    else
        return {false, std::nullopt};
    bool ok = false;
    const double value = plain.toDouble(&ok);
    // The isfinite check rejects texts with so many digits that they read as infinity.
    if (!ok || !std::isfinite(value))
        return {false, std::nullopt};
    return {true, value};
}

std::optional<Trip> FineForm::probableTrip(const QList<Trip>& trips, const QString& plate, const QDate& day)
{
    if (plate.isEmpty() || !day.isValid())
        return std::nullopt;
    // The calendar day in local time (a day of 23 or 25 hours where the clocks change).
    const QDateTime dayStart(day, QTime(0, 0));
    // The next day's midnight is built with addDays, not by adding 24 hours, so the day keeps its
    // true length.
    const QDateTime dayEnd(day.addDays(1), QTime(0, 0));
    for (const Trip& trip : trips) {
        // Trips on other plates, or without a start, never match.
        if (trip.plate() != plate || !trip.startedAt())
            continue;
        const QDateTime start = trip.startedAt()->toLocalTime();
        // A trip not yet finished counts as a single instant at its start.
        const QDateTime end = trip.finishedAt() ? trip.finishedAt()->toLocalTime() : start;
        // Example: a trip from 22:00 the day before until 01:00 on the fine's day overlaps it and
        // matches. Touching only at midnight does not count, and the first matching trip in the
        // list wins.
        if (start < dayEnd && end > dayStart)
            return trip;
    }
    return std::nullopt;
}

QString FineForm::probableDriverText(const QString& driverName)
{
    // A blank name gives an empty text rather than a label with no name.
    return driverName.trimmed().isEmpty() ? QString() : QStringLiteral("Motorista provavel: %1").arg(driverName.trimmed());
}

void FineForm::setClock(const Clock* clock)
{
    m_clock = clock;
    m_fineDate.setClock(clock);
}

void FineForm::setPlateIndex(int index)
{
    // -1 is accepted and means no plate, which leaves no match and no save.
    if (index < -1 || index >= m_plates.size() || index == m_plateIndex)
        return;
    m_plateIndex = index;
    rematch();
    Q_EMIT fieldsChanged();
}

QString FineForm::plate() const
{
    return m_plateIndex >= 0 && m_plateIndex < m_plates.size() ? m_plates.at(m_plateIndex) : QString();
}

void FineForm::setInfraction(const QString& value)
{
    setField(m_infraction, value);
}

void FineForm::setAmount(const QString& value)
{
    setField(m_amount, value);
}

void FineForm::setLocation(const QString& value)
{
    setField(m_location, value);
}

QString FineForm::amountError() const
{
    const AmountReading reading = readAmount(m_amount);
    // A text that does not parse, or an amount of 0 or below, gives the error.
    if (!reading.valid || (reading.value && *reading.value <= 0))
        return invalidAmountMessage();
    return {};
}

bool FineForm::canSave() const
{
    return input().has_value();
}

QString FineForm::probableDriverText() const
{
    return m_match ? probableDriverText(m_match->driver()) : QString();
}

void FineForm::openNew(const QList<Vehicle>& vehicles, const QList<Trip>& trips)
{
    m_plates.clear();
    for (const Vehicle& vehicle : vehicles) {
        if (!vehicle.plate().isEmpty())
            m_plates.append(vehicle.plate());
    }
    m_trips = trips;
    m_plateIndex = m_plates.isEmpty() ? -1 : 0;
    m_infraction.clear();
    m_amount.clear();
    m_location.clear();
    {
        // setDate runs with the date's signals held, then dateChanged is emitted once whether or
        // not the date changed; by then the plates and trips are in place, so the lambda's rematch
        // sees them.
        const QSignalBlocker block(&m_fineDate);
        m_fineDate.setDate(m_fineDate.today());
    }
    Q_EMIT m_fineDate.dateChanged();
    rematch();
    Q_EMIT choicesChanged();
    Q_EMIT fieldsChanged();
    open(true);
}

std::optional<FineInput> FineForm::input() const
{
    const AmountReading amount = readAmount(m_amount);
    // The plate, a non-blank infraction, a parsed amount above 0 and a valid date are all
    // required; the location is optional.
    if (plate().isEmpty() || m_infraction.trimmed().isEmpty() || !amount.valid || !amount.value || *amount.value <= 0
        || !m_fineDate.date().isValid())
        return std::nullopt;
    FineInput in;
    in.plate = plate();
    in.driverId = probableDriverId();
    // The fine is dated midnight at the start of the chosen day.
    in.fineDate = QDateTime(m_fineDate.date(), QTime(0, 0));
    in.infraction = m_infraction.trimmed();
    in.location = m_location.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(m_location.trimmed());
    in.amount = *amount.value;
    return in;
}

void FineForm::setField(QString& field, const QString& value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT fieldsChanged();
}

void FineForm::rematch()
{
    std::optional<Trip> match = probableTrip(m_trips, plate(), m_fineDate.date());
    // A change is reported when a match appears, disappears or turns into a different trip; an
    // equal trip emits nothing.
    const bool same = match.has_value() == m_match.has_value() && (!match || *match == *m_match);
    m_match = std::move(match);
    if (!same)
        Q_EMIT matchChanged();
}
