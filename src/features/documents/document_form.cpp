/*
 * Holds the state of the dialog that records a vehicle document, on top of FormState. openNew
 * fills the vehicle choices, resets every field, sets the expiry a year ahead and opens the form.
 * The setters check their index ranges and emit fieldsChanged only on a real change. input()
 * builds a DocumentInput or nothing, and canSave follows it. m_labels and m_vehicleIds are filled
 * together, so one index addresses both.
 */
#include "document_form.h"

DocumentForm::DocumentForm(QObject* parent)
    : FormState({QStringLiteral("Novo documento"), QStringLiteral("Novo documento"), QStringLiteral("Salvar"),
                 QStringLiteral("Salvar")},
                parent),
      m_expiryDate(0, kDaysAhead)
{
    // The date's changes are forwarded as fieldsChanged, so canSave is read again when the expiry
    // changes.
    connect(&m_expiryDate, &DateFieldState::dateChanged, this, &DocumentForm::fieldsChanged);
}

QStringList DocumentForm::typeLabels()
{
    // The chosen label's text itself becomes the saved documentType, so editing a label changes
    // what is stored.
    return {QStringLiteral("IPVA"), QStringLiteral("Seguro"), QStringLiteral("Licenca"), QStringLiteral("Revisao Tecnica"),
            QStringLiteral("Outro")};
}

QString DocumentForm::vehicleLabel(const Vehicle& vehicle)
{
    return QStringLiteral("%1 - %2").arg(vehicle.plate(), vehicle.fullName().trimmed());
}

void DocumentForm::setClock(const Clock* clock)
{
    m_expiryDate.setClock(clock);
}

void DocumentForm::setVehicleIndex(int index)
{
    // -1 is accepted and means no vehicle is chosen, which makes input() return nothing.
    if (index < -1 || index >= m_labels.size() || index == m_vehicleIndex)
        return;
    m_vehicleIndex = index;
    Q_EMIT fieldsChanged();
}

void DocumentForm::setTypeIndex(int index)
{
    if (index < 0 || index >= typeLabels().size() || index == m_typeIndex)
        return;
    m_typeIndex = index;
    Q_EMIT fieldsChanged();
}

void DocumentForm::setObservation(const QString& value)
{
    if (value == m_observation)
        return;
    m_observation = value;
    Q_EMIT fieldsChanged();
}

void DocumentForm::openNew(const QList<Vehicle>& vehicles)
{
    m_labels.clear();
    m_vehicleIds.clear();
    for (const Vehicle& vehicle : vehicles) {
        // Vehicles without an id are skipped in both lists, which keeps the labels and the ids
        // aligned by index.
        if (!vehicle.id())
            continue;
        m_labels.append(vehicleLabel(vehicle));
        m_vehicleIds.append(*vehicle.id());
    }
    // With no usable vehicle, the index is -1 and the form cannot save.
    m_vehicleIndex = m_labels.isEmpty() ? -1 : 0;
    m_typeIndex = 0;
    m_observation.clear();
    m_expiryDate.setDate(m_expiryDate.today().addYears(1));
    Q_EMIT choicesChanged();
    Q_EMIT fieldsChanged();
    open(true);
}

std::optional<DocumentInput> DocumentForm::input() const
{
    // This check also protects the at() lookup below; m_typeIndex stays in range because both its
    // setter and openNew keep it there.
    if (m_vehicleIndex < 0 || !m_expiryDate.date().isValid())
        return std::nullopt;
    DocumentInput in;
    in.vehicleId = m_vehicleIds.at(m_vehicleIndex);
    in.documentType = typeLabels().at(m_typeIndex);
    // The expiry is sent as midnight at the start of the chosen day.
    in.expiryDate = QDateTime(m_expiryDate.date(), QTime(0, 0));
    const QString note = m_observation.trimmed();
    // A blank or whitespace-only note is sent as no description.
    in.description = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
    return in;
}
