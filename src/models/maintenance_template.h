#pragma once

#include "models/json.h"
#include "models/json_read.h"
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

// A maintenance plan template: what a kind of vehicle needs and how often (km and/or days), with
// its checklist as a JSON list of item texts.
class MaintenanceTemplate
{
    Q_GADGET
    Q_PROPERTY(QVariant id READ idVariant CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)

public:
    struct Data
    {
        std::optional<int> id;
        QString name;
        std::optional<QString> vehicleCategory;
        std::optional<QString> serviceType;
        QString checklistJson = QStringLiteral("[]");
        std::optional<double> estimatedCost;
        std::optional<int> intervalKm;
        std::optional<int> intervalDays;

        bool operator==(const Data&) const = default;
    };

    MaintenanceTemplate() = default;
    explicit MaintenanceTemplate(Data data) : m_data(std::move(data)) {}

    const Data& data() const { return m_data; }
    std::optional<int> id() const { return m_data.id; }
    QVariant idVariant() const { return optionalToVariant(m_data.id); }
    const QString& name() const { return m_data.name; }

    static MaintenanceTemplate fromJson(const Json& json);
    Json toJson() const;

    bool operator==(const MaintenanceTemplate&) const = default;

private:
    Data m_data;
};

Q_DECLARE_METATYPE(MaintenanceTemplate)
