#pragma once

#include "models/part.h"
#include "shared/widgets/form_state.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The entries of "Nova Peca" and of a part's stock update: code, name, manufacturer, reference
// price, stock, minimum stock and compatible vehicles.
class PartForm : public FormState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The parts page state owns its form")
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY fieldsChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY fieldsChanged)
    Q_PROPERTY(QString manufacturer READ manufacturer WRITE setManufacturer NOTIFY fieldsChanged)
    Q_PROPERTY(QString referencePrice READ referencePrice WRITE setReferencePrice NOTIFY fieldsChanged)
    Q_PROPERTY(QString stockQuantity READ stockQuantity WRITE setStockQuantity NOTIFY fieldsChanged)
    Q_PROPERTY(QString minStock READ minStock WRITE setMinStock NOTIFY fieldsChanged)
    Q_PROPERTY(QString compatibleVehicles READ compatibleVehicles WRITE setCompatibleVehicles NOTIFY fieldsChanged)
    Q_PROPERTY(QString referencePriceError READ referencePriceError NOTIFY fieldsChanged)
    Q_PROPERTY(QString stockQuantityError READ stockQuantityError NOTIFY fieldsChanged)
    Q_PROPERTY(QString minStockError READ minStockError NOTIFY fieldsChanged)
    // Code and name are given; the update changes stock and price, not the part's identity.
    Q_PROPERTY(QString requiredError READ requiredError NOTIFY fieldsChanged)

public:
    explicit PartForm(QObject* parent = nullptr);

    QString code() const { return m_code; }
    void setCode(const QString& v) { setField(m_code, v); }
    QString name() const { return m_name; }
    void setName(const QString& v) { setField(m_name, v); }
    QString manufacturer() const { return m_manufacturer; }
    void setManufacturer(const QString& v) { setField(m_manufacturer, v); }
    QString referencePrice() const { return m_referencePrice; }
    void setReferencePrice(const QString& v) { setField(m_referencePrice, v); }
    QString stockQuantity() const { return m_stockQuantity; }
    void setStockQuantity(const QString& v) { setField(m_stockQuantity, v); }
    QString minStock() const { return m_minStock; }
    void setMinStock(const QString& v) { setField(m_minStock, v); }
    QString compatibleVehicles() const { return m_compatibleVehicles; }
    void setCompatibleVehicles(const QString& v) { setField(m_compatibleVehicles, v); }
    QString referencePriceError() const;
    QString stockQuantityError() const;
    QString minStockError() const;
    QString requiredError() const;

    std::optional<int> partId() const { return m_partId; }
    // Empty entries, minimum stock "5", stock "0".
    void openNew();
    // The part's entries, for changing its stock, minimum and price.
    void openEdit(const Part& part);
    // The part the entries describe, or none while an entry is refused.
    std::optional<Part> part() const;

Q_SIGNALS:
    void fieldsChanged();

private:
    void setField(QString& field, const QString& value);

    std::optional<int> m_partId;
    QString m_code, m_name, m_manufacturer, m_referencePrice, m_stockQuantity, m_minStock, m_compatibleVehicles;
};
