/*
 * Value structs that carry the arguments of the store's many-valued operations; the store turns
 * them into JSON bodies or offline queue entries. In the shown store code, empty optionals of
 * FuelRecordInput and ScheduleInput go out as JSON null through orNull, except nfceKey, which is
 * then left out of the body.
 */
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Inputs of the operations that take many values (C++ callers build one in a local first, then
// co_await the operation with it).
struct TripStartInput
{
    QString plate;
    std::optional<int> driverId;
    QString origin;
    QString destination;
    QString purpose;
    int startKm = 0;
    double estimatedDistanceKm = 0.0;
    std::optional<QString> odometerPhotoUrl;
    std::optional<double> startLatitude;
    std::optional<double> startLongitude;
};

struct TripFinishInput
{
    int endKm = 0;
    std::optional<double> endLatitude;
    std::optional<double> endLongitude;
    std::optional<double> gpsDistanceKm;
    std::optional<QString> observations;
    std::optional<QString> odometerPhotoUrl;
};

struct FuelRecordInput
{
    // Online, resolved to a vehicle id through the loaded vehicles; offline, kept as the queued
    // record's plate.
    QString plate;
    std::optional<int> driverId;
    QString driverName;
    // Sent as is online; offline, an empty value is replaced by this same default.
    QString fuelType = QStringLiteral("GASOLINA");
    double liters = 0.0;
    double total = 0.0;
    int odometerKm = 0;
    std::optional<QString> invoiceFileUrl;
    std::optional<QString> odometerPhotoUrl;
    // Offline only: the photos saved on the device (OfflineService::savePhotoLocally).
    std::optional<QString> localInvoicePath;
    std::optional<QString> localOdometerPath;
    // The receipt's access key, when its QR code was read.
    std::optional<QString> nfceKey;
};

struct FineInput
{
    QString plate;
    std::optional<int> driverId;
    QDateTime fineDate;
    QString infraction;
    std::optional<QString> location;
    double amount = 0.0;
};

struct ScheduleInput
{
    // Posted as given by addSchedule, so an input left unset sends 0.
    int vehicleId = 0;
    QDateTime scheduledDate;
    std::optional<QString> serviceType;
    std::optional<QString> workshopName;
    std::optional<QString> description;
    std::optional<double> estimatedCost;
    bool isRecurring = false;
    std::optional<int> recurringIntervalKm;
};

struct ScheduleCompletionInput
{
    std::optional<double> actualCost;
    std::optional<QString> invoicePhotoUrl;
    std::optional<QString> checklistJson;
    std::optional<QString> mechanicNotes;
    std::optional<int> completedKm;
    // Sent as given; completeSchedule checks no range.
    std::optional<int> workshopRating;
};

struct DocumentInput
{
    int vehicleId = 0;
    QString documentType;
    QDateTime expiryDate;
    std::optional<QString> description;
};

// createDriverWithUser uses name, document, phone and department for the driver, and to find one
// that a previous attempt made. It uses name, email and password for the login account.
struct NewDriverAccountInput
{
    QString name;
    QString document;
    QString phone;
    QString department;
    QString email;
    QString password;
};

struct OfflineTripStartInput
{
    QString plate;
    int driverId = 0;
    QString driverName;
    QString origin;
    QString destination;
    QString purpose;
    int startKm = 0;
    double estimatedKm = 0.0;
    std::optional<QString> localOdometerPath;
    std::optional<double> startLatitude;
    std::optional<double> startLongitude;
};

struct OfflineTripFinishInput
{
    int endKm = 0;
    std::optional<double> endLatitude;
    std::optional<double> endLongitude;
    std::optional<QString> observations;
};
