#pragma once

#include "models/json.h"
#include "models/json_read.h"

#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

// A request to use a vehicle for a period, by a driver, and where it stands: "PENDING" until an
// administrator approves or cancels it.
class Reservation
{
    Q_GADGET
    Q_PROPERTY(QVariant id READ idVariant CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(QString plate READ plate CONSTANT)
    Q_PROPERTY(QString model READ model CONSTANT)
    Q_PROPERTY(QString driverName READ driverName CONSTANT)
    Q_PROPERTY(QVariant startDatetime READ startVariant CONSTANT)
    Q_PROPERTY(QVariant endDatetime READ endVariant CONSTANT)

public:
    struct Data
    {
        std::optional<int> id;
        QString title;
        QString status;
        std::optional<int> vehicleId;
        QString plate;
        QString model;
        std::optional<int> driverId;
        QString driverName;
        std::optional<QDateTime> start;
        std::optional<QDateTime> end;

        bool operator==(const Data&) const = default;
    };

    Reservation() = default;
    explicit Reservation(Data data) : m_data(std::move(data)) {}

    const Data& data() const { return m_data; }
    std::optional<int> id() const { return m_data.id; }
    QVariant idVariant() const { return optionalToVariant(m_data.id); }
    const QString& title() const { return m_data.title; }
    const QString& status() const { return m_data.status; }
    std::optional<int> vehicleId() const { return m_data.vehicleId; }
    const QString& plate() const { return m_data.plate; }
    const QString& model() const { return m_data.model; }
    std::optional<int> driverId() const { return m_data.driverId; }
    const QString& driverName() const { return m_data.driverName; }
    const std::optional<QDateTime>& start() const { return m_data.start; }
    const std::optional<QDateTime>& end() const { return m_data.end; }
    QVariant startVariant() const { return optionalToVariant(m_data.start); }
    QVariant endVariant() const { return optionalToVariant(m_data.end); }

    // The server's shape: `vehicle` {id, plate, model} and `driver` {id, name} objects, the moments
    // as ISO texts (one that cannot be read is none). Throws RecordFormatError on a wrong type.
    static Reservation fromJson(const Json& json);
    Json toJson() const;

    bool operator==(const Reservation&) const = default;

private:
    Data m_data;
};

Q_DECLARE_METATYPE(Reservation)
