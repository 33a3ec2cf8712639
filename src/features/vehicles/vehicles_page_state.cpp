/*
 * Implements the fleet page's state. The store's vehicle list feeds m_model, which adds the
 * "figures" and "photoSource" roles. m_shown filters that model by source row with matches()
 * against m_criteria and orders it with keyLess(). Typed search reaches m_criteria.query only
 * through a single-shot debounce timer. Each change to the store's list re-runs refreshChoices()
 * to rebuild the filter lists and counts. Saves, km corrections, photo uploads and status changes
 * run as QCoro tasks. Each task re-checks a QPointer to itself after every co_await and reports
 * the outcome through the message signal.
 */
#include "vehicles_page_state.h"

#include "data/odometer_plausibility.h"
#include "data/api_exception.h"
#include "data/error_message.h"
#include "data/photo_preparation.h"
#include "models/search_text.h"
#include "shared/widgets/badge_level.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <exception>

namespace {

// Status labels are compared by exact text here, in the filter and in the counts, so any other
// status behaves like an active one.
const QString kActive = QStringLiteral("Ativo");
const QString kMaintenance = QStringLiteral("Revisao");
const QString kInactive = QStringLiteral("Inativo");

// Maps a 1-based combo index to its value, where 0 means "all": with {Ativo, Revisao, Inativo},
// index 2 gives "Revisao", and 0 or 4 gives nullopt.
std::optional<QString> valueAt(const QStringList& values, int index)
{
    return index >= 1 && index <= values.size() ? std::optional<QString>(values.at(index - 1)) : std::nullopt;
}

// The inverse of valueAt: nullopt gives 0, and so does a value no longer in the list, because
// indexOf's -1 plus 1 is 0.
int indexOf(const QStringList& values, const std::optional<QString>& value)
{
    return value ? int(values.indexOf(*value)) + 1 : 0;
}

} // namespace

VehiclesPageState::VehiclesPageState(QObject* parent)
    : QObject(parent), m_model(this), m_shown(this), m_status(listTexts(), this), m_form(this), m_kmForm(this)
{
    // Each card's figures are computed on demand from the row's Vehicle through cardOf.
    m_model.addRole<Vehicle>("figures", [](const Vehicle& v) { return QVariant(cardOf(v)); });
    m_model.addRole<Vehicle>("photoSource", [this](const Vehicle& v) {
        const QString reference = v.photoUrl().value_or(QString());
        // The stored reference is turned into an address through the store, so without a store or
        // a photo the role is an empty string.
        return QVariant(reference.isEmpty() || !m_store ? QString() : m_store->fileUrl(reference).toString());
    });
    m_shown.setSourceModel(&m_model);
    m_status.setModels(&m_model, &m_shown);
    connect(&m_form, &VehicleForm::changed, this, &VehiclesPageState::formPhotoSourceChanged);
    // The filter receives source rows and reads the store's list at that row, so m_model's rows
    // must follow the store's vehicles in the same order; without a store every row is hidden.
    m_shown.setFilter([this](int row) { return m_store && matches(m_store->vehicles().at(row), m_criteria); });
    // Installs the comparator once; it reads m_sortOrder on each comparison, so a later sort
    // change only needs a new call.
    applyOrder();
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kSearchDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &VehiclesPageState::applyQuery);
}

VehiclesPageState::~VehiclesPageState() = default;

// ---- Rules --------------------------------------------------------------------------------------

bool VehiclesPageState::matches(const Vehicle& v, const Criteria& c)
{
    // Free text is searched over plate, model, brand and department; the plate is also passed as
    // the second list.
    if (!SearchText::matches(c.query, {v.plate(), v.model(), v.brand(), v.department()}, {v.plate()}))
        return false;
    // Every set criterion needs an exact match, while an unset one lets every vehicle through.
    if (c.department && v.department() != *c.department)
        return false;
    if (c.status && v.status() != *c.status)
        return false;
    if (c.category && v.category() != *c.category)
        return false;
    return true;
}

bool VehiclesPageState::keyLess(const Vehicle& a, const Vehicle& b, SortOrder order)
{
    switch (order) {
    case ByKm:
        // Reversed on purpose, so the highest km comes first.
        return a.currentKm() > b.currentKm();
    case ByDepartment:
        return a.department() < b.department();
    case ByStatus:
        return a.status() < b.status();
    case ByPlate:
        break;
    }
    // ByPlate falls through to here; QString's operator< compares UTF-16 code units, so the order
    // is case- and accent-sensitive.
    return a.plate() < b.plate();
}

