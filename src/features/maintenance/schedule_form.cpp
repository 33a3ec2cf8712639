/*
 * Holds the text typed into the maintenance scheduling dialog and turns it into a ScheduleInput.
 * Setters store raw strings and emit one fieldsChanged, after which the computed error texts are
 * read again. openFor resets every entry for one vehicle and opens the form. input() builds the
 * request only while no error text is set and the date is valid.
 */
#include "schedule_form.h"

#include "maintenance_rules.h"

using namespace MaintenanceRules;

namespace {

std::optional<QString> textOrNone(const QString& text)
{
    // Blank or whitespace-only text becomes none; anything else is sent trimmed, so "  Centro "
    // goes as "Centro".
    return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text.trimmed());
}

} // namespace

ScheduleForm::ScheduleForm(QObject* parent)
    : FormState({QStringLiteral("Agendar revisao"), QStringLiteral("Agendar revisao"), QStringLiteral("Agendar"),
                 QStringLiteral("Agendar"), QStringLiteral("Erro: ")},
                parent),
      m_date(0, kDaysAhead, this)
{
}

void ScheduleForm::setField(QString& field, const QString& value)
{
    // An equal value returns early, so a binding that writes back the same text raises no signal.
    if (field == value)
        return;
    field = value;
    Q_EMIT fieldsChanged();
}

void ScheduleForm::setRecurring(bool on)
{
    if (on == m_recurring)
        return;
    m_recurring = on;
    Q_EMIT fieldsChanged();
}

QString ScheduleForm::estimatedCostError() const
{
    return readAmount(m_estimatedCost).valid ? QString() : invalidAmountText();
}

QString ScheduleForm::intervalKmError() const
{
    // With the recurring switch off, the interval is ignored whatever it holds.
    if (!m_recurring)
        return QString();
    const Reading interval = readWholeNumber(m_intervalKm);
    if (!interval.valid)
        return invalidNumberText();
    // A valid reading may still carry no value; that case and anything below 100 are refused, so
    // "99" fails and "100" passes.
    if (!interval.value || *interval.value < 100)
        return QStringLiteral("Informe o intervalo em km (a partir de 100)");
    return QString();
}

void ScheduleForm::openFor(int vehicleId, const QString& plate)
{
    m_vehicleId = vehicleId;
    // The default is 7 days from the field's own today.
    m_date.setDate(m_date.today().addDays(kDefaultDaysAhead));
    m_workshopName.clear();
    m_serviceType = QStringLiteral("Revisao preventiva");
    m_description.clear();
    m_estimatedCost.clear();
    m_recurring = false;
    m_intervalKm = QStringLiteral("5000");
    Q_EMIT fieldsChanged();
    setEditTitle(QStringLiteral("Agendar revisao — %1").arg(plate));
    open(false);
}

std::optional<ScheduleInput> ScheduleForm::input() const
{
    if (!estimatedCostError().isEmpty() || !intervalKmError().isEmpty() || !m_date.date().isValid())
        return std::nullopt;
    ScheduleInput in;
    in.vehicleId = m_vehicleId;
    in.scheduledDate = QDateTime(m_date.date(), QTime(0, 0));
    in.workshopName = textOrNone(m_workshopName);
    in.serviceType = textOrNone(m_serviceType);
    in.description = textOrNone(m_description);
    in.estimatedCost = readAmount(m_estimatedCost).value;
    in.isRecurring = m_recurring;
    if (m_recurring)
        in.recurringIntervalKm = int(*readWholeNumber(m_intervalKm).value);
    return in;
}
