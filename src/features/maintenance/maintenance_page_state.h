#pragma once

#include "completion_form.h"
#include "data/device_facilities.h"
#include "data/store/app_store.h"
#include "data/store/record_filter_model.h"
#include "data/store/record_list_model.h"
#include "schedule_form.h"

#include <QCoroTask>
#include <QDate>
#include <chrono>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

class MaintenanceArea;

// State of "Revisoes": every vehicle classified by the km left to its next maintenance, the pending
// schedules with their date reminders, the latest completed ones, the five counts of the summary,
// and the dialogs that schedule, complete and cancel.
class MaintenancePageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(DeviceFacilities* device READ device WRITE setDevice NOTIFY deviceChanged)
    // Vehicles by status, in the store's order; role `card` (see MaintenanceRules::vehicleCardOf).
    Q_PROPERTY(RecordFilterModel* overdueVehicles READ overdueVehicles CONSTANT)
    Q_PROPERTY(RecordFilterModel* criticalVehicles READ criticalVehicles CONSTANT)
    Q_PROPERTY(RecordFilterModel* warningVehicles READ warningVehicles CONSTANT)
    Q_PROPERTY(RecordFilterModel* upToDateVehicles READ upToDateVehicles CONSTANT)
    // Pending schedules (role `tile`) and the latest completed ones (role `history`, at most
    // kHistoryRows).
    Q_PROPERTY(RecordFilterModel* pendingSchedules READ pendingSchedules CONSTANT)
    Q_PROPERTY(RecordFilterModel* recentHistory READ recentHistory CONSTANT)
    Q_PROPERTY(int overdueCount READ overdueCount NOTIFY countsChanged)
    Q_PROPERTY(int criticalCount READ criticalCount NOTIFY countsChanged)
    Q_PROPERTY(int warningCount READ warningCount NOTIFY countsChanged)
    Q_PROPERTY(int upToDateCount READ upToDateCount NOTIFY countsChanged)
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY countsChanged)
    Q_PROPERTY(int doneCount READ doneCount NOTIFY countsChanged)
    // Pending schedules past their date or due within the reminder window.
    Q_PROPERTY(int dueByDateCount READ dueByDateCount NOTIFY countsChanged)
    Q_PROPERTY(int vehicleCount READ vehicleCount NOTIFY countsChanged)
    Q_PROPERTY(ScheduleForm* scheduleForm READ scheduleForm CONSTANT)
    Q_PROPERTY(CompletionForm* completionForm READ completionForm CONSTANT)

public:
    static constexpr int kHistoryRows = 8;
    // How often a completion waiting for its invoice looks whether the upload has ended.
    static constexpr std::chrono::milliseconds kUploadPoll{50};

    explicit MaintenancePageState(QObject* parent = nullptr);
    ~MaintenancePageState() override;

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    DeviceFacilities* device() const { return m_device; }
    void setDevice(DeviceFacilities* device);

    RecordFilterModel* overdueVehicles() { return &m_byStatus[0]; }
    RecordFilterModel* criticalVehicles() { return &m_byStatus[1]; }
    RecordFilterModel* warningVehicles() { return &m_byStatus[2]; }
    RecordFilterModel* upToDateVehicles() { return &m_byStatus[3]; }
    RecordFilterModel* pendingSchedules() { return &m_pending; }
    RecordFilterModel* recentHistory() { return &m_history; }
    int overdueCount() const { return m_counts[0]; }
    int criticalCount() const { return m_counts[1]; }
    int warningCount() const { return m_counts[2]; }
    int upToDateCount() const { return m_counts[3]; }
    int pendingCount() const { return m_pendingCount; }
    int doneCount() const { return m_doneCount; }
    int dueByDateCount() const { return m_dueByDate; }
    int vehicleCount() const;
    ScheduleForm* scheduleForm() { return &m_scheduleForm; }
    CompletionForm* completionForm() { return &m_completionForm; }

    // Opens the scheduling dialog for the vehicle of that key; false when there is none.
    Q_INVOKABLE bool openSchedule(const QString& vehicleKey);
    Q_INVOKABLE void saveSchedule();
    QCoro::Task<bool> saveScheduleTask();
    // Opens the completion dialog for the pending schedule of that key; false when there is none.
    Q_INVOKABLE bool openCompletion(const QString& scheduleKey);
    Q_INVOKABLE void saveCompletion();
    // Waits for an invoice upload under way; sends nothing while an entry is refused or after the
    // upload failed.
    QCoro::Task<bool> saveCompletionTask();
    // Picks the invoice photo and uploads it at once.
    Q_INVOKABLE void pickInvoice();
    QCoro::Task<void> pickInvoiceTask();
    // Uploads prepared invoice bytes (what pickInvoiceTask does after a pick).
    QCoro::Task<bool> uploadInvoiceTask(QByteArray bytes);
    // "Cancelar a revisao de {plate} de {dd/MM/yyyy}?" for the confirmation; empty when no pending
    // schedule has that key.
    Q_INVOKABLE QString cancelQuestion(const QString& scheduleKey) const;
    Q_INVOKABLE void cancelSchedule(const QString& scheduleKey);
    QCoro::Task<bool> cancelScheduleTask(QString scheduleKey);

Q_SIGNALS:
    void storeChanged();
    void deviceChanged();
    void countsChanged();
    // An outcome for the snack bar.
    void message(const QString& text);

private:
    QDate today() const;
    int reminderDays() const;
    void vehiclesChanged();
    void schedulesChanged();
    std::optional<MaintenanceSchedule> scheduleOfKey(const QString& key) const;

    QPointer<AppStore> m_store;
    QPointer<DeviceFacilities> m_device;
    RecordListModel m_vehicles;
    RecordFilterModel m_byStatus[4];
    RecordListModel m_schedules;
    RecordFilterModel m_pending;
    RecordFilterModel m_history;
    QSet<QString> m_historyKeys;
    int m_counts[4] = {0, 0, 0, 0};
    int m_pendingCount = 0;
    int m_doneCount = 0;
    int m_dueByDate = 0;
    ScheduleForm m_scheduleForm;
    CompletionForm m_completionForm;
    QList<QMetaObject::Connection> m_storeConnections;
};
