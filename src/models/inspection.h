/*
 * Holds one inspection as a value for QML. Only id, plate, type and status are exposed as
 * properties. The other Data fields are kept for equality and for C++ readers of data().
 */
#pragma once

#include "models/json.h"
#include "models/json_read.h"
#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

// A vehicle inspection: ROUTINE or PRE_TRIP, with the server's status text ("PENDING" when absent).
class Inspection
{
    Q_GADGET
    Q_PROPERTY(QVariant id READ idVariant CONSTANT)
    Q_PROPERTY(QString plate READ plate CONSTANT)
    Q_PROPERTY(QString inspectionType READ inspectionType CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)

public:
    struct Data
    {
        std::optional<int> id;
        QString plate;
        // Read from vehicle.id; toJson sends it as vehicleId, or as null when absent.
        std::optional<int> vehicleId;
        std::optional<QString> templateName;
        QString inspectionType;
        QString status = QStringLiteral("PENDING");
        std::optional<QString> inspector;
        // Absent when the JSON has no readable createdAt; unlike FineRecord, there is no fallback
        // to now.
        std::optional<QDateTime> createdAt;

        bool operator==(const Data&) const = default;
    };

    Inspection() = default;
    explicit Inspection(Data data) : m_data(std::move(data)) {}

    const Data& data() const { return m_data; }
    std::optional<int> id() const { return m_data.id; }
    QVariant idVariant() const { return optionalToVariant(m_data.id); }
    const QString& plate() const { return m_data.plate; }
    const QString& inspectionType() const { return m_data.inspectionType; }
    const QString& status() const { return m_data.status; }

    // An absent status reads as PENDING, matching Data's default.
    static Inspection fromJson(const Json& json);
    Json toJson() const;

    bool operator==(const Inspection&) const = default;

private:
    Data m_data;
};

Q_DECLARE_METATYPE(Inspection)