VehiclesPageState::Maintenance VehiclesPageState::maintenanceOf(const Vehicle& v)
{
    Maintenance m;
    // Subtracts in 64 bits so extreme km values cannot overflow int, then clamps back. With next
    // 10000 and current 9600: remaining is 400, near is true (1..500), progress is 0.96 and
    // overdue is false. With current 10000 the remaining is 0, which counts as overdue.
    const qint64 remaining = qint64(v.nextMaintenanceKm()) - qint64(v.currentKm());
    m.remainingKm = int(std::clamp<qint64>(remaining, INT_MIN, INT_MAX));
    m.overdue = remaining <= 0;
    m.near = remaining >= 1 && remaining <= kNearMaintenanceKm;
    // A mark of 0 or less gives 0 progress instead of dividing by zero; progress is capped at 1
    // once the mark is passed.
    m.progress = v.nextMaintenanceKm() <= 0 ? 0.0 : std::clamp(double(v.currentKm()) / v.nextMaintenanceKm(), 0.0, 1.0);
    return m;
}

QString VehiclesPageState::kmLine(const Vehicle& v)
{
    const Maintenance m = maintenanceOf(v);
    // When overdue, the remaining km is replaced by the text: current 10200 with next 10000 reads
    // "10200 km / 10000 km  (VENCIDO)".
    const QString remainder = m.overdue ? QStringLiteral("VENCIDO") : QStringLiteral("+%1").arg(m.remainingKm);
    return QStringLiteral("%1 km / %2 km  (%3)").arg(v.currentKm()).arg(v.nextMaintenanceKm()).arg(remainder);
}

int VehiclesPageState::badgeLevel(const QString& status)
{
    if (status == kInactive)
        return BadgeLevel::Neutral;
    if (status == kMaintenance)
        return BadgeLevel::Danger;
    // Ativo and any unknown status both get the Ok badge.
    return BadgeLevel::Ok;
}

QVariantMap VehiclesPageState::cardOf(const Vehicle& v)
{
    const Maintenance m = maintenanceOf(v);
    return {{QStringLiteral("progress"), m.progress},
            {QStringLiteral("overdue"), m.overdue},
            {QStringLiteral("near"), m.near},
            {QStringLiteral("kmLine"), kmLine(v)},
            {QStringLiteral("kmText"), QStringLiteral("%1 km").arg(v.currentKm())},
            {QStringLiteral("badgeLevel"), badgeLevel(v.status())},
            {QStringLiteral("canReactivate"), v.status() == kInactive},
            {QStringLiteral("statusAction"), statusQuestion(v).confirmLabel}};
}

VehiclesPageState::StatusQuestion VehiclesPageState::statusQuestion(const Vehicle& v)
{
    // Only Inativo asks to reactivate; Ativo, Revisao and unknown statuses get the destructive
    // deactivation question.
    if (v.status() == kInactive)
        return {QStringLiteral("Reativar veiculo?"), QStringLiteral("Tem certeza que deseja reativar %1?").arg(v.plate()),
                QStringLiteral("Reativar"), false};
    return {QStringLiteral("Desativar veiculo?"), QStringLiteral("Tem certeza que deseja desativar %1?").arg(v.plate()),
            QStringLiteral("Desativar"), true};
}

const ListStatus::Texts& VehiclesPageState::listTexts()
{
    // A function-local static built once; m_status gets a reference to it in the constructor, so
    // it must outlive every page.
    static const ListStatus::Texts texts{QStringLiteral("Nenhum veiculo cadastrado"), QStringLiteral("Nenhum veiculo encontrado"),
                                         QStringLiteral("1 veiculo"), QStringLiteral("%1 veiculos")};
    return texts;
}

QStringList VehiclesPageState::statusValues()
{
    return {kActive, kMaintenance, kInactive};
}

QString VehiclesPageState::departmentLabel(const QString& department)
{
    return department.isEmpty() ? QStringLiteral("(sem secretaria)") : department;
}

