/*
 * Holds the entries of the reservation request dialog and turns them into a ReservationInput once
 * every entry is complete and the period passes its checks. The two DateFieldState members report
 * date changes through fieldsChanged, and every text or index setter does the same, so all error
 * and canSave properties recompute from one signal. openNew must run first: it fills the vehicle
 * labels and their ids as parallel lists, which setVehicleIndex and input rely on.
 */
#include "reservation_form.h"

#include "models/time_text.h"

ReservationForm::ReservationForm(QObject* parent)
    : FormState({QStringLiteral("Solicitar reserva"), QStringLiteral("Solicitar reserva"), QStringLiteral("Solicitar"),
                 QStringLiteral("Solicitar")},
                parent),
      m_startDate(0, kDaysAhead), m_endDate(0, kDaysAhead + kLongestDays)
{
    // Both dates feed the same fieldsChanged signal because periodError, canSave and the time
    // errors all depend on them.
    connect(&m_startDate, &DateFieldState::dateChanged, this, &ReservationForm::fieldsChanged);
    connect(&m_endDate, &DateFieldState::dateChanged, this, &ReservationForm::fieldsChanged);
}

std::optional<QTime> ReservationForm::readTime(const QString& text)
{
    return readTimeText(text);
}

QString ReservationForm::vehicleLabel(const Vehicle& vehicle)
{
    const QString model = vehicle.model().trimmed();
    // A blank or whitespace-only model leaves the plate alone, with no trailing dash.
    return model.isEmpty() ? vehicle.plate() : vehicle.plate() + QStringLiteral(" \u2014 ") + model;
}

void ReservationForm::setClock(const Clock* clock)
{
    m_startDate.setClock(clock);
    m_endDate.setClock(clock);
}

void ReservationForm::setReason(const QString& value)
{
    setField(m_reason, value);
}

void ReservationForm::setVehicleIndex(int index)
{
    // -1 means no vehicle chosen; indexes past the labels are refused, and re-choosing the same
    // index emits nothing.
    if (index < -1 || index >= m_labels.size() || index == m_vehicleIndex)
        return;
    m_vehicleIndex = index;
    Q_EMIT fieldsChanged();
}

void ReservationForm::setStartTime(const QString& value)
{
    setField(m_startTime, value);
}

void ReservationForm::setEndTime(const QString& value)
{
    setField(m_endTime, value);
}

QString ReservationForm::timeError(const QString& text)
{
    // An empty or blank field gives no error, so a time the user has not typed yet is not flagged.
    return text.trimmed().isEmpty() || readTime(text) ? QString() : invalidTimeMessage();
}

std::optional<QDateTime> ReservationForm::moment(const QDate& day, const QString& time)
{
    const std::optional<QTime> t = readTime(time);
    if (!day.isValid() || !t)
        return std::nullopt;
    // Both parts are required; the result is built from the day and the time read from the text.
    return QDateTime(day, *t);
}

std::optional<QDateTime> ReservationForm::start() const
{
    return moment(m_startDate.date(), m_startTime);
}

std::optional<QDateTime> ReservationForm::end() const
{
    return moment(m_endDate.date(), m_endTime);
}

QString ReservationForm::periodError() const
{
    const std::optional<QDateTime> from = start();
    const std::optional<QDateTime> to = end();
    // An incomplete period is not an error here; the missing part keeps canSave false instead.
    if (!from || !to)
        return {};
    if (*to <= *from)
        return periodMessage();
    // daysTo counts midnights crossed, so 1 March 08:00 to 31 March 20:00 gives 30 and passes,
    // while 1 April 00:30 gives 31 and is refused.
    if (from->daysTo(*to) > kLongestDays)
        return tooLongMessage();
    return {};
}

void ReservationForm::openNew(const QList<Vehicle>& vehicles, std::optional<int> driverId)
{
    m_labels.clear();
    m_vehicleIds.clear();
    for (const Vehicle& vehicle : vehicles) {
        // Inactive vehicles and vehicles without an id are skipped, so each label's position
        // matches its id's position in m_vehicleIds.
        if (!vehicle.isActive() || !vehicle.id())
            continue;
        m_labels.append(vehicleLabel(vehicle));
        m_vehicleIds.append(*vehicle.id());
    }
    m_driverId = driverId;
    m_vehicleIndex = -1;
    m_reason.clear();
    m_startTime.clear();
    m_endTime.clear();
    {
        // The blockers keep the two clears from firing fieldsChanged while the other entries are
        // half reset.
        const QSignalBlocker blockStart(&m_startDate);
        const QSignalBlocker blockEnd(&m_endDate);
        m_startDate.clear();
        m_endDate.clear();
    }
    // Emitted unconditionally, so listeners of each date field refresh whether or not clear
    // changed anything.
    Q_EMIT m_startDate.dateChanged();
    Q_EMIT m_endDate.dateChanged();
    Q_EMIT choicesChanged();
    Q_EMIT fieldsChanged();
    open(true);
}

std::optional<ReservationInput> ReservationForm::input() const
{
    const std::optional<QDateTime> from = start();
    const std::optional<QDateTime> to = end();
    // periodError is checked as well, so an inverted or too-long period yields none even though
    // both moments exist.
    if (m_reason.trimmed().isEmpty() || m_vehicleIndex < 0 || !from || !to || !periodError().isEmpty())
        return std::nullopt;
    ReservationInput in;
    in.title = m_reason.trimmed();
    // The index stays within m_labels, which openNew fills in step with m_vehicleIds.
    in.vehicleId = m_vehicleIds.at(m_vehicleIndex);
    in.driverId = m_driverId;
    in.start = *from;
    in.end = *to;
    return in;
}

void ReservationForm::setField(QString& field, const QString& value)
{
    // An unchanged value emits nothing, avoiding redundant property notifications.
    if (field == value)
        return;
    field = value;
    Q_EMIT fieldsChanged();
}
