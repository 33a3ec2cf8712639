#pragma once

#include "data/store/record_list.h"
#include "data/store/store_inputs.h"
#include "models/maintenance_schedule.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

class AppStore;

// The maintenance schedules of the fleet and what changes them: loaded at sign-in for administrators
// and maintenance staff (with the device cache as fallback), scheduled, completed and cancelled
// through the server. Every change of a schedule also moves the vehicles' maintenance marks, so
// the vehicles are reloaded with it.
class MaintenanceArea : public QObject
{
    Q_OBJECT

public:
    // A pending schedule dated within this many days from today is due soon.
    static constexpr int kDefaultReminderDays = 30;

    explicit MaintenanceArea(AppStore* store);

    const QList<MaintenanceSchedule>& schedules() const { return m_schedules.items(); }
    RecordList<MaintenanceSchedule>& scheduleList() { return m_schedules; }

    int reminderDays() const { return m_reminderDays; }
    void setReminderDays(int days);

    // Replaces the schedules with the server's (or, when it cannot answer, the cached copy while the
    // list is empty). A refused session is rethrown; other failures keep the list.
    QCoro::Task<void> loadSchedules();
    // POST "/api/schedules"; the answer joins the list and the vehicles are reloaded.
    QCoro::Task<void> addSchedule(ScheduleInput input);
    // POST "/api/schedules/{id}/complete", then schedules and vehicles reloaded together. A schedule
    // without id sends nothing.
    QCoro::Task<void> completeSchedule(MaintenanceSchedule schedule, ScheduleCompletionInput input);
    // DELETE "/api/schedules/{id}", then schedules and vehicles reloaded together.
    QCoro::Task<void> cancelSchedule(MaintenanceSchedule schedule);

Q_SIGNALS:
    void schedulesChanged();
    void reminderDaysChanged();

private:
    QCoro::Task<void> reloadSchedulesAndVehicles();

    AppStore* m_store;
    RecordList<MaintenanceSchedule> m_schedules;
    int m_reminderDays = kDefaultReminderDays;
};
