#pragma once

#include "data/store/store_inputs.h"
#include "models/vehicle.h"
#include "shared/widgets/date_field_state.h"
#include "shared/widgets/form_state.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class Clock;

// The entries of "Novo documento": the vehicle (any of the fleet), the type, an optional note and
// the expiry date (a year from today at first).
class DocumentForm : public FormState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The documents page state owns its form")
    Q_PROPERTY(QStringList vehicleLabels READ vehicleLabels NOTIFY choicesChanged)
    Q_PROPERTY(int vehicleIndex READ vehicleIndex WRITE setVehicleIndex NOTIFY fieldsChanged)
    Q_PROPERTY(QStringList typeLabels READ typeLabels CONSTANT)
    Q_PROPERTY(int typeIndex READ typeIndex WRITE setTypeIndex NOTIFY fieldsChanged)
    Q_PROPERTY(QString observation READ observation WRITE setObservation NOTIFY fieldsChanged)
    Q_PROPERTY(DateFieldState* expiryDate READ expiryDate CONSTANT)
    Q_PROPERTY(bool canSave READ canSave NOTIFY fieldsChanged)

public:
    // How far ahead an expiry may be chosen.
    static constexpr int kDaysAhead = 10 * 366;

    explicit DocumentForm(QObject* parent = nullptr);

    static QStringList typeLabels();
    // "{plate} - {brand} {model}"
    static QString vehicleLabel(const Vehicle& vehicle);

    void setClock(const Clock* clock);

    QStringList vehicleLabels() const { return m_labels; }
    int vehicleIndex() const { return m_vehicleIndex; }
    void setVehicleIndex(int index);
    int typeIndex() const { return m_typeIndex; }
    void setTypeIndex(int index);
    QString observation() const { return m_observation; }
    void setObservation(const QString& value);
    DateFieldState* expiryDate() { return &m_expiryDate; }
    bool canSave() const { return input().has_value(); }

    // Opens with the vehicles (the first chosen), "IPVA", no note and an expiry a year from today.
    void openNew(const QList<Vehicle>& vehicles);
    std::optional<DocumentInput> input() const;

Q_SIGNALS:
    void choicesChanged();
    void fieldsChanged();

private:
    QStringList m_labels;
    QList<int> m_vehicleIds;
    int m_vehicleIndex = -1;
    int m_typeIndex = 0;
    QString m_observation;
    DateFieldState m_expiryDate;
};
