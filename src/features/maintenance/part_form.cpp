/*
 * Keeps the text of each entry of the part dialog, gives a per-field error, and builds a Part only
 * when every check passes. openNew and openEdit overwrite every entry and emit fieldsChanged once
 * before opening the dialog through FormState, and setField emits only on a real change. part()
 * runs the same readers that produce the error texts, so a field showing no error is one part()
 * accepts.
 */
#include "part_form.h"

#include "maintenance_rules.h"

using namespace MaintenanceRules;

namespace {

// Whitespace-only text becomes no value; anything else is stored trimmed.
std::optional<QString> textOrNone(const QString& text)
{
    return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text.trimmed());
}

QString priceText(std::optional<double> value)
{
    // Two decimals with a comma so readAmount reads the text back: 12.5 becomes "12,50", 1500
    // becomes "1500,00", and no price becomes empty.
    return value ? QString::number(*value, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')) : QString();
}

} // namespace

PartForm::PartForm(QObject* parent)
    : FormState({QStringLiteral("Nova Peca"), QStringLiteral("Atualizar estoque"), QStringLiteral("Criar"),
                 QStringLiteral("Salvar")},
                parent)
{
}

// Skipping an equal value keeps a write of the same text from emitting fieldsChanged.
void PartForm::setField(QString& field, const QString& value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT fieldsChanged();
}

QString PartForm::referencePriceError() const
{
    // A blank price reads as valid with no value, so the price is optional.
    return readAmount(m_referencePrice).valid ? QString() : invalidAmountText();
}

QString PartForm::stockQuantityError() const
{
    // A blank stock entry passes here; part() then falls back to 0.
    return readWholeNumber(m_stockQuantity).valid ? QString() : invalidNumberText();
}

QString PartForm::minStockError() const
{
    return readWholeNumber(m_minStock).valid ? QString() : invalidNumberText();
}

QString PartForm::requiredError() const
{
    return m_code.trimmed().isEmpty() || m_name.trimmed().isEmpty() ? QStringLiteral("Informe o codigo e o nome da peca")
                                                                     : QString();
}

void PartForm::openNew()
{
    m_partId.reset();
    m_code.clear();
    m_name.clear();
    m_manufacturer.clear();
    m_referencePrice.clear();
    m_stockQuantity = QStringLiteral("0");
    m_minStock = QStringLiteral("5");
    m_compatibleVehicles.clear();
    Q_EMIT fieldsChanged();
    open(true);
}

void PartForm::openEdit(const Part& part)
{
    m_partId = part.id();
    m_code = part.code();
    m_name = part.name();
    m_manufacturer = part.manufacturer().value_or(QString());
    m_referencePrice = priceText(part.referencePrice());
    m_stockQuantity = QString::number(part.stockQuantity());
    m_minStock = QString::number(part.minStock());
    m_compatibleVehicles = part.compatibleVehicles().value_or(QString());
    Q_EMIT fieldsChanged();
    setEditTitle(QStringLiteral("Estoque — %1").arg(part.name()));
    open(false);
}

// The checks run first, so the readers below only meet text that is blank or accepted;
// readWholeNumber already refuses anything above the int maximum, so the int casts keep the
// number.
std::optional<Part> PartForm::part() const
{
    if (!referencePriceError().isEmpty() || !stockQuantityError().isEmpty() || !minStockError().isEmpty()
        || !requiredError().isEmpty())
        return std::nullopt;
    Part::Data d;
    d.id = m_partId;
    d.code = m_code.trimmed();
    d.name = m_name.trimmed();
    d.manufacturer = textOrNone(m_manufacturer);
    d.referencePrice = readAmount(m_referencePrice).value;
    // Blank stock becomes 0 and a blank minimum becomes 5, matching what openNew fills in.
    d.stockQuantity = int(readWholeNumber(m_stockQuantity).value.value_or(0));
    d.minStock = int(readWholeNumber(m_minStock).value.value_or(5));
    d.compatibleVehicles = textOrNone(m_compatibleVehicles);
    return Part(std::move(d));
}
