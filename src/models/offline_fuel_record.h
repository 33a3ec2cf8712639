#pragma once

#include "models/json.h"
#include "models/json_read.h"

#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

// A fuel record kept on the device until it can be sent. clientId identifies it for the whole
// trip to the server: it is the Idempotency-Key of its requests, so a resend never makes a
// second record.
class OfflineFuelRecord
{
    Q_GADGET
    Q_PROPERTY(QString plate READ plate CONSTANT)
    Q_PROPERTY(QVariant driverId READ driverIdVariant CONSTANT)
    Q_PROPERTY(QString driverName READ driverName CONSTANT)
    Q_PROPERTY(double liters READ liters CONSTANT)
    Q_PROPERTY(double total READ total CONSTANT)
    Q_PROPERTY(int odometerKm READ odometerKm CONSTANT)
    Q_PROPERTY(QString fuelType READ fuelType CONSTANT)
    Q_PROPERTY(QDateTime savedAt READ savedAt CONSTANT)
    Q_PROPERTY(QVariant invoiceFileUrl READ invoiceFileUrlVariant CONSTANT)
    Q_PROPERTY(QVariant odometerPhotoUrl READ odometerPhotoUrlVariant CONSTANT)
    Q_PROPERTY(QVariant localInvoicePath READ localInvoicePathVariant CONSTANT)
    Q_PROPERTY(QVariant localOdometerPath READ localOdometerPathVariant CONSTANT)
    Q_PROPERTY(QString clientId READ clientId CONSTANT)

public:
    struct Data
    {
        QString plate;
        std::optional<int> driverId;
        QString driverName;
        double liters = 0.0;
        double total = 0.0;
        int odometerKm = 0;
        QString fuelType = QStringLiteral("GASOLINA");
        QDateTime savedAt;
        std::optional<QString> invoiceFileUrl;
        std::optional<QString> odometerPhotoUrl;
        std::optional<QString> localInvoicePath;
        std::optional<QString> localOdometerPath;
        QString clientId;
        // The signed-in user who queued it (absent on items queued before authors were kept).
        std::optional<int> authorUserId;
        // Set when the server refused the item for good: it waits for the user to retry or discard it.
        std::optional<QDateTime> failedAt;
        std::optional<QString> failure;
        // The receipt's access key, when its QR code was read.
        std::optional<QString> nfceKey;

        bool operator==(const Data&) const = default;
    };

    OfflineFuelRecord() = default;
    explicit OfflineFuelRecord(Data data) : m_data(std::move(data)) {}

    const Data& data() const { return m_data; }

    const QString& plate() const { return m_data.plate; }
    std::optional<int> driverId() const { return m_data.driverId; }
    QVariant driverIdVariant() const { return optionalToVariant(m_data.driverId); }
    const QString& driverName() const { return m_data.driverName; }
    double liters() const { return m_data.liters; }
    double total() const { return m_data.total; }
    int odometerKm() const { return m_data.odometerKm; }
    const QString& fuelType() const { return m_data.fuelType; }
    const QDateTime& savedAt() const { return m_data.savedAt; }
    const std::optional<QString>& invoiceFileUrl() const { return m_data.invoiceFileUrl; }
    QVariant invoiceFileUrlVariant() const { return optionalToVariant(m_data.invoiceFileUrl); }
    const std::optional<QString>& odometerPhotoUrl() const { return m_data.odometerPhotoUrl; }
    QVariant odometerPhotoUrlVariant() const { return optionalToVariant(m_data.odometerPhotoUrl); }
    const std::optional<QString>& localInvoicePath() const { return m_data.localInvoicePath; }
    QVariant localInvoicePathVariant() const { return optionalToVariant(m_data.localInvoicePath); }
    const std::optional<QString>& localOdometerPath() const { return m_data.localOdometerPath; }
    QVariant localOdometerPathVariant() const { return optionalToVariant(m_data.localOdometerPath); }
    const std::optional<QString>& nfceKey() const { return m_data.nfceKey; }
    const QString& clientId() const { return m_data.clientId; }
    std::optional<int> authorUserId() const { return m_data.authorUserId; }
    // Queued by this user (items without an author count as anyone's).
    bool queuedBy(std::optional<int> userId) const
    {
        return !m_data.authorUserId || !userId || m_data.authorUserId == userId;
    }
    const std::optional<QDateTime>& failedAt() const { return m_data.failedAt; }
    const std::optional<QString>& failure() const { return m_data.failure; }
    bool isFailed() const { return m_data.failure.has_value(); }
    // The same item refused by the server with that message; and back to waiting.
    OfflineFuelRecord withFailure(QDateTime at, QString message) const
    {
        Data d = m_data;
        d.failedAt = std::move(at);
        d.failure = std::move(message);
        return OfflineFuelRecord(std::move(d));
    }
    OfflineFuelRecord withoutFailure() const
    {
        Data d = m_data;
        d.failedAt.reset();
        d.failure.reset();
        return OfflineFuelRecord(std::move(d));
    }

    // Stored form: every key always written (absent values as null), clientId and authorUserId last;
    // nfceKey, failedAt and failure only when there is one, so items without them keep their earlier
    // form.
    Json toJson() const;
    // Throws RecordFormatError when a required key is missing, a value has the wrong type or savedAt
    // does not parse. An item stored before ids existed gets one derived from its content, so it
    // stays the same on every read.
    static OfflineFuelRecord fromJson(const Json& json);

    bool operator==(const OfflineFuelRecord&) const = default;

private:
    Data m_data;
};

Q_DECLARE_METATYPE(OfflineFuelRecord)
