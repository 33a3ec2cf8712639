/*
 * Drives the maintenance page. Vehicles are split into four filtered views by odometer status, and
 * schedules are split into pending tiles and a short history, with counts for each. The store's
 * vehicle list, schedule list and reminder window feed vehiclesChanged and schedulesChanged, which
 * refilter the views and recompute the counts. Scheduling, completing and cancelling run as
 * coroutines on the store's maintenance area. Each keeps a QPointer to this object and checks it
 * after every suspension. A completion waits for its invoice upload, which pickInvoiceTask and
 * uploadInvoiceTask drive on CompletionForm.
 */
#include "maintenance_page_state.h"

#include "data/api_exception.h"
#include "data/error_message.h"
#include "data/store/maintenance_area.h"
#include "data/store/record_list.h"
#include "maintenance_rules.h"
#include "platform/clock.h"

#include <QCoroTimer>
#include <algorithm>
#include <iterator>

using namespace MaintenanceRules;

namespace {

// The kilometres left until the next service decide the status; for example, next 50000 and
// current 49500 give 500.
KmStatus statusOfVehicle(const Vehicle& v)
{
    return kmStatusOf(v.nextMaintenanceKm() - v.currentKm());
}

} // namespace

MaintenancePageState::MaintenancePageState(QObject* parent)
    : QObject(parent), m_scheduleForm(this), m_completionForm(this)
{
    m_vehicles.addRole<Vehicle>("card", [](const Vehicle& v) { return QVariant(vehicleCardOf(v)); });
    // Each status value, cast to int, must fall in 0 to 3, because it indexes m_byStatus and the
    // counts.
    for (int i = 0; i < 4; ++i) {
        m_byStatus[i].setSourceModel(&m_vehicles);
        // Each filter reads rows from the shared vehicle list; with no list set, every row is
        // rejected.
        m_byStatus[i].setFilter([this, i](int row) {
            const auto* list = static_cast<const RecordList<Vehicle>*>(m_vehicles.list());
            return list && int(statusOfVehicle(list->at(row))) == i;
        });
    }
    // Tiles depend on today's date and the reminder window as well as the schedule, which is why
    // schedulesChanged invalidates this role.
    m_schedules.addRole<MaintenanceSchedule>("tile", [this](const MaintenanceSchedule& s) {
        return QVariant(pendingTileOf(s, today(), reminderDays()));
    });
    m_schedules.addRole<MaintenanceSchedule>("history", [](const MaintenanceSchedule& s) { return QVariant(historyRowOf(s)); });
    m_pending.setSourceModel(&m_schedules);
    m_pending.setFilter([this](int row) {
        const auto* list = static_cast<const RecordList<MaintenanceSchedule>*>(m_schedules.list());
        return list && list->at(row).isPending();
    });
    m_history.setSourceModel(&m_schedules);
    m_history.setFilter([this](int row) {
        const auto* list = static_cast<const RecordList<MaintenanceSchedule>*>(m_schedules.list());
        // History shows only the schedules whose keys schedulesChanged collected, which caps it at
        // kHistoryRows rows.
        return list && m_historyKeys.contains(recordKey(list->at(row)));
    });
}

MaintenancePageState::~MaintenancePageState()
{
    // The connections are to the store's objects, which can outlive this page state.
    for (const QMetaObject::Connection& c : std::as_const(m_storeConnections))
        disconnect(c);
}

void MaintenancePageState::setStore(AppStore* store)
{
    if (store == m_store)
        return;
    // Connections to the old store are cut before switching, so its signals no longer recompute
    // this page.
    for (const QMetaObject::Connection& c : std::as_const(m_storeConnections))
        disconnect(c);
    m_storeConnections.clear();
    m_store = store;
    // The schedule form uses the store's clock, or none when the store is cleared.
    m_scheduleForm.setClock(store ? store->clock() : nullptr);
    m_vehicles.setList(store ? &store->vehicleList() : nullptr);
    m_schedules.setList(store ? &store->maintenance()->scheduleList() : nullptr);
    if (store) {
        m_storeConnections << connect(&store->vehicleList(), &RecordListBase::changed, this,
                                      &MaintenancePageState::vehiclesChanged);
        m_storeConnections << connect(store->maintenance(), &MaintenanceArea::schedulesChanged, this,
                                      &MaintenancePageState::schedulesChanged);
        // A change to the reminder window changes which pending schedules are due by date, so it
        // triggers the same recount.
        m_storeConnections << connect(store->maintenance(), &MaintenanceArea::reminderDaysChanged, this,
                                      &MaintenancePageState::schedulesChanged);
    }
    // These recompute right away, so the counts and filters reflect the new store, or zero when
    // there is none.
    vehiclesChanged();
    schedulesChanged();
    Q_EMIT storeChanged();
}

