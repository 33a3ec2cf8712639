/*
 * Fuel record operations of the store. loadFuelRecords goes through loadList, which adds every
 * pending record when the first answer is cut short. addFuelRecord either puts the record in the
 * device queue, or posts it and then reloads fuel records and vehicles. Reject and mark-registered
 * share reviewFuelRecord, which posts the action and replaces the listed record. countFuelRecords
 * asks the server for the count of one status.
 */
#include "data/store/app_store.h"
#include "data/offline_service.h"
#include "data/store/store_list_load.h"

#include <algorithm>
#include <limits>

using namespace store_support;

QCoro::Task<void> AppStore::loadFuelRecords()
{
    // The newest records, and every one still waiting for review however old.
    co_await loadList(QStringLiteral("/api/fuel-records?size=1000"), &m_fuelRecords, ListShape::ArrayOrPage,
                      ListCacheSlot<FuelRecord>{&LocalStorageService::cacheFuelRecords,
                                                &LocalStorageService::loadFuelRecords},
                      OnAuthFailure::Pass, QStringLiteral("/api/fuel-records?status=PENDING"));
}

QCoro::Task<int> AppStore::countFuelRecords(QString serverStatus)
{
    // Checked before any request: without an API client the count fails at once.
    if (!m_api)
        throw ApiException(0, QStringLiteral("Sem conexao com o servidor"));
    // A one-item page is enough when the answer carries totalElements, which is capped at the int
    // range: 3000000000 becomes 2147483647.
    const Json answer =
        co_await m_api->get(QStringLiteral("/api/fuel-records?status=%1&page=0&size=1").arg(serverStatus));
    if (answer.is_object()) {
        const auto total = answer.find("totalElements");
        if (total != answer.end() && total->is_number())
            co_return int(std::min<qint64>(total->get<qint64>(), std::numeric_limits<int>::max()));
    }
    // A server that answers a plain list sent all it holds: count the records of that status.
    int count = 0;
    for (const Json& item : extractList(answer)) {
        // Items that are not objects, or that lack a string status, are not counted.
        const auto status = item.is_object() ? item.find("status") : item.end();
        if (status != item.end() && status->is_string() && status->get<std::string>() == serverStatus.toStdString())
            ++count;
    }
    co_return count;
}

QCoro::Task<void> AppStore::addFuelRecord(FuelRecordInput input, bool offline)
{
    QPointer<AppStore> self(this);
    if (offline) {
        OfflineFuelRecord::Data d;
        d.plate = input.plate;
        d.driverId = input.driverId;
        d.driverName = input.driverName;
        d.liters = input.liters;
        d.total = input.total;
        d.odometerKm = input.odometerKm;
        // Offline, an empty fuel type falls back to "GASOLINA", while the online body sends the
        // text as given.
        d.fuelType = input.fuelType.isEmpty() ? QStringLiteral("GASOLINA") : input.fuelType;
        d.savedAt = now();
        d.invoiceFileUrl = input.invoiceFileUrl;
        d.odometerPhotoUrl = input.odometerPhotoUrl;
        d.localInvoicePath = input.localInvoicePath;
        d.localOdometerPath = input.localOdometerPath;
        d.nfceKey = input.nfceKey;
        // The client id names the item in the outbox for retry, discard and the sending state; the
        // author id is what queuedBy is checked against there.
        d.clientId = newClientId();
        d.authorUserId = m_userId;
        // Storage failures reach the caller as an ApiException; the in-memory queue is reloaded
        // from storage only after a successful enqueue.
        try {
            m_offline->enqueue(OfflineFuelRecord(std::move(d)));
        } catch (const std::exception&) {
            throw ApiException(0, QStringLiteral("Nao foi possivel salvar o abastecimento no aparelho."));
        }
        loadOfflineQueue();
        notify();
        co_return;
    }

    // Online, the plate must belong to a loaded vehicle; vehicleIdByPlate is given the message to
    // use when it does not.
    const int vehicleId =
        vehicleIdByPlate(input.plate, QStringLiteral("Veiculo com placa %1 nao encontrado.").arg(input.plate));
    Json body = Json::object();
    body["vehicleId"] = vehicleId;
    body["driverId"] = orNull(input.driverId);
    body["driverName"] = text(input.driverName);
    body["odometerKm"] = input.odometerKm;
    body["fuelType"] = text(input.fuelType);
    body["liters"] = input.liters;
    body["totalValue"] = input.total;
    body["invoiceFileUrl"] = orNull(input.invoiceFileUrl);
    body["odometerPhotoUrl"] = orNull(input.odometerPhotoUrl);
    if (input.nfceKey)
        body["nfceKey"] = text(*input.nfceKey);
    const RequestOptions options = withKey(newClientId());
    const std::optional<Json> answer = co_await m_api->post(QStringLiteral("/api/fuel-records"), body, options);
    // Parsed before the self check; with no answer the record is built from an empty object.
    const FuelRecord record = FuelRecord::fromJson(answer.value_or(Json::object()));
    if (!self)
        co_return;
    // Prepended so it shows before the reload; the fuel list and the vehicles are then fetched
    // again, with a self check after each await.
    m_fuelRecords.prepend(record);
    co_await loadFuelRecords();
    if (!self)
        co_return;
    co_await loadVehicles();
    if (self)
        notify();
}

// A review action: the answered record replaces the listed one (or, without a readable answer, the
// listed one with the status the action gives).
QCoro::Task<void> AppStore::reviewFuelRecord(FuelRecord record, QString action, QString statusLabel)
{
    // Without an id the record cannot be addressed in the URL, so no request is sent.
    if (!record.id())
        co_return;
    QPointer<AppStore> self(this);
    const std::optional<Json> answer =
        co_await m_api->post(QStringLiteral("/api/fuel-records/%1/%2").arg(*record.id()).arg(action), Json::object());
    if (!self)
        co_return;
    const FuelRecord updated =
        (answer && answer->is_object()) ? FuelRecord::fromJson(*answer) : record.copyWith(statusLabel);
    m_fuelRecords.replace(updated);
    notify();
}

QCoro::Task<void> AppStore::rejectFuelRecord(FuelRecord record)
{
    return reviewFuelRecord(std::move(record), QStringLiteral("reject"), QStringLiteral("Rejeitado"));
}

QCoro::Task<void> AppStore::setFuelStatus(FuelRecord record)
{
    return reviewFuelRecord(std::move(record), QStringLiteral("mark-registered"), QStringLiteral("Cadastrado"));
}

