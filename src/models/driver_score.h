#pragma once

#include "models/json.h"
#include "models/json_read.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

// One line of the drivers' ranking as the server computes it: the driver, his department, the mean
// score and its tier, and his place in the ranking (1 for the first line of the answer).
class DriverScore
{
    Q_GADGET
    Q_PROPERTY(QVariant id READ idVariant CONSTANT)
    Q_PROPERTY(int rank READ rank CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString department READ department CONSTANT)
    Q_PROPERTY(double averageScore READ averageScore CONSTANT)
    Q_PROPERTY(QString tier READ tier CONSTANT)

public:
    struct Data
    {
        std::optional<int> id;
        int rank = 0;
        QString name;
        QString department;
        double averageScore = 0.0;
        QString tier;

        bool operator==(const Data&) const = default;
    };

    DriverScore() = default;
    explicit DriverScore(Data data) : m_data(std::move(data)) {}

    const Data& data() const { return m_data; }
    // The driver's id; lines without one are told apart by their rank.
    std::optional<int> id() const { return m_data.id ? m_data.id : std::optional<int>(-m_data.rank); }
    QVariant idVariant() const { return optionalToVariant(m_data.id); }
    int rank() const { return m_data.rank; }
    const QString& name() const { return m_data.name; }
    const QString& department() const { return m_data.department; }
    double averageScore() const { return m_data.averageScore; }
    const QString& tier() const { return m_data.tier; }

    // Keys `driverId`, `name`, `department`, `avg_score`, `current_tier` (each may be absent).
    // Throws RecordFormatError on a wrong type.
    static DriverScore fromJson(const Json& json, int rank);

    bool operator==(const DriverScore&) const = default;

private:
    Data m_data;
};

Q_DECLARE_METATYPE(DriverScore)
