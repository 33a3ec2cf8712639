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
#include <QTime>
#include <QtQml/qqmlregistration.h>
#include <optional>

class Clock;

// The entries of "Solicitar reserva": the reason, the vehicle (every active vehicle of the fleet),
// and the start and end, each a day from a calendar and a time typed as "HH:mm". A period whose end
// is not after its start is refused here, before anything is sent.
class ReservationForm : public FormState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The reservations page state owns its form")
    Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY fieldsChanged)
    Q_PROPERTY(QStringList vehicleLabels READ vehicleLabels NOTIFY choicesChanged)
    Q_PROPERTY(int vehicleIndex READ vehicleIndex WRITE setVehicleIndex NOTIFY fieldsChanged)
    Q_PROPERTY(DateFieldState* startDate READ startDate CONSTANT)
    Q_PROPERTY(QString startTime READ startTime WRITE setStartTime NOTIFY fieldsChanged)
    Q_PROPERTY(DateFieldState* endDate READ endDate CONSTANT)
    Q_PROPERTY(QString endTime READ endTime WRITE setEndTime NOTIFY fieldsChanged)
    // "Hora invalida" under a time that is no HH:mm; empty otherwise.
    Q_PROPERTY(QString startTimeError READ startTimeError NOTIFY fieldsChanged)
    Q_PROPERTY(QString endTimeError READ endTimeError NOTIFY fieldsChanged)
    // "O fim deve ser depois do inicio" once both moments are complete and the end is not after
    // the start; empty otherwise.
    Q_PROPERTY(QString periodError READ periodError NOTIFY fieldsChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY fieldsChanged)

public:
    // How far ahead a reservation may start, and how long it may last.
    static constexpr int kDaysAhead = 365;
    static constexpr int kLongestDays = 30;

    explicit ReservationForm(QObject* parent = nullptr);

    // "8:00", "08:00", "8h", "8h30" and "0830" are read; anything else is none.
    static std::optional<QTime> readTime(const QString& text);
    static QString invalidTimeMessage() { return QStringLiteral("Hora invalida"); }
    static QString periodMessage() { return QStringLiteral("O fim deve ser depois do inicio"); }
    static QString tooLongMessage() { return QStringLiteral("A reserva pode durar no maximo 30 dias"); }
    // "{plate} — {model}" (the plate alone without a model).
    static QString vehicleLabel(const Vehicle& vehicle);

    void setClock(const Clock* clock);

    QString reason() const { return m_reason; }
    void setReason(const QString& value);
    QStringList vehicleLabels() const { return m_labels; }
    int vehicleIndex() const { return m_vehicleIndex; }
    void setVehicleIndex(int index);
    DateFieldState* startDate() { return &m_startDate; }
    DateFieldState* endDate() { return &m_endDate; }
    QString startTime() const { return m_startTime; }
    void setStartTime(const QString& value);
    QString endTime() const { return m_endTime; }
    void setEndTime(const QString& value);
    QString startTimeError() const { return timeError(m_startTime); }
    QString endTimeError() const { return timeError(m_endTime); }
    QString periodError() const;
    bool canSave() const { return input().has_value(); }
    // The chosen moments, when day and time are both given and read.
    std::optional<QDateTime> start() const;
    std::optional<QDateTime> end() const;

    // Opens with the active vehicles of `vehicles` (none chosen), an empty reason and no moments;
    // the request is made in the name of `driverId`.
    void openNew(const QList<Vehicle>& vehicles, std::optional<int> driverId);
    // What to send, or none while something is missing or refused.
    std::optional<ReservationInput> input() const;

Q_SIGNALS:
    void choicesChanged();
    void fieldsChanged();

private:
    static QString timeError(const QString& text);
    static std::optional<QDateTime> moment(const QDate& day, const QString& time);
    void setField(QString& field, const QString& value);

    QString m_reason;
    QStringList m_labels;
    QList<int> m_vehicleIds;
    int m_vehicleIndex = -1;
    DateFieldState m_startDate;
    DateFieldState m_endDate;
    QString m_startTime;
    QString m_endTime;
    std::optional<int> m_driverId;
};
