#pragma once

#include "models/json.h"
#include "models/json_read.h"
#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

// A refuelling with its receipt and odometer photos; status is the Portuguese label.
class FuelRecord
{
    Q_GADGET
    Q_PROPERTY(QVariant id READ idVariant CONSTANT)
    Q_PROPERTY(QVariant driverId READ driverIdVariant CONSTANT)
    Q_PROPERTY(QString plate READ plate CONSTANT)
    Q_PROPERTY(QString driver READ driver CONSTANT)
    Q_PROPERTY(double liters READ liters CONSTANT)
    Q_PROPERTY(double total READ total CONSTANT)
    Q_PROPERTY(int odometerKm READ odometerKm CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(QVariant invoiceFileUrl READ invoiceFileUrlVariant CONSTANT)
    Q_PROPERTY(QVariant odometerPhotoUrl READ odometerPhotoUrlVariant CONSTANT)
    Q_PROPERTY(bool hasInvoice READ hasInvoice CONSTANT)
    Q_PROPERTY(bool hasOdometerPhoto READ hasOdometerPhoto CONSTANT)
    Q_PROPERTY(QVariant nfceKey READ nfceKeyVariant CONSTANT)
    Q_PROPERTY(bool exceedsTankCapacity READ exceedsTankCapacity CONSTANT)

public:
    // The fields, plain, so that the store and the tests can build a record in one expression.
    struct Data
    {
        std::optional<int> id;
        std::optional<int> driverId;
        QString plate;
        QString driver;
        double liters = 0.0;
        double total = 0.0;
        int odometerKm = 0;
        QString status = QStringLiteral("Pendente");
        std::optional<QString> invoiceFileUrl;
        std::optional<QString> odometerPhotoUrl;
        // The receipt's 44-digit access key, when the receipt's QR code was read.
        std::optional<QString> nfceKey;
        // The server's flag: more litres than the vehicle's tank holds.
        bool exceedsTankCapacity = false;

        bool operator==(const Data&) const = default;
    };

    FuelRecord() = default;
    explicit FuelRecord(Data data) : m_data(std::move(data)) {}

    const Data& data() const { return m_data; }

    std::optional<int> id() const { return m_data.id; }
    QVariant idVariant() const { return optionalToVariant(m_data.id); }
    std::optional<int> driverId() const { return m_data.driverId; }
    QVariant driverIdVariant() const { return optionalToVariant(m_data.driverId); }
    const QString& plate() const { return m_data.plate; }
    const QString& driver() const { return m_data.driver; }
    double liters() const { return m_data.liters; }
    double total() const { return m_data.total; }
    int odometerKm() const { return m_data.odometerKm; }
    const QString& status() const { return m_data.status; }
    const std::optional<QString>& invoiceFileUrl() const { return m_data.invoiceFileUrl; }
    QVariant invoiceFileUrlVariant() const { return optionalToVariant(m_data.invoiceFileUrl); }
    const std::optional<QString>& odometerPhotoUrl() const { return m_data.odometerPhotoUrl; }
    QVariant odometerPhotoUrlVariant() const { return optionalToVariant(m_data.odometerPhotoUrl); }

    const std::optional<QString>& nfceKey() const { return m_data.nfceKey; }
    QVariant nfceKeyVariant() const { return optionalToVariant(m_data.nfceKey); }
    bool exceedsTankCapacity() const { return m_data.exceedsTankCapacity; }

    bool hasInvoice() const { return m_data.invoiceFileUrl.has_value(); }
    bool hasOdometerPhoto() const { return m_data.odometerPhotoUrl.has_value(); }

    // Throws RecordFormatError when a value has the wrong JSON type.
    static FuelRecord fromJson(const Json& json);
    Json toJson() const;
    FuelRecord copyWith(const QString& status) const;

    // Server status text <-> label ("PENDING" <-> "Pendente", "APPROVED" <-> "Cadastrado", "REJECTED" <-> "Rejeitado").
    static QString statusLabel(const QString& serverStatus);
    static QString serverStatus(const QString& label);

    bool operator==(const FuelRecord&) const = default;

private:
    Data m_data;
};

Q_DECLARE_METATYPE(FuelRecord)
