/*
 * Holds the maintenance schedule list and the reminder window, and sends schedule changes to the
 * server through the AppStore. The store is held by pointer and guarded with a QPointer across
 * awaits. Adding a schedule appends the server's answer locally and then reloads vehicles.
 * Completing or cancelling leaves the list unedited and instead reloads both schedules and the
 * store's vehicles.
 */
#include "data/store/maintenance_area.h"

#include "data/api_service.h"
#include "data/store/app_store.h"
#include "data/store/store_list_load.h"

using namespace store_support;

MaintenanceArea::MaintenanceArea(AppStore* store) : m_store(store)
{
    // Forwards the list's own signal, so schedulesChanged fires for every list edit, loads and
    // appends alike.
    connect(&m_schedules, &RecordListBase::changed, this, &MaintenanceArea::schedulesChanged);
}

void MaintenanceArea::setReminderDays(int days)
{
    // Clamped to 0–365: 400 becomes 365 and -5 becomes 0. An unchanged value emits nothing.
    days = qBound(0, days, 365);
    if (days == m_reminderDays)
        return;
    m_reminderDays = days;
    Q_EMIT reminderDaysChanged();
}

QCoro::Task<void> MaintenanceArea::loadSchedules()
{
    // Guards the store rather than this area; notify runs only when loadList reports the list
    // replaced.
    QPointer<AppStore> store(m_store);
    // The cache slot gives loadList the store's save and load functions for schedules.
    const bool replaced = co_await m_store->loadList(
        QStringLiteral("/api/schedules"), &m_schedules, AppStore::ListShape::Array,
        AppStore::ListCacheSlot<MaintenanceSchedule>{&LocalStorageService::cacheSchedules, &LocalStorageService::loadSchedules});
    if (store && replaced)
        store->notify();
}

QCoro::Task<void> MaintenanceArea::addSchedule(ScheduleInput input)
{
    QPointer<AppStore> store(m_store);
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
    const std::optional<Json> answer = co_await m_store->api()->post(QStringLiteral("/api/schedules"), body, options);
    const MaintenanceSchedule schedule = MaintenanceSchedule::fromJson(answer.value_or(Json::object()));
    if (!store)
        co_return;
    // The returned schedule is appended directly; the vehicles are then reloaded before notify.
    m_schedules.append(schedule);
    co_await store->loadVehicles();
    // Checked again because loadVehicles awaited and the store may be gone.
    if (store)
        store->notify();
}

QCoro::Task<void> MaintenanceArea::completeSchedule(MaintenanceSchedule schedule, ScheduleCompletionInput input)
{
    // A schedule without an id gives no path, so no request is sent.
    if (!schedule.id())
        co_return;
    Json body = Json::object();
    body["actualCost"] = orNull(input.actualCost);
    body["invoicePhotoUrl"] = orNull(input.invoicePhotoUrl);
    body["workshopRating"] = orNull(input.workshopRating);
    body["checklistJson"] = orNull(input.checklistJson);
    body["mechanicNotes"] = orNull(input.mechanicNotes);
    body["completedKm"] = orNull(input.completedKm);
    QPointer<AppStore> store(m_store);
    co_await m_store->api()->post(QStringLiteral("/api/schedules/%1/complete").arg(*schedule.id()), body);
    if (!store)
        co_return;
    // The list is reloaded rather than patched, so it shows the server's state after completion.
    co_await reloadSchedulesAndVehicles();
}

QCoro::Task<void> MaintenanceArea::cancelSchedule(MaintenanceSchedule schedule)
{
    if (!schedule.id())
        co_return;
    QPointer<AppStore> store(m_store);
    co_await m_store->api()->del(QStringLiteral("/api/schedules/%1").arg(*schedule.id()));
    if (!store)
        co_return;
    co_await reloadSchedulesAndVehicles();
}

QCoro::Task<void> MaintenanceArea::reloadSchedulesAndVehicles()
{
    // Both tasks are created, and so started, before awaitAll waits for them to finish.
    std::vector<QCoro::Task<void>> loads;
    loads.push_back(loadSchedules());
    loads.push_back(m_store->loadVehicles());
    co_await awaitAll(std::move(loads));
}
