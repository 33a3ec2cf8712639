/*
 * Holds and checks the entries of the accident registration dialog and turns them into an
 * AccidentInput once every rule passes. Each setter stores a value only when it differs and then
 * emits fieldsChanged, which is also the signal for timeError and canSave. openNew rebuilds the
 * vehicle choices and resets every entry. The clock given by setClock is shared with the day
 * field, so both use the same "now".
 */
#include "accident_form.h"

#include "models/time_text.h"
#include "platform/clock.h"

AccidentForm::AccidentForm(QObject* parent)
    : FormState({QStringLiteral("Registrar Acidente"), QStringLiteral("Registrar Acidente"), QStringLiteral("Registrar"),
                 QStringLiteral("Registrar")},
                parent),
      m_day(kPastDays, 0)
{
    // A new day changes the moment, so timeError and canSave must be read again through the same
    // signal as the text entries.
    connect(&m_day, &DateFieldState::dateChanged, this, &AccidentForm::fieldsChanged);
}

QString AccidentForm::vehicleLabel(const Vehicle& vehicle)
{
    return QStringLiteral("%1 - %2").arg(vehicle.plate(), vehicle.fullName().trimmed());
}

void AccidentForm::setClock(const Clock* clock)
{
    m_clock = clock;
    m_day.setClock(clock);
}

QDateTime AccidentForm::now() const
{
    return m_clock ? m_clock->now() : QDateTime::currentDateTime();
}

void AccidentForm::setVehicleIndex(int index)
{
    // -1 means no vehicle; indices past the list and repeats of the current index are ignored, so
    // no signal fires for them.
    if (index < -1 || index >= m_labels.size() || index == m_vehicleIndex)
        return;
    m_vehicleIndex = index;
    Q_EMIT fieldsChanged();
}

void AccidentForm::setHasVictims(bool value)
{
    if (value == m_hasVictims)
        return;
    m_hasVictims = value;
    Q_EMIT fieldsChanged();
}

std::optional<QDateTime> AccidentForm::moment() const
{
    const std::optional<QTime> t = readTimeText(m_time);
    if (!m_day.date().isValid() || !t)
        return std::nullopt;
    return QDateTime(m_day.date(), *t);
}

QString AccidentForm::timeError() const
{
    if (!readTimeText(m_time))
        return QStringLiteral("Hora invalida");
    const std::optional<QDateTime> when = moment();
    // A minute of slack: "now" was proposed with its minutes only.
    if (when && *when > now().addSecs(60))
        return QStringLiteral("O momento nao pode estar no futuro");
    return {};
}

void AccidentForm::openNew(const QList<Vehicle>& vehicles)
{
    m_labels.clear();
    m_vehicleIds.clear();
    for (const Vehicle& vehicle : vehicles) {
        // Inactive vehicles and vehicles without an id are skipped together, which keeps m_labels
        // and m_vehicleIds aligned index for index for input().
        if (!vehicle.isActive() || !vehicle.id())
            continue;
        m_labels.append(vehicleLabel(vehicle));
        m_vehicleIds.append(*vehicle.id());
    }
    m_vehicleIndex = m_labels.isEmpty() ? -1 : 0;
    const QDateTime current = now();
    m_day.setDate(current.date());
    // The time is proposed with minutes only, so 14:30:45 shows as "14:30"; this is why timeError
    // allows 60 seconds into the future.
    m_time = current.time().toString(QStringLiteral("HH:mm"));
    m_location.clear();
    m_description.clear();
    m_damage.clear();
    m_hasVictims = false;
    m_reportNumber.clear();
    Q_EMIT choicesChanged();
    Q_EMIT fieldsChanged();
    open(true);
}

std::optional<AccidentInput> AccidentForm::input() const
{
    const std::optional<QDateTime> when = moment();
    // timeError is required to be empty as well, so a moment in the future yields no input and
    // canSave stays false.
    if (m_vehicleIndex < 0 || !when || !timeError().isEmpty())
        return std::nullopt;
    AccidentInput in;
    in.vehicleId = m_vehicleIds.at(m_vehicleIndex);
    in.accidentDate = *when;
    in.locationDescription = m_location.trimmed();
    in.description = m_description.trimmed();
    in.vehicleDamage = m_damage.trimmed();
    in.hasVictims = m_hasVictims;
    const QString report = m_reportNumber.trimmed();
    // A report number made only of blanks is sent as absent rather than as an empty text.
    in.policeReportNumber = report.isEmpty() ? std::nullopt : std::optional<QString>(report);
    return in;
}

void AccidentForm::setField(QString& field, const QString& value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT fieldsChanged();
}
