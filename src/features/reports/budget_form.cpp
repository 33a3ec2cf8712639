/*
 * Holds and checks the typed entries of the budget dialog. The setters store text and clear only
 * that field's message. openNew and openEdit reset the fields and messages before opening. entry()
 * parses and validates both fields at once and publishes their messages through fieldsChanged.
 */
#include "budget_form.h"

#include <QRegularExpression>
#include <cmath>

BudgetForm::BudgetForm(QObject* parent)
    : FormState({QStringLiteral("Definir Orcamento"), QStringLiteral("Definir Orcamento"), QStringLiteral("Salvar"),
                 QStringLiteral("Salvar")},
                parent)
{
}

std::optional<double> BudgetForm::readAmount(const QString& text)
{
    QString t = text.trimmed();
    // The "R$" prefix is optional, with or without a space after it.
    if (t.startsWith(QStringLiteral("R$")))
        t = t.mid(2).trimmed();
    // Thousands with points and a decimal comma (1.500,50), or plain digits with one separator.
    static const QRegularExpression grouped(QStringLiteral("^\\d{1,3}(\\.\\d{3})+(,\\d{1,2})?$"));
    static const QRegularExpression plain(QStringLiteral("^\\d+([.,]\\d{1,2})?$"));
    // The grouped pattern is tried first, so "1.500" means 1500, not 1.5. Its points are only
    // separators and are removed, so "1.500,50" becomes "1500,50".
    if (grouped.match(t).hasMatch()) {
        t.remove(QLatin1Char('.'));
    } else if (!plain.match(t).hasMatch()) {
        return std::nullopt;
    }
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

void BudgetForm::openNew()
{
    m_department.clear();
    m_amount.clear();
    m_departmentError.clear();
    m_amountError.clear();
    Q_EMIT fieldsChanged();
    open(true);
}

void BudgetForm::openEdit(const QString& department, double monthlyBudget)
{
    m_department = department;
    // Written with two decimals and a point, so 15000 becomes "15000.00", which readAmount reads
    // back through the plain pattern.
    m_amount = QString::number(monthlyBudget, 'f', 2);
    m_departmentError.clear();
    m_amountError.clear();
    Q_EMIT fieldsChanged();
    open(false);
}

void BudgetForm::setDepartment(const QString& value)
{
    // An unchanged value neither clears the field's message nor emits.
    if (value == m_department)
        return;
    m_department = value;
    m_departmentError.clear();
    Q_EMIT fieldsChanged();
}

void BudgetForm::setAmount(const QString& value)
{
    if (value == m_amount)
        return;
    m_amount = value;
    m_amountError.clear();
    Q_EMIT fieldsChanged();
}

std::optional<BudgetForm::Entry> BudgetForm::entry()
{
    const QString department = m_department.trimmed();
    const std::optional<double> amount = readAmount(m_amount);
    // Both fields are checked on every call, so both messages can show together; a valid call also
    // clears earlier messages.
    m_departmentError = department.isEmpty() ? QStringLiteral("Informe a secretaria") : QString();
    m_amountError = amount ? QString() : QStringLiteral("Valor invalido. Digite o valor em reais, como 15000,00.");
    Q_EMIT fieldsChanged();
    if (department.isEmpty() || !amount)
        return std::nullopt;
    return Entry{department, *amount};
}
