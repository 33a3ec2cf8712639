#pragma once

#include "models/json.h"
#include "models/json_read.h"
#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

// A document of a vehicle (licensing, insurance...) with its expiry.
class VehicleDocument
{
    Q_GADGET
    Q_PROPERTY(QVariant id READ idVariant CONSTANT)
    Q_PROPERTY(QString plate READ plate CONSTANT)
    Q_PROPERTY(QString documentType READ documentType CONSTANT)
    Q_PROPERTY(QDateTime expiryDate READ expiryDate CONSTANT)
    Q_PROPERTY(QVariant description READ descriptionVariant CONSTANT)
    Q_PROPERTY(int daysUntilExpiry READ daysUntilExpiry CONSTANT)
    Q_PROPERTY(bool isExpired READ isExpired CONSTANT)
    Q_PROPERTY(bool isExpiringSoon READ isExpiringSoon CONSTANT)

public:
    // The fields, plain, so that the store and the tests can build a record in one expression.
    struct Data
    {
        std::optional<int> id;
        QString plate;
        QString documentType;
        QDateTime expiryDate;
        std::optional<QString> description;

        bool operator==(const Data&) const = default;
    };

    VehicleDocument() = default;
    explicit VehicleDocument(Data data) : m_data(std::move(data)) {}

    const Data& data() const { return m_data; }

    std::optional<int> id() const { return m_data.id; }
    QVariant idVariant() const { return optionalToVariant(m_data.id); }
    const QString& plate() const { return m_data.plate; }
    const QString& documentType() const { return m_data.documentType; }
    const QDateTime& expiryDate() const { return m_data.expiryDate; }
    const std::optional<QString>& description() const { return m_data.description; }
    QVariant descriptionVariant() const { return optionalToVariant(m_data.description); }

    // Whole days from now to the expiry, cut toward zero (12 hours past is still 0).
    int daysUntilExpiry(const QDateTime& now = QDateTime::currentDateTime()) const;
    bool isExpired(const QDateTime& now = QDateTime::currentDateTime()) const { return daysUntilExpiry(now) < 0; }
    bool isExpiringSoon(const QDateTime& now = QDateTime::currentDateTime()) const
    {
        const int days = daysUntilExpiry(now);
        return days >= 0 && days <= 30;
    }

    // A missing or unreadable expiryDate reads as now. Throws RecordFormatError on a wrong type.
    static VehicleDocument fromJson(const Json& json, const QDateTime& now = QDateTime::currentDateTime());

    bool operator==(const VehicleDocument&) const = default;

private:
    Data m_data;
};

Q_DECLARE_METATYPE(VehicleDocument)
