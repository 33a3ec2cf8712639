#pragma once

#include "data/store/store_inputs.h"
#include "shared/widgets/date_field_state.h"
#include "shared/widgets/form_state.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

class Clock;

// The entries of "Agendar revisao — {plate}": the day (from today on), workshop, service type,
// description, estimated cost, the recurring switch and its interval in km.
class ScheduleForm : public FormState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The maintenance page state owns its forms")
    Q_PROPERTY(DateFieldState* scheduledDate READ scheduledDate CONSTANT)
    Q_PROPERTY(QString workshopName READ workshopName WRITE setWorkshopName NOTIFY fieldsChanged)
    Q_PROPERTY(QString serviceType READ serviceType WRITE setServiceType NOTIFY fieldsChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY fieldsChanged)
    Q_PROPERTY(QString estimatedCost READ estimatedCost WRITE setEstimatedCost NOTIFY fieldsChanged)
    Q_PROPERTY(bool recurring READ recurring WRITE setRecurring NOTIFY fieldsChanged)
    Q_PROPERTY(QString intervalKm READ intervalKm WRITE setIntervalKm NOTIFY fieldsChanged)
    Q_PROPERTY(QString estimatedCostError READ estimatedCostError NOTIFY fieldsChanged)
    Q_PROPERTY(QString intervalKmError READ intervalKmError NOTIFY fieldsChanged)

public:
    // How far ahead a maintenance may be scheduled, counted from today.
    static constexpr int kDaysAhead = 5 * 366;
    static constexpr int kDefaultDaysAhead = 7;

    explicit ScheduleForm(QObject* parent = nullptr);

    void setClock(const Clock* clock) { m_date.setClock(clock); }

    DateFieldState* scheduledDate() { return &m_date; }
    QString workshopName() const { return m_workshopName; }
    void setWorkshopName(const QString& v) { setField(m_workshopName, v); }
    QString serviceType() const { return m_serviceType; }
    void setServiceType(const QString& v) { setField(m_serviceType, v); }
    QString description() const { return m_description; }
    void setDescription(const QString& v) { setField(m_description, v); }
    QString estimatedCost() const { return m_estimatedCost; }
    void setEstimatedCost(const QString& v) { setField(m_estimatedCost, v); }
    bool recurring() const { return m_recurring; }
    void setRecurring(bool on);
    QString intervalKm() const { return m_intervalKm; }
    void setIntervalKm(const QString& v) { setField(m_intervalKm, v); }
    QString estimatedCostError() const;
    // While recurring: a whole number of km is required.
    QString intervalKmError() const;

    int vehicleId() const { return m_vehicleId; }
    // Opens for a vehicle: the day a week from today, "Revisao preventiva", interval 5000.
    void openFor(int vehicleId, const QString& plate);
    // What the entries ask for, or none while an entry is refused (the field says why).
    std::optional<ScheduleInput> input() const;

Q_SIGNALS:
    void fieldsChanged();

private:
    void setField(QString& field, const QString& value);

    DateFieldState m_date;
    int m_vehicleId = 0;
    QString m_workshopName;
    QString m_serviceType;
    QString m_description;
    QString m_estimatedCost;
    bool m_recurring = false;
    QString m_intervalKm;
};
