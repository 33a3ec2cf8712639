/*
 * Declares Trip, an immutable value wrapping a Data struct of the trip's fields, exposed read-only
 * through Q_GADGET properties. Each optional field has a typed getter and a QVariant getter built
 * with optionalToVariant, and the matching property reads the QVariant one. The derived isActive
 * and status are properties too. Data is set once, through the explicit constructor or fromJson,
 * and == compares every field.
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

// A trip of a vehicle with its driver, odometer readings and GPS figures.
class Trip
{
    // Every property is CONSTANT because a Trip never changes after construction, so no notify
    // signal is declared.
    Q_GADGET
    Q_PROPERTY(QVariant id READ idVariant CONSTANT)
    Q_PROPERTY(QString plate READ plate CONSTANT)
    Q_PROPERTY(QString driver READ driver CONSTANT)
    Q_PROPERTY(QVariant driverId READ driverIdVariant CONSTANT)
    Q_PROPERTY(QString origin READ origin CONSTANT)
    Q_PROPERTY(QString destination READ destination CONSTANT)
    Q_PROPERTY(QString purpose READ purpose CONSTANT)
    Q_PROPERTY(int startKm READ startKm CONSTANT)
    Q_PROPERTY(double estimatedDistanceKm READ estimatedDistanceKm CONSTANT)
    Q_PROPERTY(QVariant endKm READ endKmVariant CONSTANT)
    Q_PROPERTY(QVariant odometerPhotoUrl READ odometerPhotoUrlVariant CONSTANT)
    Q_PROPERTY(QVariant observations READ observationsVariant CONSTANT)
    Q_PROPERTY(QVariant startedAt READ startedAtVariant CONSTANT)
    Q_PROPERTY(QVariant finishedAt READ finishedAtVariant CONSTANT)
    Q_PROPERTY(QVariant startLatitude READ startLatitudeVariant CONSTANT)
    Q_PROPERTY(QVariant startLongitude READ startLongitudeVariant CONSTANT)
    Q_PROPERTY(QVariant endLatitude READ endLatitudeVariant CONSTANT)
    Q_PROPERTY(QVariant endLongitude READ endLongitudeVariant CONSTANT)
    Q_PROPERTY(QVariant gpsDistanceKm READ gpsDistanceKmVariant CONSTANT)
    Q_PROPERTY(QVariant serverStatus READ serverStatusVariant CONSTANT)
    Q_PROPERTY(bool isActive READ isActive CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)

public:
    // The fields, plain, so that the store and the tests can build a record in one expression.
    struct Data
    {
        // Absent until the server assigns one, and toJson leaves out the id key while it is
        // absent.
        std::optional<int> id;
        QString plate;
        // The driver's name, taken from the name of the driver sub-object.
        QString driver;
        std::optional<int> driverId;
        QString origin;
        QString destination;
        QString purpose;
        // Odometer at the start, which odometerDiffersFromRoute subtracts from endKm.
        int startKm = 0;
        double estimatedDistanceKm = 0.0;
        // Unset while the trip is open. Whether it is set decides status() and, when there is no
        // server status, isActive().
        std::optional<int> endKm;
        std::optional<QString> odometerPhotoUrl;
        std::optional<QString> observations;
        // toJson writes startedAt and finishedAt only when they hold a valid value.
        std::optional<QDateTime> startedAt;
        std::optional<QDateTime> finishedAt;
        std::optional<double> startLatitude;
        std::optional<double> startLongitude;
        std::optional<double> endLatitude;
        std::optional<double> endLongitude;
        // Length of the recorded route in km, which odometerDiffersFromRoute compares with the
        // odometer distance.
        std::optional<double> gpsDistanceKm;
        // The server's status text. When it is non-empty it decides isActive, with "OPEN" and
        // "IN_PROGRESS" meaning active.
        std::optional<QString> serverStatus;

        bool operator==(const Data&) const = default;
    };

    // A default Trip has startKm 0, no endKm and no server status, so isActive is true and status
    // is "Aberta".
    Trip() = default;
    explicit Trip(Data data) : m_data(std::move(data)) {}

    const Data& data() const { return m_data; }

    std::optional<int> id() const { return m_data.id; }
    // The QVariant getters are what the Q_PROPERTY declarations read, and the typed getters serve
    // C++ callers.
    QVariant idVariant() const { return optionalToVariant(m_data.id); }
    const QString& plate() const { return m_data.plate; }
    const QString& driver() const { return m_data.driver; }
    std::optional<int> driverId() const { return m_data.driverId; }
    QVariant driverIdVariant() const { return optionalToVariant(m_data.driverId); }
    const QString& origin() const { return m_data.origin; }
    const QString& destination() const { return m_data.destination; }
    const QString& purpose() const { return m_data.purpose; }
    int startKm() const { return m_data.startKm; }
    double estimatedDistanceKm() const { return m_data.estimatedDistanceKm; }
    std::optional<int> endKm() const { return m_data.endKm; }
    QVariant endKmVariant() const { return optionalToVariant(m_data.endKm); }
    const std::optional<QString>& odometerPhotoUrl() const { return m_data.odometerPhotoUrl; }
    QVariant odometerPhotoUrlVariant() const { return optionalToVariant(m_data.odometerPhotoUrl); }
    const std::optional<QString>& observations() const { return m_data.observations; }
    QVariant observationsVariant() const { return optionalToVariant(m_data.observations); }
    const std::optional<QDateTime>& startedAt() const { return m_data.startedAt; }
    QVariant startedAtVariant() const { return optionalToVariant(m_data.startedAt); }
    const std::optional<QDateTime>& finishedAt() const { return m_data.finishedAt; }
    QVariant finishedAtVariant() const { return optionalToVariant(m_data.finishedAt); }
    std::optional<double> startLatitude() const { return m_data.startLatitude; }
    QVariant startLatitudeVariant() const { return optionalToVariant(m_data.startLatitude); }
    std::optional<double> startLongitude() const { return m_data.startLongitude; }
    QVariant startLongitudeVariant() const { return optionalToVariant(m_data.startLongitude); }
    std::optional<double> endLatitude() const { return m_data.endLatitude; }
    QVariant endLatitudeVariant() const { return optionalToVariant(m_data.endLatitude); }
    std::optional<double> endLongitude() const { return m_data.endLongitude; }
    QVariant endLongitudeVariant() const { return optionalToVariant(m_data.endLongitude); }
    std::optional<double> gpsDistanceKm() const { return m_data.gpsDistanceKm; }
    QVariant gpsDistanceKmVariant() const { return optionalToVariant(m_data.gpsDistanceKm); }
    const std::optional<QString>& serverStatus() const { return m_data.serverStatus; }
    QVariant serverStatusVariant() const { return optionalToVariant(m_data.serverStatus); }

    // Under way: the server's status decides when it sent one, otherwise the missing end odometer.
    bool isActive() const;
    // List label: "Aberta" while there is no end odometer, "Finalizada" after.
    QString status() const;
    // The odometer distance (end km - start km, when positive) and the recorded route's length
    // differ by more than tolerancePercent of the odometer distance. False while either is unknown.
    bool odometerDiffersFromRoute(double tolerancePercent) const;

    // Throws RecordFormatError when a value has the wrong JSON type.
    static Trip fromJson(const Json& json);
    // Leaves out empty optional values and invalid dates, but writes the driver id as null.
    Json toJson() const;

    bool operator==(const Trip&) const = default;

private:
    Data m_data;
};

// Registers Trip with QMetaType so that it can be carried in a QVariant.
Q_DECLARE_METATYPE(Trip)
