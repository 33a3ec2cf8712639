/*
 * Declares Part, an immutable value that wraps one Data struct and exposes it read-only through
 * Q_GADGET properties. Each optional field has a typed getter and a QVariant getter built with
 * optionalToVariant, and the Q_PROPERTY declarations read the QVariant ones. Data is set once,
 * through the explicit constructor or fromJson, and the defaulted == compares every field.
 */
#pragma once

#include "models/json.h"
#include "models/json_read.h"
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

// A spare part of the maintenance stock: code, name, reference price and how many are in stock
// against the minimum to keep.
class Part
{
    Q_GADGET
    Q_PROPERTY(QVariant id READ idVariant CONSTANT)
    Q_PROPERTY(QString code READ code CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QVariant manufacturer READ manufacturerVariant CONSTANT)
    Q_PROPERTY(QVariant referencePrice READ referencePriceVariant CONSTANT)
    Q_PROPERTY(int stockQuantity READ stockQuantity CONSTANT)
    Q_PROPERTY(int minStock READ minStock CONSTANT)
    Q_PROPERTY(QVariant compatibleVehicles READ compatibleVehiclesVariant CONSTANT)
    Q_PROPERTY(bool lowStock READ lowStock CONSTANT)

public:
    // Plain fields, so that a record can be built in one expression and handed to the explicit
    // constructor.
    struct Data
    {
        std::optional<int> id;
        QString code;
        QString name;
        std::optional<QString> manufacturer;
        std::optional<double> referencePrice;
        // Both counts default to 0, so a default Part has stock 0 against a minimum of 0 and
        // already counts as lowStock.
        int stockQuantity = 0;
        int minStock = 0;
        std::optional<QString> compatibleVehicles;

        bool operator==(const Data&) const = default;
    };

    Part() = default;
    explicit Part(Data data) : m_data(std::move(data)) {}

    const Data& data() const { return m_data; }
    std::optional<int> id() const { return m_data.id; }
    QVariant idVariant() const { return optionalToVariant(m_data.id); }
    const QString& code() const { return m_data.code; }
    const QString& name() const { return m_data.name; }
    const std::optional<QString>& manufacturer() const { return m_data.manufacturer; }
    QVariant manufacturerVariant() const { return optionalToVariant(m_data.manufacturer); }
    std::optional<double> referencePrice() const { return m_data.referencePrice; }
    QVariant referencePriceVariant() const { return optionalToVariant(m_data.referencePrice); }
    int stockQuantity() const { return m_data.stockQuantity; }
    int minStock() const { return m_data.minStock; }
    const std::optional<QString>& compatibleVehicles() const { return m_data.compatibleVehicles; }
    QVariant compatibleVehiclesVariant() const { return optionalToVariant(m_data.compatibleVehicles); }
    // At or below the minimum ("ESTOQUE BAIXO").
    bool lowStock() const { return m_data.stockQuantity <= m_data.minStock; }

    // Absent stock and minimum read as 0. Throws RecordFormatError on a wrong type.
    static Part fromJson(const Json& json);
    Json toJson() const;

    bool operator==(const Part&) const = default;

private:
    Data m_data;
};

// Registers Part with QMetaType so that it can be carried in a QVariant.
Q_DECLARE_METATYPE(Part)
