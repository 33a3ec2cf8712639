#include "data/store/app_store.h"
#include "data/store/store_list_load.h"

using namespace store_support;

QCoro::Task<void> AppStore::loadFines()
{
    co_await loadList(QStringLiteral("/api/fines"), &m_fines, ListShape::ArrayOrPage,
                      ListCacheSlot<FineRecord>{&LocalStorageService::cacheFines, &LocalStorageService::loadFines});
}

// Documents are not cached, and no failure of theirs signs anyone out.
QCoro::Task<void> AppStore::loadDocuments()
{
    QPointer<AppStore> self(this);
    const bool replaced = co_await loadList(QStringLiteral("/api/documents"), &m_documents, ListShape::Array, {},
                                            OnAuthFailure::Swallow);
    if (self && replaced)
        notify();
}

QCoro::Task<void> AppStore::addFine(FineInput input)
{
    QPointer<AppStore> self(this);
    const int vehicleId = vehicleIdByPlate(input.plate, QStringLiteral("Veiculo %1 nao encontrado.").arg(input.plate));
    Json body = Json::object();
    body["vehicleId"] = vehicleId;
    body["driverId"] = orNull(input.driverId);
    body["fineDate"] = JsonWrite::isoDate(input.fineDate);
    body["amount"] = input.amount;
    body["infraction"] = text(input.infraction);
    body["location"] = orNull(input.location);
    const RequestOptions options = withKey(newClientId());
    const std::optional<Json> answer = co_await m_api->post(QStringLiteral("/api/fines"), body, options);
    const FineRecord fine = FineRecord::fromJson(answer.value_or(Json::object()));
    if (!self)
        co_return;
    m_fines.prepend(fine);
    notify();
}

QCoro::Task<void> AppStore::markFinePaid(FineRecord fine)
{
    if (!fine.id())
        co_return;
    QPointer<AppStore> self(this);
    co_await m_api->post(QStringLiteral("/api/fines/%1/pay").arg(*fine.id()), Json::object());
    if (!self)
        co_return;
    FineRecord::Data d = fine.data();
    d.paid = true;
    m_fines.replace(FineRecord(std::move(d)));
    notify();
}

QCoro::Task<void> AppStore::addDocument(DocumentInput input)
{
    QPointer<AppStore> self(this);
    Json body = Json::object();
    body["vehicleId"] = input.vehicleId;
    body["documentType"] = text(input.documentType);
    body["expiryDate"] = JsonWrite::isoDate(input.expiryDate);
    body["description"] = orNull(input.description);
    body["fileUrl"] = nullptr;
    const RequestOptions options = withKey(newClientId());
    const std::optional<Json> answer = co_await m_api->post(QStringLiteral("/api/documents"), body, options);
    const VehicleDocument document = VehicleDocument::fromJson(answer.value_or(Json::object()));
    if (!self)
        co_return;
    m_documents.append(document);
    notify();
}

