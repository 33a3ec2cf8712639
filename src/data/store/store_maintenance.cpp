/*
 * Maintenance schedule operations: loading with a device cache, creation, completion and
 * cancellation. Creation appends the answered schedule and reloads vehicles. Completion and
 * cancellation change nothing locally and read schedules and vehicles back from the server
 * together.
 */
#include "data/store/app_store.h"
#include "data/store/store_list_load.h"

using namespace store_support;

QCoro::Task<void> AppStore::loadSchedules()
{
    QPointer<AppStore> self(this);
    const bool replaced = co_await loadList(
        QStringLiteral("/api/schedules"), &m_schedules, ListShape::Array,
        ListCacheSlot<MaintenanceSchedule>{&LocalStorageService::cacheSchedules, &LocalStorageService::loadSchedules});
    // notify runs only when loadList replaced the list, either from the server or from the cache.
    if (self && replaced)
        notify();
}

QCoro::Task<void> AppStore::addSchedule(ScheduleInput input)
{
    QPointer<AppStore> self(this);
    Json body = Json::object();
    body["vehicleId"] = input.vehicleId;
    body["scheduledDate"] = JsonWrite::isoDate(input.scheduledDate);
    body["workshopName"] = orNull(input.workshopName);
    body["serviceType"] = orNull(input.serviceType);
    body["description"] = orNull(input.description);
    body["estimatedCost"] = orNull(input.estimatedCost);
    body["isRecurring"] = input.isRecurring;
    body["recurringIntervalKm"] = orNull(input.recurringIntervalKm);
    const RequestOptions options = withKey(newClientId());
    const std::optional<Json> answer = co_await m_api->post(QStringLiteral("/api/schedules"), body, options);
    // Parsed before the self check; with no answer the schedule comes from an empty object.
    const MaintenanceSchedule schedule = MaintenanceSchedule::fromJson(answer.value_or(Json::object()));
    if (!self)
        co_return;
    m_schedules.append(schedule);
    co_await loadVehicles();
    if (self)
        notify();
}

QCoro::Task<void> AppStore::completeSchedule(MaintenanceSchedule schedule, ScheduleCompletionInput input)
{
    // A schedule without an id cannot be addressed, so nothing is sent.
    if (!schedule.id())
        co_return;
    Json body = Json::object();
    body["actualCost"] = orNull(input.actualCost);
    body["invoicePhotoUrl"] = orNull(input.invoicePhotoUrl);
    body["workshopRating"] = orNull(input.workshopRating);
    body["checklistJson"] = orNull(input.checklistJson);
    body["mechanicNotes"] = orNull(input.mechanicNotes);
    body["completedKm"] = orNull(input.completedKm);
    QPointer<AppStore> self(this);
    co_await m_api->post(QStringLiteral("/api/schedules/%1/complete").arg(*schedule.id()), body);
    if (!self)
        co_return;
    // notify comes from loadSchedules when it replaces the list; loadVehicles calls none.
    co_await reloadSchedulesAndVehicles();
}

QCoro::Task<void> AppStore::cancelSchedule(MaintenanceSchedule schedule)
{
    if (!schedule.id())
        co_return;
    QPointer<AppStore> self(this);
    co_await m_api->del(QStringLiteral("/api/schedules/%1").arg(*schedule.id()));
    if (!self)
        co_return;
    co_await reloadSchedulesAndVehicles();
}


QCoro::Task<void> AppStore::reloadSchedulesAndVehicles()
{
    // Both loads are created before anything is awaited, and awaitAll waits for the two together.
    std::vector<QCoro::Task<void>> loads;
    loads.push_back(loadSchedules());
    loads.push_back(loadVehicles());
    co_await awaitAll(std::move(loads));
}
