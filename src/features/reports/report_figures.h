#pragma once

#include "models/fuel_record.h"
#include "models/trip.h"
#include "models/vehicle.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

// One department's fuel spending in a report (a row of "Por secretaria").
class DepartmentSpending
{
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(int count MEMBER count CONSTANT)
    Q_PROPERTY(double liters MEMBER liters CONSTANT)
    Q_PROPERTY(double total MEMBER total CONSTANT)
    // The department as shown: "Sem secretaria" for vehicles without one.
    Q_PROPERTY(QString title READ title CONSTANT)
    // "3 abastecimentos • 120.5 L"
    Q_PROPERTY(QString detail READ detail CONSTANT)
    // "R$ 1520.30"
    Q_PROPERTY(QString totalText READ totalText CONSTANT)

public:
    QString name;
    int count = 0;
    double liters = 0.0;
    double total = 0.0;

    QString key() const { return name; }
    QString title() const { return name.isEmpty() ? QStringLiteral("Sem secretaria") : name; }
    QString detail() const;
    QString totalText() const;
    bool operator==(const DepartmentSpending&) const = default;
};
Q_DECLARE_METATYPE(DepartmentSpending)

// The figures of a report over a period's fuel records and trips. Rejected fuel records are listed
// (with their status) but cost nothing and count in no total.
class ReportFigures
{
public:
    struct Summary
    {
        int fuelCount = 0;      // records that count (not rejected)
        int rejectedCount = 0;
        double liters = 0.0;
        double total = 0.0;
        int tripCount = 0;
        int openTrips = 0;      // trips under way (Trip::isActive)
        bool operator==(const Summary&) const = default;
    };

    static inline const QString kUnknownDepartment = QStringLiteral("Indefinido");

    static bool countsInTotals(const FuelRecord& record);
    static Summary summarize(const QList<FuelRecord>& fuel, const QList<Trip>& trips);
    // Spending by the department of each record's vehicle (the first vehicle with its plate;
    // "Indefinido" when none has it; a vehicle without department groups under the empty text), in
    // the order departments are first met. Rejected records are left out.
    static QList<DepartmentSpending> byDepartment(const QList<FuelRecord>& fuel, const QList<Vehicle>& vehicles);

    // "R$ 1234.50": a point and two decimals, no grouping.
    static QString money(double value);
    // "120.5 L"
    static QString liters(double value);
    // "1 registro", "12 registros"; "1 viagem", "3 viagens"; "1 abastecimento", "2 abastecimentos".
    static QString recordsText(int count);
    static QString tripsText(int count);
    static QString fuelCountText(int count);
    // "{odometer} km | {litres} L | R$ {total}"
    static QString fuelLine(const FuelRecord& record);
    // "{origin} → {destination} | em andamento" without an end odometer, "... | {km} km" with one.
    static QString tripLine(const Trip& trip);
    // "Aberta" without an end odometer, "Finalizada" with one (the lists, CSV and PDF decide by it).
    static QString tripStatusLabel(const Trip& trip);
    // The driven distance, or nullopt without an end odometer.
    static std::optional<int> drivenKm(const Trip& trip);
    // A table cut to its first rows: "50 de 120 registros".
    static QString cappedText(int shown, int total);
};
