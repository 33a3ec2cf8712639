/*
 * Holds one maintenance appointment as a plain Data struct and shows every field to QML through
 * read-only gadget properties. Each optional field has two getters: a std::optional one for C++
 * and a QVariant one for QML, where none becomes a null variant through optionalToVariant. Records
 * come from fromJson or from a Data value, and the class has no setters. Equality compares all
 * fields.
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

// A maintenance appointment of a vehicle; status is the server's text ("PENDING", "DONE").
class MaintenanceSchedule
{
    // Q_GADGET lets QML read the properties without a QObject; CONSTANT means no change signals
    // are needed.
    Q_GADGET
    Q_PROPERTY(QVariant id READ idVariant CONSTANT)
    Q_PROPERTY(QString plate READ plate CONSTANT)
    Q_PROPERTY(int vehicleId READ vehicleId CONSTANT)
    Q_PROPERTY(QDateTime scheduledDate READ scheduledDate CONSTANT)
    Q_PROPERTY(QVariant workshopName READ workshopNameVariant CONSTANT)
    Q_PROPERTY(QVariant serviceType READ serviceTypeVariant CONSTANT)
    Q_PROPERTY(QVariant description READ descriptionVariant CONSTANT)
    Q_PROPERTY(double estimatedCost READ estimatedCost CONSTANT)
    Q_PROPERTY(QVariant actualCost READ actualCostVariant CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(bool isRecurring READ isRecurring CONSTANT)
    Q_PROPERTY(QVariant recurringIntervalKm READ recurringIntervalKmVariant CONSTANT)
    Q_PROPERTY(QVariant invoicePhotoUrl READ invoicePhotoUrlVariant CONSTANT)
    Q_PROPERTY(QVariant workshopRating READ workshopRatingVariant CONSTANT)
    Q_PROPERTY(QVariant checklistJson READ checklistJsonVariant CONSTANT)
    Q_PROPERTY(QVariant mechanicNotes READ mechanicNotesVariant CONSTANT)
    Q_PROPERTY(QVariant completedKm READ completedKmVariant CONSTANT)
    Q_PROPERTY(QVariant completedAt READ completedAtVariant CONSTANT)
    Q_PROPERTY(bool isDone READ isDone CONSTANT)
    Q_PROPERTY(bool isPending READ isPending CONSTANT)

public:
    // The fields, plain, so that the store and the tests can build a record in one expression.
    struct Data
    {
        // Absent when the JSON has no id, and toJson then writes no id key.
        std::optional<int> id;
        QString plate;
        // 0 when the JSON has no vehicle object or the vehicle has no id.
        int vehicleId = 0;
        // Holds now when the JSON had no readable date; a default-built Data holds an invalid
        // date, which toJson writes as null.
        QDateTime scheduledDate;
        std::optional<QString> workshopName;
        std::optional<QString> serviceType;
        std::optional<QString> description;
        // Not optional: a missing estimatedCost reads as 0.0 and is always written back.
        double estimatedCost = 0.0;
        std::optional<double> actualCost;
        // Compared exactly and case-sensitively by isDone and isPending, so "done" counts as
        // neither.
        QString status = QStringLiteral("PENDING");
        bool isRecurring = false;
        std::optional<int> recurringIntervalKm;
        std::optional<QString> invoicePhotoUrl;
        std::optional<int> workshopRating;
        // Kept as raw text; MaintenanceChecklist::tickedCount can count its ticked items.
        std::optional<QString> checklistJson;
        std::optional<QString> mechanicNotes;
        std::optional<int> completedKm;
        // From JSON this is a parsed date or absent, but a Data value may hold an invalid one,
        // which toJson skips while the QVariant getter still returns it.
        std::optional<QDateTime> completedAt;

        // Defaulted equality compares every field, including the dates and the optional values.
        bool operator==(const Data&) const = default;
    };

    MaintenanceSchedule() = default;
    // explicit keeps a Data value from turning into a record without notice.
    explicit MaintenanceSchedule(Data data) : m_data(std::move(data)) {}

    const Data& data() const { return m_data; }

    std::optional<int> id() const { return m_data.id; }
    QVariant idVariant() const { return optionalToVariant(m_data.id); }
    const QString& plate() const { return m_data.plate; }
    int vehicleId() const { return m_data.vehicleId; }
    const QDateTime& scheduledDate() const { return m_data.scheduledDate; }
    const std::optional<QString>& workshopName() const { return m_data.workshopName; }
    QVariant workshopNameVariant() const { return optionalToVariant(m_data.workshopName); }
    const std::optional<QString>& serviceType() const { return m_data.serviceType; }
    QVariant serviceTypeVariant() const { return optionalToVariant(m_data.serviceType); }
    const std::optional<QString>& description() const { return m_data.description; }
    QVariant descriptionVariant() const { return optionalToVariant(m_data.description); }
    double estimatedCost() const { return m_data.estimatedCost; }
    std::optional<double> actualCost() const { return m_data.actualCost; }
    // A double in the variant, or a null variant when no actual cost is known.
    QVariant actualCostVariant() const { return optionalToVariant(m_data.actualCost); }
    const QString& status() const { return m_data.status; }
    bool isRecurring() const { return m_data.isRecurring; }
    std::optional<int> recurringIntervalKm() const { return m_data.recurringIntervalKm; }
    QVariant recurringIntervalKmVariant() const { return optionalToVariant(m_data.recurringIntervalKm); }
    const std::optional<QString>& invoicePhotoUrl() const { return m_data.invoicePhotoUrl; }
    QVariant invoicePhotoUrlVariant() const { return optionalToVariant(m_data.invoicePhotoUrl); }
    std::optional<int> workshopRating() const { return m_data.workshopRating; }
    QVariant workshopRatingVariant() const { return optionalToVariant(m_data.workshopRating); }
    const std::optional<QString>& checklistJson() const { return m_data.checklistJson; }
    QVariant checklistJsonVariant() const { return optionalToVariant(m_data.checklistJson); }
    const std::optional<QString>& mechanicNotes() const { return m_data.mechanicNotes; }
    QVariant mechanicNotesVariant() const { return optionalToVariant(m_data.mechanicNotes); }
    std::optional<int> completedKm() const { return m_data.completedKm; }
    QVariant completedKmVariant() const { return optionalToVariant(m_data.completedKm); }
    const std::optional<QDateTime>& completedAt() const { return m_data.completedAt; }
    QVariant completedAtVariant() const { return optionalToVariant(m_data.completedAt); }

    // Any status other than these two makes both false.
    bool isDone() const { return m_data.status == QLatin1String("DONE"); }
    bool isPending() const { return m_data.status == QLatin1String("PENDING"); }

    // A missing or unreadable scheduledDate reads as now. Throws RecordFormatError on a wrong type.
    static MaintenanceSchedule fromJson(const Json& json, const QDateTime& now = QDateTime::currentDateTime());
    Json toJson() const;

    // Compares through Data's equality, field by field.
    bool operator==(const MaintenanceSchedule&) const = default;

private:
    Data m_data;
};

// Registers the type so that a record can be stored in a QVariant.
Q_DECLARE_METATYPE(MaintenanceSchedule)