void MaintenancePageState::setDevice(DeviceFacilities* device)
{
    if (device == m_device)
        return;
    m_device = device;
    // Invoice photos are taken through the device's image capture; without a device the capture is
    // cleared.
    m_completionForm.invoice()->setCapture(device ? device->imageCapture() : nullptr);
    Q_EMIT deviceChanged();
}

QDate MaintenancePageState::today() const
{
    // Without a store or a clock, the system date is used.
    return m_store && m_store->clock() ? m_store->clock()->now().date() : QDate::currentDate();
}

int MaintenancePageState::reminderDays() const
{
    // Without a store, the reminder window falls back to the maintenance area's default.
    return m_store ? m_store->maintenance()->reminderDays() : MaintenanceArea::kDefaultReminderDays;
}

int MaintenancePageState::vehicleCount() const
{
    return m_store ? int(m_store->vehicles().size()) : 0;
}

void MaintenancePageState::vehiclesChanged()
{
    // A vehicle's status follows its odometer and mark, which a row change carries.
    for (RecordFilterModel& model : m_byStatus)
        model.refilter();
    // Counts are built locally and copied in, so the stored counts are never half-updated; with no
    // store they all stay 0.
    int counts[4] = {0, 0, 0, 0};
    if (m_store) {
        for (const Vehicle& v : m_store->vehicles())
            ++counts[int(statusOfVehicle(v))];
    }
    std::copy(std::begin(counts), std::end(counts), std::begin(m_counts));
    Q_EMIT countsChanged();
}

void MaintenancePageState::schedulesChanged()
{
    m_historyKeys.clear();
    int pending = 0, done = 0, dueByDate = 0;
    if (m_store) {
        // The date and window are read once, so every schedule in this pass is judged against the
        // same values.
        const QDate day = today();
        const int window = reminderDays();
        for (const MaintenanceSchedule& s : m_store->maintenance()->schedules()) {
            if (s.isPending()) {
                ++pending;
                // A pending schedule counts as due by date when its scheduled day gets any
                // reminder inside the window.
                if (dateReminderOf(s.scheduledDate().date(), day, window) != DateReminder::None)
                    ++dueByDate;
            } else if (s.isDone()) {
                // Only the first kHistoryRows done schedules, in the store's order, enter the
                // history; done still counts all of them.
                if (done < kHistoryRows)
                    m_historyKeys.insert(recordKey(s));
                ++done;
            }
        }
    }
    m_pendingCount = pending;
    m_doneCount = done;
    m_dueByDate = dueByDate;
    // Tiles are recomputed because the date or the window may have changed even when the schedules
    // did not.
    m_schedules.invalidateRole("tile");
    m_pending.refilter();
    m_history.refilter();
    Q_EMIT countsChanged();
}

std::optional<MaintenanceSchedule> MaintenancePageState::scheduleOfKey(const QString& key) const
{
    // An empty key never matches, and the result is a copy taken from the store's list.
    if (!m_store || key.isEmpty())
        return std::nullopt;
    for (const MaintenanceSchedule& s : m_store->maintenance()->schedules()) {
        if (recordKey(s) == key)
            return s;
    }
    return std::nullopt;
}

// ---- Scheduling ---------------------------------------------------------------------------------

