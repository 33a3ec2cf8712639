/*
 * Sends the compliance records a page creates or changes to the server. For fines and documents,
 * it also folds the server's answer into the lists the AppStore holds and calls notify so readers
 * refresh. Each creating call builds a JSON body, posts it with options from
 * withKey(newClientId()), and parses the answer. Reservations and accidents are only returned and
 * leave the store untouched. Calls that touch the store take a QPointer to this area before
 * awaiting, because the area may be destroyed while the request is pending.
 */
#include "data/store/compliance_area.h"

#include "data/store/app_store.h"
#include "data/store/store_support.h"

#include <QPointer>

using namespace store_support;

ComplianceArea::ComplianceArea(AppStore& store, QObject* parent) : QObject(parent), m_store(store) {}

QCoro::Task<FineRecord> ComplianceArea::addFine(FineInput input)
{
    // Taken before the first await; if the area is gone when the post returns, m_store is not
    // touched.
    QPointer<ComplianceArea> self(this);
    // Resolved before any request, so an unknown plate throws here and no fine is posted.
    const int vehicleId =
        m_store.vehicleIdByPlate(input.plate, QStringLiteral("Veiculo %1 nao encontrado.").arg(input.plate));
    Json body = Json::object();
    body["vehicleId"] = vehicleId;
    body["driverId"] = orNull(input.driverId);
    body["fineDate"] = JsonWrite::isoDate(input.fineDate);
    body["amount"] = input.amount;
    body["infraction"] = text(input.infraction);
    body["location"] = orNull(input.location);
    // Each call gets a fresh key from newClientId(), so two fines with equal inputs are separate
    // requests.
    const RequestOptions options = withKey(newClientId());
    const std::optional<Json> answer = co_await m_store.api()->post(QStringLiteral("/api/fines"), body, options);
    // An absent answer falls back to an empty object before parsing.
    const FineRecord fine = FineRecord::fromJson(answer.value_or(Json::object()));
    // The fine is still returned when the area was destroyed; only the store update is skipped.
    if (!self)
        co_return fine;
    // Prepended, so the newest fine comes first in the store's list.
    m_store.fineList().prepend(fine);
    m_store.notify();
    co_return fine;
}

QCoro::Task<void> ComplianceArea::markFinePaid(FineRecord fine)
{
    // A fine without an id gives no path to post to, so the call ends without a request.
    if (!fine.id())
        co_return;
    QPointer<ComplianceArea> self(this);
    co_await m_store.api()->post(QStringLiteral("/api/fines/%1/pay").arg(*fine.id()), Json::object());
    if (!self)
        co_return;
    // The store gets the caller's fine with paid set to true; the post's answer is not read.
    FineRecord::Data d = fine.data();
    d.paid = true;
    m_store.fineList().replace(FineRecord(std::move(d)));
    m_store.notify();
}

QCoro::Task<void> ComplianceArea::addDocument(DocumentInput input)
{
    QPointer<ComplianceArea> self(this);
    Json body = Json::object();
    body["vehicleId"] = input.vehicleId;
    body["documentType"] = text(input.documentType);
    body["expiryDate"] = JsonWrite::isoDate(input.expiryDate);
    body["description"] = orNull(input.description);
    // No file travels with a new document; fileUrl is sent as JSON null.
    body["fileUrl"] = nullptr;
    const RequestOptions options = withKey(newClientId());
    const std::optional<Json> answer = co_await m_store.api()->post(QStringLiteral("/api/documents"), body, options);
    const VehicleDocument document = VehicleDocument::fromJson(answer.value_or(Json::object()));
    if (!self)
        co_return;
    // Appended, unlike fines, so documents keep the order they were added in.
    m_store.documentList().append(document);
    m_store.notify();
}

QCoro::Task<Reservation> ComplianceArea::requestReservation(ReservationInput input)
{
    Json body = Json::object();
    // Trimmed so surrounding spaces in the title never reach the server.
    body["title"] = text(input.title.trimmed());
    body["vehicleId"] = orNull(input.vehicleId);
    body["driverId"] = orNull(input.driverId);
    body["startDatetime"] = JsonWrite::isoDateTime(input.start);
    body["endDatetime"] = JsonWrite::isoDateTime(input.end);
    const RequestOptions options = withKey(newClientId());
    const std::optional<Json> answer =
        co_await m_store.api()->post(QStringLiteral("/api/v1/reservations"), body, options);
    // No QPointer is needed here, because nothing but the returned value is used after the await.
    co_return Reservation::fromJson(answer.value_or(Json::object()));
}

QCoro::Task<Reservation> ComplianceArea::approveReservation(int id)
{
    const std::optional<Json> answer =
        co_await m_store.api()->post(QStringLiteral("/api/v1/reservations/%1/approve").arg(id), Json::object());
    co_return Reservation::fromJson(answer.value_or(Json::object()));
}

QCoro::Task<Reservation> ComplianceArea::cancelReservation(int id)
{
    const std::optional<Json> answer =
        co_await m_store.api()->post(QStringLiteral("/api/v1/reservations/%1/cancel").arg(id), Json::object());
    co_return Reservation::fromJson(answer.value_or(Json::object()));
}

QCoro::Task<Accident> ComplianceArea::addAccident(AccidentInput input)
{
    Json body = Json::object();
    body["accidentDate"] = JsonWrite::isoDateTime(input.accidentDate);
    body["locationDescription"] = text(input.locationDescription);
    body["description"] = text(input.description);
    body["vehicleDamage"] = text(input.vehicleDamage);
    body["hasVictims"] = input.hasVictims;
    body["policeReportNumber"] = orNull(input.policeReportNumber);
    body["vehicleId"] = input.vehicleId;
    const RequestOptions options = withKey(newClientId());
    const std::optional<Json> answer = co_await m_store.api()->post(QStringLiteral("/api/accidents"), body, options);
    co_return Accident::fromJson(answer.value_or(Json::object()));
}
