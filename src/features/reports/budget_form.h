#pragma once

#include "shared/widgets/form_state.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The entries of "Definir Orcamento": the department and its monthly amount, as typed.
class BudgetForm : public FormState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The budget page state owns its form")
    Q_PROPERTY(QString department READ department WRITE setDepartment NOTIFY fieldsChanged)
    Q_PROPERTY(QString amount READ amount WRITE setAmount NOTIFY fieldsChanged)
    // Under the fields whose text is refused; empty otherwise.
    Q_PROPERTY(QString departmentError READ departmentError NOTIFY fieldsChanged)
    Q_PROPERTY(QString amountError READ amountError NOTIFY fieldsChanged)

public:
    struct Entry
    {
        QString department;
        double monthlyBudget = 0.0;
    };

    explicit BudgetForm(QObject* parent = nullptr);

    // An amount in reais: digits with a decimal comma or point ("1500", "1500.50", "1.500,50",
    // "1500,5"); nullopt for anything else or a negative amount.
    static std::optional<double> readAmount(const QString& text);

    void openNew();
    void openEdit(const QString& department, double monthlyBudget);
    // The budget to send, or nullopt while a field is refused (its message then shows).
    std::optional<Entry> entry();

    QString department() const { return m_department; }
    void setDepartment(const QString& value);
    QString amount() const { return m_amount; }
    void setAmount(const QString& value);
    QString departmentError() const { return m_departmentError; }
    QString amountError() const { return m_amountError; }

Q_SIGNALS:
    void fieldsChanged();

private:
    QString m_department;
    QString m_amount;
    QString m_departmentError;
    QString m_amountError;
};
