#pragma once

#include "models/fuel_record.h"
#include "models/vehicle.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

// One department's budget as "Orcamento" shows it.
class BudgetRow
{
    Q_GADGET
    Q_PROPERTY(QString department MEMBER department CONSTANT)
    Q_PROPERTY(double monthlyBudget MEMBER monthlyBudget CONSTANT)
    Q_PROPERTY(double spent MEMBER spent CONSTANT)
    // "85%"
    Q_PROPERTY(QString percentText READ percentText CONSTANT)
    // "R$ 850 de R$ 1000"
    Q_PROPERTY(QString amountsText READ amountsText CONSTANT)
    // The bar's value, 0 to 1.
    Q_PROPERTY(double fraction READ fraction CONSTANT)
    // A BadgeLevel for the bar and the figure.
    Q_PROPERTY(int level READ level CONSTANT)

public:
    QString department;
    double monthlyBudget = 0.0;
    double spent = 0.0;

    QString key() const { return department; }
    double percent() const;
    QString percentText() const;
    QString amountsText() const;
    double fraction() const;
    int level() const;
    bool operator==(const BudgetRow&) const = default;
};
Q_DECLARE_METATYPE(BudgetRow)

// The budget's figures: what each department spent on fuel this month against its monthly budget.
class BudgetFigures
{
public:
    // spent / budget x 100; 0 when the budget is not above 0.
    static double percent(double spent, double budget);
    // Ok up to 60 %, Warning above 60, Danger above 80 (a BadgeLevel).
    static int level(double percent);
    // percent / 100 kept within 0 ... 1.
    static double fraction(double percent);
    // "R$ 850" (no decimals).
    static QString wholeMoney(double value);
    // "R$ 850 / R$ 1000 (85%)"
    static QString totalLine(double spent, double budget);
    // Fuel spending by the department of each record's vehicle (the first vehicle with its plate);
    // rejected records cost nothing and records of unknown plates belong to no department.
    static QHash<QString, double> spendingByDepartment(const QList<FuelRecord>& fuel, const QList<Vehicle>& vehicles);
};
