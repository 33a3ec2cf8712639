/*
 * Holds the dashboard's figures as a read-only value. fromJson fills a Data struct, and the
 * constructor takes that struct by value. Each getter reads one field and is published as a
 * CONSTANT Q_PROPERTY for QML. Equality uses the defaulted operator== of Data, so two summaries
 * are equal only when every counter, total and list matches.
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

// The dashboard's figures. The three lists keep the server's row objects as maps for the charts.
class DashboardSummary
{
    // Q_GADGET gives this value type readable properties without QObject, so summaries are copied
    // rather than owned.
    Q_GADGET
    Q_PROPERTY(int activeVehicles READ activeVehicles CONSTANT)
    Q_PROPERTY(int openTrips READ openTrips CONSTANT)
    Q_PROPERTY(int pendingFuelRecords READ pendingFuelRecords CONSTANT)
    Q_PROPERTY(int overdueMaintenance READ overdueMaintenance CONSTANT)
    Q_PROPERTY(int expiredDocuments READ expiredDocuments CONSTANT)
    Q_PROPERTY(double totalFuelCost READ totalFuelCost CONSTANT)
    Q_PROPERTY(double totalMaintenanceCost READ totalMaintenanceCost CONSTANT)
    Q_PROPERTY(double avgConsumption READ avgConsumption CONSTANT)
    Q_PROPERTY(QVariantList monthlyCosts READ monthlyCosts CONSTANT)
    Q_PROPERTY(QVariantList departmentComparison READ departmentComparison CONSTANT)
    Q_PROPERTY(QVariantList vehicleRanking READ vehicleRanking CONSTANT)

public:
    // The fields, plain, so that the store and the tests can build a record in one expression.
    struct Data
    {
        // Counters from the server, 0 when fromJson found no key.
        int activeVehicles = 0;
        int openTrips = 0;
        int pendingFuelRecords = 0;
        int overdueMaintenance = 0;
        int expiredDocuments = 0;
        // Totals and the mean consumption as read by decimal, 0.0 when the key is absent.
        double totalFuelCost = 0.0;
        double totalMaintenanceCost = 0.0;
        double avgConsumption = 0.0;
        // Each entry is a map built from one row object of the server's array.
        QVariantList monthlyCosts;
        QVariantList departmentComparison;
        QVariantList vehicleRanking;

        bool operator==(const Data&) const = default;
    };

    DashboardSummary() = default;
    // Data is taken by value and moved in, so a temporary argument costs no copy of the three
    // lists.
    explicit DashboardSummary(Data data) : m_data(std::move(data)) {}

    const Data& data() const { return m_data; }

    int activeVehicles() const { return m_data.activeVehicles; }
    int openTrips() const { return m_data.openTrips; }
    int pendingFuelRecords() const { return m_data.pendingFuelRecords; }
    int overdueMaintenance() const { return m_data.overdueMaintenance; }
    int expiredDocuments() const { return m_data.expiredDocuments; }
    double totalFuelCost() const { return m_data.totalFuelCost; }
    double totalMaintenanceCost() const { return m_data.totalMaintenanceCost; }
    double avgConsumption() const { return m_data.avgConsumption; }
    const QVariantList& monthlyCosts() const { return m_data.monthlyCosts; }
    const QVariantList& departmentComparison() const { return m_data.departmentComparison; }
    const QVariantList& vehicleRanking() const { return m_data.vehicleRanking; }



    // Throws RecordFormatError when a value has the wrong JSON type.
    static DashboardSummary fromJson(const Json& json);

    bool operator==(const DashboardSummary&) const = default;

private:
    Data m_data;
};

// Registers the type with QMetaType so that a summary can be stored in a QVariant and handed to
// QML.
Q_DECLARE_METATYPE(DashboardSummary)
