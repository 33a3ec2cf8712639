#pragma once

#include "models/json.h"
#include "models/json_read.h"

#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

// An accident or insurance claim of a vehicle, with the driver at the wheel when known.
class Accident
{
    Q_GADGET
    Q_PROPERTY(QVariant id READ idVariant CONSTANT)
    Q_PROPERTY(QString plate READ plate CONSTANT)
    Q_PROPERTY(QString driverName READ driverName CONSTANT)
    Q_PROPERTY(QString locationDescription READ locationDescription CONSTANT)
    Q_PROPERTY(bool hasVictims READ hasVictims CONSTANT)

public:
    struct Data
    {
        std::optional<int> id;
        std::optional<QDateTime> accidentDate;
        QString locationDescription;
        QString description;
        QString vehicleDamage;
        bool hasVictims = false;
        std::optional<QString> policeReportNumber;
        bool hasVehicle = false;
        QString plate;
        bool hasDriver = false;
        QString driverName;

        bool operator==(const Data&) const = default;
    };

    Accident() = default;
    explicit Accident(Data data) : m_data(std::move(data)) {}

    const Data& data() const { return m_data; }
    std::optional<int> id() const { return m_data.id; }
    QVariant idVariant() const { return optionalToVariant(m_data.id); }
    const std::optional<QDateTime>& accidentDate() const { return m_data.accidentDate; }
    const QString& locationDescription() const { return m_data.locationDescription; }
    const QString& description() const { return m_data.description; }
    const QString& vehicleDamage() const { return m_data.vehicleDamage; }
    bool hasVictims() const { return m_data.hasVictims; }
    const std::optional<QString>& policeReportNumber() const { return m_data.policeReportNumber; }
    bool hasVehicle() const { return m_data.hasVehicle; }
    const QString& plate() const { return m_data.plate; }
    bool hasDriver() const { return m_data.hasDriver; }
    const QString& driverName() const { return m_data.driverName; }

    // The server's shape: `vehicle` {plate} and `driver` {name} objects (each may be absent), the
    // police report number as text or a number. Throws RecordFormatError on a wrong type.
    static Accident fromJson(const Json& json);
    Json toJson() const;

    bool operator==(const Accident&) const = default;

private:
    Data m_data;
};

Q_DECLARE_METATYPE(Accident)