QString VehiclesPageState::savedMessage(bool created, const QString& plate)
{
    return (created ? QStringLiteral("Veiculo %1 cadastrado.") : QStringLiteral("Veiculo %1 atualizado.")).arg(plate);
}

QStringList VehiclesPageState::distinctDepartments(const QList<Vehicle>& vehicles)
{
    QStringList out;
    out.reserve(vehicles.size());
    // Blank departments are kept, as "(sem secretaria)" is a real choice. {"Obras", "Saude",
    // "Obras", ""} becomes {"", "Obras", "Saude"}.
    for (const Vehicle& v : vehicles)
        out << v.department();
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

QStringList VehiclesPageState::distinctCategories(const QList<Vehicle>& vehicles)
{
    QStringList out;
    for (const Vehicle& v : vehicles) {
        // Vehicles without a category are skipped, so an empty result hides the category filter.
        if (v.category())
            out << *v.category();
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

QHash<QString, int> VehiclesPageState::statusCounts(const QList<Vehicle>& vehicles)
{
    QHash<QString, int> counts;
    for (const Vehicle& v : vehicles)
        ++counts[v.status()];
    return counts;
}

QStringList VehiclesPageState::sortLabels()
{
    // Kept in SortOrder's order, so a label's index is the sortOrder value.
    return {QStringLiteral("Placa"), QStringLiteral("KM"), QStringLiteral("Secretaria"), QStringLiteral("Status")};
}

// ---- Properties ---------------------------------------------------------------------------------

void VehiclesPageState::setStore(AppStore* store)
{
    if (store == m_store)
        return;
    // Drops the old list's connection so a previous store can no longer trigger refreshChoices.
    disconnect(m_listConnection);
    m_store = store;
    m_form.setClock(store ? store->clock() : nullptr);
    // The list is swapped before refiltering, because the filter and the choices both read the new
    // store.
    m_model.setList(store ? &store->vehicleList() : nullptr);
    if (store)
        m_listConnection = connect(&store->vehicleList(), &RecordListBase::changed, this, &VehiclesPageState::refreshChoices);
    // The filter lambda depends on m_store, so rows hidden without a store must be re-tested now.
    m_shown.refilter();
    refreshChoices();
    // The store loads the fleet; the page shows what it has.
    if (store)
        m_status.finished();
    Q_EMIT storeChanged();
}

void VehiclesPageState::setDevice(DeviceFacilities* device)
{
    if (device == m_device)
        return;
    m_device = device;
    Q_EMIT deviceChanged();
}

void VehiclesPageState::setReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    Q_EMIT readOnlyChanged();
}

QString VehiclesPageState::subtitle() const
{
    return m_readOnly ? QStringLiteral("Consulta da frota para manutencao.")
                      : QStringLiteral("Cadastro base da frota e controle de quilometragem.");
}

void VehiclesPageState::setSearchText(const QString& text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
    // Each keystroke restarts the timer, so only a pause of debounceMs lets applyQuery run.
    m_debounce.start();
}

void VehiclesPageState::applyQuery()
{
    // Typing that ends back at the current query changes nothing and refilters nothing.
    if (m_searchText == m_criteria.query)
        return;
    m_criteria.query = m_searchText;
    Q_EMIT queryChanged();
    m_shown.refilterRows();
}

void VehiclesPageState::setDebounceMs(int ms)
{
    if (ms == m_debounce.interval())
        return;
    m_debounce.setInterval(ms);
    Q_EMIT debounceMsChanged();
}

void VehiclesPageState::setSortOrder(int order)
{
    // Rejects values from QML outside the enum, such as -1 or 4.
    if (order < ByPlate || order > ByStatus || order == m_sortOrder)
        return;
    m_sortOrder = order;
    Q_EMIT sortOrderChanged();
    applyOrder();
}

void VehiclesPageState::applyOrder()
{
    // Equal keys keep the store's order, so a poll never shuffles them.
    m_shown.setLessThan([this](int left, int right) {
        const QList<Vehicle>& all = m_store->vehicles();
        const SortOrder order = SortOrder(m_sortOrder);
        // keyLess is strict, so the keys are tested both ways; equal keys fall through to the
        // source-row tie-break.
        if (keyLess(all.at(left), all.at(right), order))
            return true;
        if (keyLess(all.at(right), all.at(left), order))
            return false;
        return left < right;
    });
}

void VehiclesPageState::setGridView(bool grid)
{
    if (grid == m_gridView)
        return;
    m_gridView = grid;
    Q_EMIT gridViewChanged();
}

int VehiclesPageState::statusFilter() const
{
    return indexOf(statusValues(), m_criteria.status);
}

void VehiclesPageState::setStatusFilterIndex(int index)
{
    // The index is 1-based into statusValues(), with 0 clearing the filter.
    setCriterion(m_criteria.status, valueAt(statusValues(), index));
}

int VehiclesPageState::departmentFilter() const
{
    return indexOf(m_departments, m_criteria.department);
}

void VehiclesPageState::setDepartmentFilterIndex(int index)
{
    // Department and category indexes point into lists that refreshChoices can rebuild, so they
    // hold only until the next filtersChanged.
    setCriterion(m_criteria.department, valueAt(m_departments, index));
}

int VehiclesPageState::categoryFilter() const
{
    return indexOf(m_categories, m_criteria.category);
}

void VehiclesPageState::setCategoryFilterIndex(int index)
{
    setCriterion(m_criteria.category, valueAt(m_categories, index));
}

QStringList VehiclesPageState::statusFilterLabels() const
{
    QStringList labels{QStringLiteral("Todos")};
    for (const QString& status : statusValues())
        labels << QStringLiteral("%1 (%2)").arg(status).arg(m_statusCounts.value(status));
    return labels;
}

QStringList VehiclesPageState::departmentFilterLabels() const
{
    QStringList labels{QStringLiteral("Todas")};
    for (const QString& department : m_departments)
        labels << departmentLabel(department);
    return labels;
}

QStringList VehiclesPageState::categoryFilterLabels() const
{
    return QStringList{QStringLiteral("Todas")} + m_categories;
}

void VehiclesPageState::setProfileKey(const QString& key)
{
    if (key == m_profileKey)
        return;
    m_profileKey = key;
    Q_EMIT profileKeyChanged();
}

void VehiclesPageState::refreshChoices()
{
    const QList<Vehicle> empty;
    // Without a store the choices are computed from an empty list, which empties the department
    // and category lists.
    const QList<Vehicle>& all = m_store ? m_store->vehicles() : empty;
    QStringList departments = distinctDepartments(all);
    QStringList categories = distinctCategories(all);
    QHash<QString, int> counts = statusCounts(all);
    // Signals only on a real difference, so a poll that returns the same fleet does not rebuild
    // the combo boxes.
    if (departments != m_departments || categories != m_categories || counts != m_statusCounts) {
        m_departments = std::move(departments);
        m_categories = std::move(categories);
        m_statusCounts = std::move(counts);
        Q_EMIT choicesChanged();
        // The indexes of the chosen department and category move with the lists.
        Q_EMIT filtersChanged();
    }
}

// ---- Actions ------------------------------------------------------------------------------------

void VehiclesPageState::setCriterion(std::optional<QString>& criterion, std::optional<QString> value)
{
    // Compares optionals, so nullopt (no filter) and an empty string (a blank value) are different
    // criteria.
    if (criterion == value)
        return;
    criterion = std::move(value);
    Q_EMIT filtersChanged();
    m_shown.refilterRows();
}

void VehiclesPageState::setStatusFilter(const QString& status)
{
    setCriterion(m_criteria.status, statusValues().contains(status) ? std::optional<QString>(status) : std::nullopt);
}

void VehiclesPageState::setDepartmentFilter(const QString& department)
{
    // Always sets a value, so an empty department filters to vehicles with a blank department
    // rather than clearing the filter, unlike the category setter.
    setCriterion(m_criteria.department, department);
}

void VehiclesPageState::setCategoryFilter(const QString& category)
{
    setCriterion(m_criteria.category, category.isEmpty() ? std::nullopt : std::optional<QString>(category));
}

void VehiclesPageState::clearFilters()
{
    // With no filter set there is nothing to emit or refilter.
    if (!anyFilter())
        return;
    m_criteria.status.reset();
    m_criteria.department.reset();
    m_criteria.category.reset();
    Q_EMIT filtersChanged();
    m_shown.refilterRows();
}

QVariantMap VehiclesPageState::statusQuestionOf(const QString& key) const
{
    const std::optional<Vehicle> v = vehicleByKey(key);
    // An unknown or empty key yields an empty map.
    if (!v)
        return {};
    const StatusQuestion q = statusQuestion(*v);
    return {{QStringLiteral("title"), q.title},
            {QStringLiteral("message"), q.message},
            {QStringLiteral("confirmLabel"), q.confirmLabel},
            {QStringLiteral("destructive"), q.destructive}};
}

std::optional<Vehicle> VehiclesPageState::vehicleByKey(const QString& key) const
{
    if (!m_store || key.isEmpty())
        return std::nullopt;
    // The key's index in the store's list is also used as an index into vehicles(), so the two
    // must stay aligned. The vehicle is returned as a copy.
    const qsizetype row = m_store->vehicleList().indexOfKey(key);
    if (row < 0)
        return std::nullopt;
    return m_store->vehicles().at(row);
}

QString VehiclesPageState::formPhotoSource() const
{
    const QString reference = m_form.photoUrl();
    return reference.isEmpty() || !m_store ? QString() : m_store->fileUrl(reference).toString();
}

void VehiclesPageState::openNew()
{
    // Ignored while read-only or while a save is running, so an open form is not replaced
    // mid-request.
    if (m_readOnly || m_form.saving())
        return;
    m_form.openNew();
}

bool VehiclesPageState::openEdit(const QString& key)
{
    const std::optional<Vehicle> v = vehicleByKey(key);
    if (m_readOnly || !v || m_form.saving())
        return false;
    m_form.openEdit(*v);
    return true;
}

void VehiclesPageState::save()
{
    // Starts the task and discards its result; the outcome reaches the user through the form and
    // the message signal.
    saveTask();
}

QCoro::Task<bool> VehiclesPageState::saveTask()
{
    // A second save is refused while one is running or while a photo is still uploading.
    if (!m_store || !m_form.isOpen() || m_form.saving() || m_form.uploading())
        co_return false;
    const std::optional<Vehicle> vehicle = m_form.vehicle();
    if (!vehicle)
        co_return false; // the refused km field says why
    QPointer<VehiclesPageState> self(this);
    // Read before awaiting, since the form is closed and reset once the store takes the vehicle.
    const bool created = m_form.isNew();
    QCoro::Task<void> request = m_store->saveVehicle(*vehicle); // a local first (GCC 12)
    const bool saved = co_await m_form.submit(std::move(request));
    // The page may be destroyed while awaiting; after that, no member or signal may be touched.
    if (!self || !saved)
        co_return false;
    Q_EMIT message(savedMessage(created, vehicle->plate()));
    co_return true;
}

bool VehiclesPageState::openKmCorrection(const QString& key)
{
    const std::optional<Vehicle> v = vehicleByKey(key);
    // Only vehicles with an id can have their km corrected.
    if (m_readOnly || !v || !v->id() || m_kmForm.saving())
        return false;
    m_kmForm.openFor(key, v->plate(), v->currentKm());
    return true;
}

void VehiclesPageState::saveKmCorrection()
{
    saveKmCorrectionTask();
}

QString VehiclesPageState::kmCorrectedMessage(const QString& plate, int km)
{
    return QStringLiteral("Km de %1 corrigido para %2 km.").arg(plate, OdometerPlausibility::kmText(km));
}

QCoro::Task<bool> VehiclesPageState::saveKmCorrectionTask()
{
    if (!m_store || !m_kmForm.isOpen() || m_kmForm.saving())
        co_return false;
    // The vehicle is looked up again at save time, so the refusal is judged against the store's
    // current km.
    const std::optional<Vehicle> v = vehicleByKey(m_kmForm.vehicleKey());
    if (!v || !v->id())
        co_return false;
    // When refusal returns nothing, km() is taken to hold the parsed value dereferenced below.
    if (const std::optional<QString> problem = VehicleKmForm::refusal(v->currentKm(), m_kmForm.kmText(), m_kmForm.reason())) {
        m_kmForm.setErrorText(*problem);
        co_return false;
    }
    QPointer<VehiclesPageState> self(this);
    const int km = *m_kmForm.km();
    // Copied before awaiting, for the success message.
    const QString plate = v->plate();
    QCoro::Task<void> request = m_store->correctVehicleKm(*v->id(), km, m_kmForm.reason().trimmed()); // a local first (GCC 12)
    const bool saved = co_await m_kmForm.submit(std::move(request));
    if (!self || !saved)
        co_return false;
    Q_EMIT message(kmCorrectedMessage(plate, km));
    co_return true;
}

void VehiclesPageState::choosePhoto()
{
    choosePhotoTask();
}

QCoro::Task<void> VehiclesPageState::choosePhotoTask()
{
    ImageCapture* capture = m_device ? m_device->imageCapture() : nullptr;
    // Needs a store, a device with image capture and an open, idle form.
    if (!m_store || !capture || !m_form.isOpen() || m_form.uploading() || m_form.saving())
        co_return;
    // Busy from the picker on: a second tap must not open a second picker.
    m_form.setUploading(true);
    QPointer<VehiclesPageState> self(this);
    std::optional<QByteArray> picked;
    try {
        // A failing picker is treated like a cancelled one.
        picked = co_await capture->pickImage(QStringLiteral("Foto do veiculo"));
    } catch (...) {
        picked.reset();
    }
    if (!self)
        co_return;
    if (!picked) {
        // On cancel, the busy flag set above must be cleared, or the form stays locked.
        m_form.setUploading(false);
        co_return;
    }
    std::exception_ptr failure;
    try {
        // Copied so the worker thread's lambda owns its own bytes.
        const QByteArray bytes = *picked;
        // Decoding and scaling a camera picture takes longer than a frame.
        QFuture<std::optional<QByteArray>> prepared = QtConcurrent::run([bytes] { return preparePhoto(bytes); });
        const std::optional<QByteArray> photo = co_await prepared;
        if (!self)
            co_return;
        if (!photo)
            throw ApiException(0, QStringLiteral("O arquivo escolhido nao e uma imagem."));
        // The millisecond timestamp gives each upload a distinct file name.
        const QString name = QStringLiteral("veiculo_%1.jpg").arg(QDateTime::currentMSecsSinceEpoch());
        const QString url = co_await m_store->uploadPhoto(*photo, name);
        if (!self)
            co_return;
        if (url.isEmpty())
            throw ApiException(0, QStringLiteral("Falha no upload da foto."));
        m_form.setPhotoUrl(url);
        // Clears any earlier photo error once the new photo is set.
        m_form.setErrorText(QString());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        m_form.setErrorText(VehicleForm::photoErrorMessage(errorMessageOf(failure)));
    // Reached on success and on failure, so uploading ends either way while the page exists.
    m_form.setUploading(false);
}

void VehiclesPageState::changeStatus(const QString& key)
{
    const std::optional<Vehicle> v = vehicleByKey(key);
    if (!v)
        return;
    // Revisao counts as active here and is deactivated.
    if (v->status() == kInactive)
        reactivateTask(key);
    else
        deactivateTask(key);
}

void VehiclesPageState::deactivate(const QString& key)
{
    deactivateTask(key);
}

QCoro::Task<void> VehiclesPageState::deactivateTask(QString key)
{
    return setActiveTask(std::move(key), false);
}

void VehiclesPageState::reactivate(const QString& key)
{
    reactivateTask(key);
}

QCoro::Task<void> VehiclesPageState::reactivateTask(QString key)
{
    return setActiveTask(std::move(key), true);
}

QCoro::Task<void> VehiclesPageState::setActiveTask(QString key, bool active)
{
    const std::optional<Vehicle> v = vehicleByKey(key);
    // vehicleByKey returns nothing without a store, so m_store is set past this check.
    if (m_readOnly || !v)
        co_return;
    QPointer<VehiclesPageState> self(this);
    std::exception_ptr failure;
    try {
        if (active)
            co_await m_store->saveVehicle(v->copyWith(kActive));
        else
            co_await m_store->deactivateVehicle(v->plate());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // The error text is wrapped as "Erro ao reativar: " or "Erro ao desativar: "; v was copied
        // before awaiting, so its plate is still valid for the success text.
        const QString reason = errorMessageOf(failure);
        Q_EMIT message(active ? reactivateErrorMessage(reason) : deactivateErrorMessage(reason));
    } else {
        Q_EMIT message(active ? reactivatedMessage(v->plate()) : deactivatedMessage(v->plate()));
    }
}
