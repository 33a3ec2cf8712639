#pragma once

#include "data/store/compliance_area.h"
#include "models/vehicle.h"
#include "shared/widgets/date_field_state.h"
#include "shared/widgets/form_state.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class Clock;

// The entries of "Registrar Acidente": the vehicle (an active one), the moment it happened (a day
// and a time, now at first, never in the future), where, what happened, the damage, whether there
// were victims and the police report number. The server names the driver whose trip covers the
// moment.
class AccidentForm : public FormState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The accidents page state owns its form")
    Q_PROPERTY(QStringList vehicleLabels READ vehicleLabels NOTIFY choicesChanged)
    Q_PROPERTY(int vehicleIndex READ vehicleIndex WRITE setVehicleIndex NOTIFY fieldsChanged)
    Q_PROPERTY(DateFieldState* day READ day CONSTANT)
    Q_PROPERTY(QString time READ time WRITE setTime NOTIFY fieldsChanged)
    Q_PROPERTY(QString location READ location WRITE setLocation NOTIFY fieldsChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY fieldsChanged)
    Q_PROPERTY(QString damage READ damage WRITE setDamage NOTIFY fieldsChanged)
    Q_PROPERTY(bool hasVictims READ hasVictims WRITE setHasVictims NOTIFY fieldsChanged)
    Q_PROPERTY(QString reportNumber READ reportNumber WRITE setReportNumber NOTIFY fieldsChanged)
    // "Hora invalida", or "O momento nao pode estar no futuro"; empty otherwise.
    Q_PROPERTY(QString timeError READ timeError NOTIFY fieldsChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY fieldsChanged)

public:
    // How far back an accident may be recorded.
    static constexpr int kPastDays = 5 * 366;

    explicit AccidentForm(QObject* parent = nullptr);

    // "{plate} - {brand} {model}"
    static QString vehicleLabel(const Vehicle& vehicle);

    void setClock(const Clock* clock);

    QStringList vehicleLabels() const { return m_labels; }
    int vehicleIndex() const { return m_vehicleIndex; }
    void setVehicleIndex(int index);
    DateFieldState* day() { return &m_day; }
    QString time() const { return m_time; }
    void setTime(const QString& value) { setField(m_time, value); }
    QString location() const { return m_location; }
    void setLocation(const QString& value) { setField(m_location, value); }
    QString description() const { return m_description; }
    void setDescription(const QString& value) { setField(m_description, value); }
    QString damage() const { return m_damage; }
    void setDamage(const QString& value) { setField(m_damage, value); }
    bool hasVictims() const { return m_hasVictims; }
    void setHasVictims(bool value);
    QString reportNumber() const { return m_reportNumber; }
    void setReportNumber(const QString& value) { setField(m_reportNumber, value); }
    QString timeError() const;
    bool canSave() const { return input().has_value(); }
    // The moment typed, when the day and the time are both read.
    std::optional<QDateTime> moment() const;

    // Opens with the active vehicles (the first chosen), now as the moment and empty entries.
    void openNew(const QList<Vehicle>& vehicles);
    std::optional<AccidentInput> input() const;

Q_SIGNALS:
    void choicesChanged();
    void fieldsChanged();

private:
    QDateTime now() const;
    void setField(QString& field, const QString& value);

    const Clock* m_clock = nullptr;
    QStringList m_labels;
    QList<int> m_vehicleIds;
    int m_vehicleIndex = -1;
    DateFieldState m_day;
    QString m_time;
    QString m_location;
    QString m_description;
    QString m_damage;
    bool m_hasVictims = false;
    QString m_reportNumber;
};
