#pragma once

#include "data/store/store_inputs.h"
#include "models/trip.h"
#include "models/vehicle.h"
#include "shared/widgets/date_field_state.h"
#include "shared/widgets/form_state.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class Clock;

// The entries of the fine dialog: the fined vehicle (any vehicle of the fleet, inactive ones too),
// the infraction, the amount, the place and the day of the fine, and the probable driver found among
// the trips the store holds each time the vehicle or the day changes.
class FineForm : public FormState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The fines page state owns its form")
    Q_PROPERTY(QStringList plateLabels READ plateLabels NOTIFY choicesChanged)
    Q_PROPERTY(int plateIndex READ plateIndex WRITE setPlateIndex NOTIFY fieldsChanged)
    Q_PROPERTY(QString infraction READ infraction WRITE setInfraction NOTIFY fieldsChanged)
    Q_PROPERTY(QString amount READ amount WRITE setAmount NOTIFY fieldsChanged)
    Q_PROPERTY(QString location READ location WRITE setLocation NOTIFY fieldsChanged)
    Q_PROPERTY(DateFieldState* fineDate READ fineDate CONSTANT)
    // "Valor invalido" under an amount that is no positive number; empty otherwise.
    Q_PROPERTY(QString amountError READ amountError NOTIFY fieldsChanged)
    // Whether "Salvar" may send: a vehicle, an infraction, a valid amount and a day.
    Q_PROPERTY(bool canSave READ canSave NOTIFY fieldsChanged)
    // "Motorista provavel: {name}", or empty when no trip of the vehicle covers the day.
    Q_PROPERTY(QString probableDriverText READ probableDriverText NOTIFY matchChanged)

public:
    // An amount's text: empty (none yet), a value, or refused.
    struct AmountReading
    {
        bool valid = true;
        std::optional<double> value;
    };

    explicit FineForm(QObject* parent = nullptr);

    // Read the Brazilian way: "1.234,56" and "150,75" use the comma for decimals and dots for
    // thousands; without a comma a single point is the decimal point ("150.75") unless it groups
    // thousands ("1.500" is 1500). Blanks around are ignored; an empty text is no amount; anything
    // else (letters, signs, a second comma) is refused.
    static AmountReading readAmount(const QString& text);
    static QString invalidAmountMessage() { return QStringLiteral("Valor invalido"); }
    // The trip whose driver was probably driving the vehicle on that day (local time): the first of
    // `trips` with that exact plate that started before the day's end and ended (or, still open,
    // started) after the day's start. Both comparisons are strict.
    static std::optional<Trip> probableTrip(const QList<Trip>& trips, const QString& plate, const QDate& day);
    static QString probableDriverText(const QString& driverName);

    // "Now" for the picker's limits and the first day proposed. Not owned.
    void setClock(const Clock* clock);

    QStringList plateLabels() const { return m_plates; }
    int plateIndex() const { return m_plateIndex; }
    void setPlateIndex(int index);
    QString plate() const;
    QString infraction() const { return m_infraction; }
    void setInfraction(const QString& value);
    QString amount() const { return m_amount; }
    void setAmount(const QString& value);
    QString location() const { return m_location; }
    void setLocation(const QString& value);
    DateFieldState* fineDate() { return &m_fineDate; }
    QString amountError() const;
    bool canSave() const;
    QString probableDriverText() const;
    std::optional<int> probableDriverId() const { return m_match ? m_match->driverId() : std::nullopt; }

    // Opens with the plates of `vehicles` (the first chosen), empty entries and today's date; the
    // probable driver is looked for in `trips`.
    void openNew(const QList<Vehicle>& vehicles, const QList<Trip>& trips);

    // What the entries ask the store to record, or none while one is missing or refused.
    std::optional<FineInput> input() const;

Q_SIGNALS:
    void choicesChanged();
    void fieldsChanged();
    void matchChanged();

private:
    void setField(QString& field, const QString& value);
    void rematch();

    const Clock* m_clock = nullptr;
    QStringList m_plates;
    QList<Trip> m_trips;
    int m_plateIndex = -1;
    QString m_infraction;
    QString m_amount;
    QString m_location;
    DateFieldState m_fineDate;
    std::optional<Trip> m_match;
};