bool MaintenancePageState::openSchedule(const QString& vehicleKey)
{
    // Only a vehicle with an id can be scheduled, since the form needs it for the request.
    if (!m_store)
        return false;
    for (const Vehicle& v : m_store->vehicles()) {
        if (recordKey(v) == vehicleKey && v.id()) {
            m_scheduleForm.openFor(*v.id(), v.plate());
            return true;
        }
    }
    return false;
}

void MaintenancePageState::saveSchedule()
{
    saveScheduleTask();
}

QCoro::Task<bool> MaintenancePageState::saveScheduleTask()
{
    // Refuses to run without a store, with the form closed, or while a save is already running.
    if (!m_store || !m_scheduleForm.isOpen() || m_scheduleForm.saving())
        co_return false;
    const std::optional<ScheduleInput> input = m_scheduleForm.input();
    if (!input)
        co_return false;
    // Later code uses self to check whether the page state still exists after the await.
    QPointer<MaintenancePageState> self(this);
    // The add request is started here, and the form's submit awaits it and reports success.
    QCoro::Task<void> request = m_store->maintenance()->addSchedule(*input);
    const bool saved = co_await m_scheduleForm.submit(std::move(request));
    if (!self || !saved)
        co_return false;
    Q_EMIT message(QStringLiteral("Revisao agendada"));
    co_return true;
}

// ---- Completion ---------------------------------------------------------------------------------

bool MaintenancePageState::openCompletion(const QString& scheduleKey)
{
    const std::optional<MaintenanceSchedule> schedule = scheduleOfKey(scheduleKey);
    // Only pending schedules with an id can be completed, because the form keeps just that id.
    if (!schedule || !schedule->isPending() || !schedule->id())
        return false;
    m_completionForm.openFor(*schedule->id(), schedule->plate());
    return true;
}

void MaintenancePageState::pickInvoice()
{
    pickInvoiceTask();
}

QCoro::Task<void> MaintenancePageState::pickInvoiceTask()
{
    // Refuses a second pick while one is still picking or uploading, and refuses when the dialog
    // is closed.
    if (m_completionForm.uploading() || !m_completionForm.isOpen())
        co_return;
    QPointer<MaintenancePageState> self(this);
    const int scheduleId = m_completionForm.scheduleId();
    // Uploading is set before the picker opens, so a save during picking waits for the invoice
    // too.
    m_completionForm.setUploading(true);
    const PhotoCapture::Outcome outcome = co_await m_completionForm.invoice()->pickTask();
    if (!self)
        co_return;
    // A cancelled pick, or a dialog reopened for another schedule, ends without uploading; only an
    // unreadable photo is reported to the user.
    if (outcome != PhotoCapture::Outcome::Taken || m_completionForm.scheduleId() != scheduleId) {
        m_completionForm.setUploading(false);
        if (outcome == PhotoCapture::Outcome::Unreadable)
            Q_EMIT message(PhotoCapture::unreadableText());
        co_return;
    }
    // A missing byte array becomes empty, which uploadInvoiceTask treats as a failed upload.
    co_await uploadInvoiceTask(m_completionForm.invoice()->bytes().value_or(QByteArray()));
}

QCoro::Task<bool> MaintenancePageState::uploadInvoiceTask(QByteArray bytes)
{
    if (!m_store)
        co_return false;
    QPointer<MaintenancePageState> self(this);
    const int scheduleId = m_completionForm.scheduleId();
    m_completionForm.setUploading(true);
    // The file name uses the store clock in milliseconds, for example "invoice_1700000000000.jpg".
    const QString name = QStringLiteral("invoice_%1.jpg").arg(m_store->clock()->now().toMSecsSinceEpoch());
    std::optional<QString> url;
    try {
        // Empty bytes skip the request, so url stays empty and the upload counts as failed.
        if (!bytes.isEmpty())
            url = co_await m_store->uploadPhoto(std::move(bytes), name);
    } catch (const ApiException& e) {
        if (self && m_store)
            m_store->reportSessionRefused(e);
    } catch (...) {
    }
    if (!self)
        co_return false;
    // The dialog was closed or opened for another schedule meanwhile: this upload is nobody's.
    if (m_completionForm.scheduleId() != scheduleId || !m_completionForm.isOpen()) {
        m_completionForm.setUploading(false);
        co_return false;
    }
    // An empty url marks the upload as failed, and the form drops the picked photo.
    m_completionForm.setInvoiceUrl(url);
    m_completionForm.setUploading(false);
    // A failed upload shows the same text in the dialog and as a page message.
    if (!url) {
        m_completionForm.setErrorText(CompletionForm::uploadFailedText());
        Q_EMIT message(CompletionForm::uploadFailedText());
    }
    co_return url.has_value();
}

