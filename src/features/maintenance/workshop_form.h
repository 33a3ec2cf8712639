/*
 * Declares the workshop form: seven entries held as typed text, a parse error for the contract
 * value and the required-name check. QML binds to the properties, all notified through
 * fieldsChanged. The page state calls openNew, then workshop() on save.
 */
#pragma once

#include "models/workshop.h"
#include "shared/widgets/form_state.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The entries of "Nova Oficina": name, CNPJ, address, phone, contact, specialties and contract value.
class WorkshopForm : public FormState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The workshops page state owns its form")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY fieldsChanged)
    Q_PROPERTY(QString cnpj READ cnpj WRITE setCnpj NOTIFY fieldsChanged)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY fieldsChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY fieldsChanged)
    Q_PROPERTY(QString contactName READ contactName WRITE setContactName NOTIFY fieldsChanged)
    Q_PROPERTY(QString specialties READ specialties WRITE setSpecialties NOTIFY fieldsChanged)
    Q_PROPERTY(QString contractValue READ contractValue WRITE setContractValue NOTIFY fieldsChanged)
    Q_PROPERTY(QString contractValueError READ contractValueError NOTIFY fieldsChanged)

public:
    // Both FormState titles are "Nova Oficina".
    explicit WorkshopForm(QObject* parent = nullptr);

    // Plain accessors; every setter goes through setField, so a repeated value emits nothing.
    QString name() const { return m_name; }
    void setName(const QString& v) { setField(m_name, v); }
    QString cnpj() const { return m_cnpj; }
    void setCnpj(const QString& v) { setField(m_cnpj, v); }
    QString address() const { return m_address; }
    void setAddress(const QString& v) { setField(m_address, v); }
    QString phone() const { return m_phone; }
    void setPhone(const QString& v) { setField(m_phone, v); }
    QString contactName() const { return m_contactName; }
    void setContactName(const QString& v) { setField(m_contactName, v); }
    QString specialties() const { return m_specialties; }
    void setSpecialties(const QString& v) { setField(m_specialties, v); }
    QString contractValue() const { return m_contractValue; }
    void setContractValue(const QString& v) { setField(m_contractValue, v); }
    // Empty while the contract value parses; otherwise the message shown under the field.
    QString contractValueError() const;
    // "Informe o nome da oficina" while the name is empty.
    QString requiredError() const;

    // Clears every entry, emits once, then opens the form.
    void openNew();
    // The workshop the entries describe, or none while an entry is refused.
    std::optional<Workshop> workshop() const;

Q_SIGNALS:
    // One signal is shared by every property, so the error text is read again after any edit.
    void fieldsChanged();

private:
    // Assigns and emits only when the value differs.
    void setField(QString& field, const QString& value);

    // Raw text as typed; trimming and parsing happen in workshop().
    QString m_name, m_cnpj, m_address, m_phone, m_contactName, m_specialties, m_contractValue;
};
