/*
 * Holds the choices of the new-inspection dialog: the vehicles that have an id, the templates, and
 * the picked vehicle, template and type indexes. openWith fills the lists, resets every index and
 * opens the form. The index setters only emit choicesChanged when a value really changes. choice()
 * turns the current indexes into the ids and type text that a create request needs.
 */
#include "inspection_form.h"

InspectionForm::InspectionForm(QObject* parent)
    : FormState({QStringLiteral("Nova Vistoria"), QStringLiteral("Nova Vistoria")}, parent)
{
}

QStringList InspectionForm::vehicleLabels() const
{
    QStringList out;
    // Labels follow m_vehicles order, so a label's position is the same as vehicleIndex.
    for (const Vehicle& v : m_vehicles)
        out << QStringLiteral("%1 - %2").arg(v.plate(), v.fullName());
    return out;
}

QStringList InspectionForm::templateLabels() const
{
    // Position 0 is the "no template" entry, so template i sits at label i + 1; that is why the
    // template setter and choice() are offset by one.
    QStringList out{QStringLiteral("Sem template")};
    for (const InspectionTemplate& t : m_templates)
        out << t.label();
    return out;
}

void InspectionForm::setVehicleIndex(int index)
{
    if (index == m_vehicleIndex || index < 0 || index >= m_vehicles.size())
        return;
    m_vehicleIndex = index;
    Q_EMIT choicesChanged();
}

void InspectionForm::setTemplateIndex(int index)
{
    // The upper bound is inclusive because the labels have one more entry than m_templates. With 3
    // templates, indexes 0 to 3 are accepted.
    if (index == m_templateIndex || index < 0 || index > m_templates.size())
        return;
    m_templateIndex = index;
    Q_EMIT choicesChanged();
}

void InspectionForm::setTypeIndex(int index)
{
    // Only the two entries of typeLabels are accepted.
    if (index == m_typeIndex || index < 0 || index > 1)
        return;
    m_typeIndex = index;
    Q_EMIT choicesChanged();
}

void InspectionForm::openWith(QList<Vehicle> vehicles, QList<InspectionTemplate> templates)
{
    m_vehicles.clear();
    for (Vehicle& v : vehicles) {
        // Vehicles without an id are dropped here, because choice() dereferences the id of the
        // picked vehicle.
        if (v.id())
            m_vehicles << std::move(v);
    }
    m_templates = std::move(templates);
    // With no usable vehicle the index is -1, which makes canCreate false and choice() empty.
    m_vehicleIndex = m_vehicles.isEmpty() ? -1 : 0;
    m_templateIndex = 0;
    m_typeIndex = 0;
    Q_EMIT choicesChanged();
    // Choices are reset and announced before the form opens, so the dialog shows fresh lists from
    // the start.
    open(true);
}

std::optional<InspectionForm::Choice> InspectionForm::choice() const
{
    if (!canCreate())
        return std::nullopt;
    Choice c;
    // This is safe to dereference because openWith only keeps vehicles whose id is set, and
    // canCreate has checked the index range.
    c.vehicleId = *m_vehicles.at(m_vehicleIndex).id();
    if (m_templateIndex > 0)
        c.templateId = m_templates.at(m_templateIndex - 1).id();
    c.inspectionType = typeOf(m_typeIndex);
    return c;
}
