#pragma once

#include "models/json.h"
#include "models/json_read.h"
#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

// A vehicle of the fleet as the application keeps it. The pages work with one maintenance mark,
// nextMaintenanceKm (the server's last-maintenance odometer plus its interval); the server's two
// values are kept beside it so that writing the record back (to the server or the cache) keeps
// them, an overdue mark included. Status is the Portuguese label.
class Vehicle
{
    Q_GADGET
    Q_PROPERTY(QVariant id READ idVariant CONSTANT)
    Q_PROPERTY(QString plate READ plate CONSTANT)
    Q_PROPERTY(QString brand READ brand CONSTANT)
    Q_PROPERTY(QString model READ model CONSTANT)
    Q_PROPERTY(QString department READ department CONSTANT)
    Q_PROPERTY(int currentKm READ currentKm CONSTANT)
    Q_PROPERTY(int nextMaintenanceKm READ nextMaintenanceKm CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(QVariant year READ yearVariant CONSTANT)
    Q_PROPERTY(QVariant photoUrl READ photoUrlVariant CONSTANT)
    Q_PROPERTY(QVariant chassis READ chassisVariant CONSTANT)
    Q_PROPERTY(QVariant renavam READ renavamVariant CONSTANT)
    Q_PROPERTY(QVariant color READ colorVariant CONSTANT)
    Q_PROPERTY(QVariant category READ categoryVariant CONSTANT)
    Q_PROPERTY(QVariant fuel READ fuelVariant CONSTANT)
    Q_PROPERTY(QVariant tankCapacityL READ tankCapacityLVariant CONSTANT)
    Q_PROPERTY(QVariant purchaseDate READ purchaseDateVariant CONSTANT)
    Q_PROPERTY(QVariant purchaseValue READ purchaseValueVariant CONSTANT)
    Q_PROPERTY(QVariant acquisitionType READ acquisitionTypeVariant CONSTANT)
    Q_PROPERTY(QVariant bidProcess READ bidProcessVariant CONSTANT)
    Q_PROPERTY(QVariant warrantyUntil READ warrantyUntilVariant CONSTANT)
    Q_PROPERTY(QVariant deactivationDate READ deactivationDateVariant CONSTANT)
    Q_PROPERTY(QVariant deactivationReason READ deactivationReasonVariant CONSTANT)
    Q_PROPERTY(QVariant saleValue READ saleValueVariant CONSTANT)
    Q_PROPERTY(QString fullName READ fullName CONSTANT)
    Q_PROPERTY(bool isActive READ isActive CONSTANT)

public:
    // The fields, plain, so that the store and the tests can build a record in one expression.
    struct Data
    {
        std::optional<int> id;
        QString plate;
        QString brand;
        QString model;
        QString department;
        int currentKm = 0;
        int nextMaintenanceKm = 10000;
        QString status = QStringLiteral("Ativo");
        std::optional<int> year;
        std::optional<QString> photoUrl;
        std::optional<QString> chassis;
        std::optional<QString> renavam;
        std::optional<QString> color;
        std::optional<QString> category;
        std::optional<QString> fuel;
        std::optional<double> tankCapacityL;
        std::optional<QDateTime> purchaseDate;
        std::optional<double> purchaseValue;
        std::optional<QString> acquisitionType;
        std::optional<QString> bidProcess;
        std::optional<QDateTime> warrantyUntil;
        std::optional<QDateTime> deactivationDate;
        std::optional<QString> deactivationReason;
        std::optional<double> saleValue;
        // The server's plan as read; none for a record made in the application.
        std::optional<int> lastMaintenanceKm;
        std::optional<int> maintenanceIntervalKm;

        bool operator==(const Data&) const = default;
    };

    Vehicle() = default;
    explicit Vehicle(Data data) : m_data(std::move(data)) {}

    const Data& data() const { return m_data; }

    std::optional<int> id() const { return m_data.id; }
    QVariant idVariant() const { return optionalToVariant(m_data.id); }
    const QString& plate() const { return m_data.plate; }
    const QString& brand() const { return m_data.brand; }
    const QString& model() const { return m_data.model; }
    const QString& department() const { return m_data.department; }
    int currentKm() const { return m_data.currentKm; }
    int nextMaintenanceKm() const { return m_data.nextMaintenanceKm; }
    const QString& status() const { return m_data.status; }
    std::optional<int> year() const { return m_data.year; }
    QVariant yearVariant() const { return optionalToVariant(m_data.year); }
    const std::optional<QString>& photoUrl() const { return m_data.photoUrl; }
    QVariant photoUrlVariant() const { return optionalToVariant(m_data.photoUrl); }
    const std::optional<QString>& chassis() const { return m_data.chassis; }
    QVariant chassisVariant() const { return optionalToVariant(m_data.chassis); }
    const std::optional<QString>& renavam() const { return m_data.renavam; }
    QVariant renavamVariant() const { return optionalToVariant(m_data.renavam); }
    const std::optional<QString>& color() const { return m_data.color; }
    QVariant colorVariant() const { return optionalToVariant(m_data.color); }
    const std::optional<QString>& category() const { return m_data.category; }
    QVariant categoryVariant() const { return optionalToVariant(m_data.category); }
    const std::optional<QString>& fuel() const { return m_data.fuel; }
    QVariant fuelVariant() const { return optionalToVariant(m_data.fuel); }
    std::optional<double> tankCapacityL() const { return m_data.tankCapacityL; }
    QVariant tankCapacityLVariant() const { return optionalToVariant(m_data.tankCapacityL); }
    const std::optional<QDateTime>& purchaseDate() const { return m_data.purchaseDate; }
    QVariant purchaseDateVariant() const { return optionalToVariant(m_data.purchaseDate); }
    std::optional<double> purchaseValue() const { return m_data.purchaseValue; }
    QVariant purchaseValueVariant() const { return optionalToVariant(m_data.purchaseValue); }
    const std::optional<QString>& acquisitionType() const { return m_data.acquisitionType; }
    QVariant acquisitionTypeVariant() const { return optionalToVariant(m_data.acquisitionType); }
    const std::optional<QString>& bidProcess() const { return m_data.bidProcess; }
    QVariant bidProcessVariant() const { return optionalToVariant(m_data.bidProcess); }
    const std::optional<QDateTime>& warrantyUntil() const { return m_data.warrantyUntil; }
    QVariant warrantyUntilVariant() const { return optionalToVariant(m_data.warrantyUntil); }
    const std::optional<QDateTime>& deactivationDate() const { return m_data.deactivationDate; }
    QVariant deactivationDateVariant() const { return optionalToVariant(m_data.deactivationDate); }
    const std::optional<QString>& deactivationReason() const { return m_data.deactivationReason; }
    QVariant deactivationReasonVariant() const { return optionalToVariant(m_data.deactivationReason); }
    std::optional<double> saleValue() const { return m_data.saleValue; }
    QVariant saleValueVariant() const { return optionalToVariant(m_data.saleValue); }
    std::optional<int> lastMaintenanceKm() const { return m_data.lastMaintenanceKm; }
    std::optional<int> maintenanceIntervalKm() const { return m_data.maintenanceIntervalKm; }

    QString fullName() const { return m_data.brand + QLatin1Char(' ') + m_data.model; }
    bool isActive() const { return m_data.status == QLatin1String("Ativo"); }

    // Throws RecordFormatError when a value has the wrong JSON type.
    static Vehicle fromJson(const Json& json);
    // The body sent to the server and the cached form. Without a year, now's calendar year is written.
    // The server's plan is written as read while it still gives nextMaintenanceKm; otherwise (a
    // record made or re-marked in the application) the mark is written as a last maintenance at
    // today's odometer and an interval to the mark of 1000 to 999999 km, as the server takes it.
    Json toJson(const QDateTime& now = QDateTime::currentDateTime()) const;
    Vehicle copyWith(const QString& status) const;

    // Server status text <-> label ("ACTIVE" <-> "Ativo", "INACTIVE" <-> "Inativo", "MAINTENANCE" <-> "Revisao").
    static QString statusLabel(const QString& serverStatus);
    static QString serverStatus(const QString& label);

    bool operator==(const Vehicle&) const = default;

private:
    Data m_data;
};

Q_DECLARE_METATYPE(Vehicle)
