#pragma once

#include "data/store/store_inputs.h"
#include "models/accident.h"
#include "models/fine_record.h"
#include "models/reservation.h"

#include <QDateTime>
#include <QString>
#include <optional>

#include <QCoroTask>
#include <QObject>

class AppStore;

// An accident as the dialog records it; without a driver the server names the one whose trip with
// the vehicle covers the moment.
struct AccidentInput
{
    int vehicleId = 0;
    QDateTime accidentDate;
    QString locationDescription;
    QString description;
    QString vehicleDamage;
    bool hasVictims = false;
    std::optional<QString> policeReportNumber;
};

// A driver's request for a vehicle over a period.
struct ReservationInput
{
    QString title;
    std::optional<int> vehicleId;
    std::optional<int> driverId;
    QDateTime start;
    QDateTime end;
};

// Fines and vehicle documents: what the compliance pages record and change on the server. The lists
// loaded at sign-in stay in the store (its cache and polls keep them); this area's operations update
// them so that every page reading them sees the change.
class ComplianceArea : public QObject
{
    Q_OBJECT

public:
    explicit ComplianceArea(AppStore& store, QObject* parent = nullptr);

    // Records a fine of the vehicle with that plate (one the store lists, else ApiException with
    // status 0 and no request); the answer goes first in the store's fines and is returned.
    QCoro::Task<FineRecord> addFine(FineInput input);
    // Marks the fine paid on the server; the store's copy of it (when it lists one) follows.
    QCoro::Task<void> markFinePaid(FineRecord fine);
    // Records a document of a vehicle (the expiry travels as a calendar date, without a file); the
    // answer is appended to the store's documents.
    QCoro::Task<void> addDocument(DocumentInput input);

    // Accidents live on the server only; pages list them a page at a time.
    QCoro::Task<Accident> addAccident(AccidentInput input);

    // Reservations live on the server only; pages list them a page at a time. A request the server
    // refuses (an end not after the start: 422, an overlap with another reservation of the vehicle:
    // 409) is an ApiException with its message.
    QCoro::Task<Reservation> requestReservation(ReservationInput input);
    // Administrators approve a pending reservation; administrators, or the driver for his own
    // pending one, cancel it. The answer is the reservation as it now stands.
    QCoro::Task<Reservation> approveReservation(int id);
    QCoro::Task<Reservation> cancelReservation(int id);

private:
    AppStore& m_store;
};