void MaintenancePageState::saveCompletion()
{
    saveCompletionTask();
}

QCoro::Task<bool> MaintenancePageState::saveCompletionTask()
{
    if (!m_store || !m_completionForm.isOpen() || m_completionForm.saving())
        co_return false;
    QPointer<MaintenancePageState> self(this);
    if (m_completionForm.uploading()) {
        // The completion goes with its invoice: wait for the upload, and send nothing if it failed.
        m_completionForm.setSaving(true);
        while (m_completionForm.uploading()) {
            // A short wait, not the form's signal: the upload ends inside that signal's emission.
            co_await QCoro::sleepFor(kUploadPoll);
            if (!self)
                co_return false;
        }
        m_completionForm.setSaving(false);
        // The dialog may have closed during the wait, or the upload may have failed; the
        // completion is sent in neither case.
        if (!m_completionForm.isOpen() || m_completionForm.uploadFailed())
            co_return false;
    }
    const std::optional<ScheduleCompletionInput> input = m_completionForm.input();
    // The form keeps only the schedule id, so its decimal text is used to find the current
    // schedule.
    const std::optional<MaintenanceSchedule> schedule = scheduleOfKey(QString::number(m_completionForm.scheduleId()));
    if (!input)
        co_return false;
    // The schedule is no longer in the store, so the dialog is closed rather than left open on
    // nothing.
    if (!schedule) {
        m_completionForm.close();
        co_return false;
    }
    // The request is given the current schedule record together with the entries.
    QCoro::Task<void> request = m_store->maintenance()->completeSchedule(*schedule, *input);
    const bool saved = co_await m_completionForm.submit(std::move(request));
    if (!self || !saved)
        co_return false;
    Q_EMIT message(QStringLiteral("Revisao concluida"));
    co_return true;
}

// ---- Cancelling ---------------------------------------------------------------------------------

QString MaintenancePageState::cancelQuestion(const QString& scheduleKey) const
{
    const std::optional<MaintenanceSchedule> schedule = scheduleOfKey(scheduleKey);
    // An unknown or non-pending schedule gives an empty question.
    if (!schedule || !schedule->isPending())
        return QString();
    return QStringLiteral("Cancelar a revisao de %1 agendada para %2?")
        .arg(schedule->plate(), dateText(schedule->scheduledDate().date()));
}

void MaintenancePageState::cancelSchedule(const QString& scheduleKey)
{
    cancelScheduleTask(scheduleKey);
}

// The key is taken by value, so it stays valid in the coroutine frame across the await.
QCoro::Task<bool> MaintenancePageState::cancelScheduleTask(QString scheduleKey)
{
    const std::optional<MaintenanceSchedule> schedule = scheduleOfKey(scheduleKey);
    // Only a pending schedule known to the store can be cancelled.
    if (!m_store || !schedule || !schedule->isPending())
        co_return false;
    QPointer<MaintenancePageState> self(this);
    QString failure;
    try {
        co_await m_store->maintenance()->cancelSchedule(*schedule);
    } catch (...) {
        // Any failure becomes a user text, with a generic fallback when errorMessageOf returns
        // nothing.
        failure = errorMessageOf(std::current_exception());
        if (failure.isEmpty())
            failure = QStringLiteral("Erro desconhecido");
    }
    // The page state may have been destroyed during the request; then nothing is emitted.
    if (!self)
        co_return false;
    if (!failure.isEmpty()) {
        Q_EMIT message(QStringLiteral("Erro ao cancelar: ") + failure);
        co_return false;
    }
    Q_EMIT message(QStringLiteral("Revisao cancelada"));
    co_return true;
}
