/*
 * Turns the entries of the new-workshop dialog into a Workshop. Setters emit fieldsChanged on each
 * real change, and openNew blanks all seven texts and opens the form. workshop() builds the record
 * only while the contract value parses and the name is present.
 */
#include "workshop_form.h"

#include "maintenance_rules.h"

using namespace MaintenanceRules;

namespace {

std::optional<QString> textOrNone(const QString& text)
{
    return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text.trimmed());
}

} // namespace

WorkshopForm::WorkshopForm(QObject* parent)
    : FormState({QStringLiteral("Nova Oficina"), QStringLiteral("Nova Oficina")}, parent)
{
}

void WorkshopForm::setField(QString& field, const QString& value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT fieldsChanged();
}

QString WorkshopForm::contractValueError() const
{
    return readAmount(m_contractValue).valid ? QString() : invalidAmountText();
}

QString WorkshopForm::requiredError() const
{
    return m_name.trimmed().isEmpty() ? QStringLiteral("Informe o nome da oficina") : QString();
}

void WorkshopForm::openNew()
{
    for (QString* field : {&m_name, &m_cnpj, &m_address, &m_phone, &m_contactName, &m_specialties, &m_contractValue})
        field->clear();
    Q_EMIT fieldsChanged();
    open(true);
}

std::optional<Workshop> WorkshopForm::workshop() const
{
    if (!contractValueError().isEmpty() || !requiredError().isEmpty())
        return std::nullopt;
    Workshop::Data d;
    d.name = m_name.trimmed();
    // The CNPJ is sent trimmed even when blank, unlike the optional texts below, which become
    // none.
    d.cnpj = m_cnpj.trimmed();
    d.address = textOrNone(m_address);
    d.phone = textOrNone(m_phone);
    d.contactName = textOrNone(m_contactName);
    d.specialties = textOrNone(m_specialties);
    // A reading without a value leaves the contract value as none.
    d.contractValue = readAmount(m_contractValue).value;
    return Workshop(std::move(d));
}
