/*
 * Collects the entries of the new-template dialog as raw text and turns them into a
 * MaintenanceTemplate. Each setter emits fieldsChanged, so the error texts are recomputed after
 * every edit. maintenanceTemplate refuses while any error text is set, the missing name included.
 * Otherwise it trims the texts, parses the numbers and turns the checklist lines into a JSON list.
 */
#include "template_form.h"

#include "maintenance_rules.h"
#include "models/json.h"

using namespace MaintenanceRules;

namespace {

std::optional<QString> textOrNone(const QString& text)
{
    return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text.trimmed());
}

std::optional<int> wholeOrNone(const QString& text)
{
    const std::optional<double> v = readWholeNumber(text).value;
    // The reading's value is cut to int; a reading without a value gives none.
    return v ? std::optional<int>(int(*v)) : std::nullopt;
}

} // namespace

TemplateForm::TemplateForm(QObject* parent)
    : FormState({QStringLiteral("Novo Template"), QStringLiteral("Novo Template")}, parent)
{
}

QString TemplateForm::checklistJsonOf(const QString& lines)
{
    Json list = Json::array();
    // Each line is trimmed, which also drops a trailing carriage return, and blank lines are
    // skipped, so "Oleo\n\n Filtro \r\n" gives the two items "Oleo" and "Filtro".
    for (const QString& line : lines.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            list.push_back(line.trimmed().toStdString());
    }
    return QString::fromStdString(list.dump());
}

void TemplateForm::setField(QString& field, const QString& value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT fieldsChanged();
}

QString TemplateForm::estimatedCostError() const
{
    return readAmount(m_estimatedCost).valid ? QString() : invalidAmountText();
}

QString TemplateForm::intervalKmError() const
{
    return readWholeNumber(m_intervalKm).valid ? QString() : invalidNumberText();
}

QString TemplateForm::intervalDaysError() const
{
    return readWholeNumber(m_intervalDays).valid ? QString() : invalidNumberText();
}

QString TemplateForm::requiredError() const
{
    return m_name.trimmed().isEmpty() ? QStringLiteral("Informe o nome do template") : QString();
}

void TemplateForm::openNew()
{
    // The six texts are cleared in one pass and the checklist right after, before a single signal
    // shows bindings the blank form.
    for (QString* field : {&m_name, &m_vehicleCategory, &m_serviceType, &m_estimatedCost, &m_intervalKm, &m_intervalDays})
        field->clear();
    m_checklistItems.clear();
    Q_EMIT fieldsChanged();
    open(true);
}

std::optional<MaintenanceTemplate> TemplateForm::maintenanceTemplate() const
{
    if (!estimatedCostError().isEmpty() || !intervalKmError().isEmpty() || !intervalDaysError().isEmpty()
        || !requiredError().isEmpty())
        return std::nullopt;
    MaintenanceTemplate::Data d;
    d.name = m_name.trimmed();
    d.vehicleCategory = textOrNone(m_vehicleCategory);
    d.serviceType = textOrNone(m_serviceType);
    d.checklistJson = checklistJsonOf(m_checklistItems);
    d.estimatedCost = readAmount(m_estimatedCost).value;
    // An interval whose reading has no value is sent as none; any other has already passed the
    // whole-number check above.
    d.intervalKm = wholeOrNone(m_intervalKm);
    d.intervalDays = wholeOrNone(m_intervalDays);
    return MaintenanceTemplate(std::move(d));
}
