/*
 * Holds a traffic fine as an immutable value that is read from and written to the server's JSON.
 * fromJson fills Data, and the getters and CONSTANT Q_PROPERTYs expose it. Each optional text
 * field has a QVariant twin for QML. After fromJson, fineDate holds either the server's date or
 * the now it was given.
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

// A traffic fine of a vehicle, with the driver when known.
class FineRecord
{
    Q_GADGET
    Q_PROPERTY(QVariant id READ idVariant CONSTANT)
    Q_PROPERTY(QString plate READ plate CONSTANT)
    Q_PROPERTY(QVariant driverName READ driverNameVariant CONSTANT)
    Q_PROPERTY(QDateTime fineDate READ fineDate CONSTANT)
    Q_PROPERTY(double amount READ amount CONSTANT)
    Q_PROPERTY(QString infraction READ infraction CONSTANT)
    Q_PROPERTY(QVariant location READ locationVariant CONSTANT)
    Q_PROPERTY(bool paid READ paid CONSTANT)

public:
    // The fields, plain, so that the store and the tests can build a record in one expression.
    struct Data
    {
        // When absent, toJson writes no id key.
        std::optional<int> id;
        QString plate;
        // Absent when the JSON had no driver object or no name in it; toJson then leaves out the
        // whole driver object.
        std::optional<QString> driverName;
        // A default Data holds an invalid QDateTime here; toJson passes whatever this holds to
        // JsonWrite::dateTimeOrNull.
        QDateTime fineDate;
        double amount = 0.0;
        QString infraction;
        std::optional<QString> location;
        // Unpaid unless the server says otherwise; fromJson uses the same fallback.
        bool paid = false;

        bool operator==(const Data&) const = default;
    };

    FineRecord() = default;
    explicit FineRecord(Data data) : m_data(std::move(data)) {}

    const Data& data() const { return m_data; }

    std::optional<int> id() const { return m_data.id; }
    QVariant idVariant() const { return optionalToVariant(m_data.id); }
    const QString& plate() const { return m_data.plate; }
    const std::optional<QString>& driverName() const { return m_data.driverName; }
    QVariant driverNameVariant() const { return optionalToVariant(m_data.driverName); }
    const QDateTime& fineDate() const { return m_data.fineDate; }
    double amount() const { return m_data.amount; }
    const QString& infraction() const { return m_data.infraction; }
    const std::optional<QString>& location() const { return m_data.location; }
    QVariant locationVariant() const { return optionalToVariant(m_data.location); }
    bool paid() const { return m_data.paid; }



    // A missing or unreadable fineDate reads as now. Throws RecordFormatError on a wrong type.
    static FineRecord fromJson(const Json& json, const QDateTime& now = QDateTime::currentDateTime());
    // Writes the same nested vehicle and driver layout that fromJson reads.
    Json toJson() const;

    bool operator==(const FineRecord&) const = default;

private:
    Data m_data;
};

Q_DECLARE_METATYPE(FineRecord)
