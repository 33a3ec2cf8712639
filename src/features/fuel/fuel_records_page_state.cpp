/*
 * Backs the fuel records review page: a paged model of the server's records in review sort, a
 * pending count taken from the store's list, a registered count asked of the server, and a detail
 * sheet with two actions. setStore connects the store's list changes to a model refresh, a recount
 * and the attempt to open a requested record. The sheet's actions (reviewTask) and the tiles'
 * quick register both go through sendReview, which marks the key busy, calls the store, emits
 * message and clears busy. On success the row and, where it matches, the sheet take the store's
 * copy of the record, or the old one relabelled. A requested record id opens only after
 * componentComplete and once the store lists it.
 */
#include "fuel_records_page_state.h"

#include "shared/widgets/badge_level.h"
#include "data/error_message.h"
#include "data/store/record_list.h"

#include <QVariantList>
#include <algorithm>

namespace {

QVariantMap metric(const QString& label, const QString& value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

QVariantMap photoLink(const QString& label, const std::optional<QString>& reference, const QString& emptyText)
{
    // A missing or blank reference becomes an empty string, which detail() treats as no photo.
    const QString address = reference.value_or(QString()).trimmed();
    return {
        {QStringLiteral("label"), label},
        {QStringLiteral("buttonText"), QStringLiteral("Ver ") + label},
        {QStringLiteral("reference"), address},
        {QStringLiteral("emptyText"), emptyText},
    };
}

} // namespace

FuelRecordsPageState::FuelRecordsPageState(QObject* parent)
    : QObject(parent), m_model(this), m_status(listTexts(), this)
{
    // Roles are computed per row when asked; busy reads m_busy at that moment, so setBusy must
    // invalidate the role for rows to update.
    m_model.addRole<FuelRecord>("card", [](const FuelRecord& record) { return QVariant(tileOf(record)); });
    m_model.addRole<FuelRecord>("busy",
                                [this](const FuelRecord& record) { return QVariant(m_busy.contains(recordKey(record))); });
    m_model.setPath(QStringLiteral("/api/fuel-records"));
    m_model.setSort(reviewSort());
    m_status.follow(&m_model);
}

FuelRecordsPageState::~FuelRecordsPageState() = default;

// ---- Rules --------------------------------------------------------------------------------------

bool FuelRecordsPageState::reviewLess(const FuelRecord& a, const FuelRecord& b)
{
    // Unregistered records sort first; for example a "Pendente" id 3 comes before a "Cadastrado"
    // id 9, and within one group id 7 comes before id 5. A record without id counts as 0 and so
    // goes last in its group.
    const bool aDone = isRegistered(a);
    const bool bDone = isRegistered(b);
    if (aDone != bDone)
        return !aDone;
    return a.id().value_or(0) > b.id().value_or(0);
}

int FuelRecordsPageState::statusLevel(const QString& status)
{
    // Any status other than these two, "Pendente" included, falls to Warning.
    if (status == registeredLabel())
        return BadgeLevel::Ok;
    if (status == rejectedLabel())
        return BadgeLevel::Danger;
    return BadgeLevel::Warning;
}

const ListStatus::Texts& FuelRecordsPageState::listTexts()
{
    static const ListStatus::Texts texts{
        QStringLiteral("Nenhum abastecimento registrado."),
        QStringLiteral("Nenhum abastecimento encontrado."),
        QStringLiteral("1 abastecimento"),
        QStringLiteral("%1 abastecimentos"),
    };
    return texts;
}

QString FuelRecordsPageState::doneText(bool rejected)
{
    return rejected ? QStringLiteral("Abastecimento rejeitado") : QStringLiteral("Abastecimento marcado como cadastrado");
}

QString FuelRecordsPageState::failureText(bool rejected, const QString& reason)
{
    // An empty reason becomes "Erro desconhecido", so the text never ends in a bare colon.
    return (rejected ? QStringLiteral("Erro ao rejeitar: ") : QStringLiteral("Erro ao marcar como cadastrado: "))
           + (reason.isEmpty() ? QStringLiteral("Erro desconhecido") : reason);
}

QString FuelRecordsPageState::statusIcon(const QString& status)
{
    return status == registeredLabel() ? QStringLiteral("check_circle") : QStringLiteral("pending");
}

QString FuelRecordsPageState::titleLine(const FuelRecord& record)
{
    return record.plate() + QStringLiteral(" - ") + record.driver();
}

QString FuelRecordsPageState::figuresLine(const FuelRecord& record)
{
    // The odometer goes in as is, the liters with one decimal and the total through moneyText:
    // 12345 km, 40.0 L and 250 give "12345 km | 40.0 L | R$ 250.00". The two-argument arg fills %2
    // and %3 in one pass.
    return QStringLiteral("%1 km | %2 L | %3")
        .arg(record.odometerKm())
        .arg(QString::number(record.liters(), 'f', 1), moneyText(record.total()));
}

QString FuelRecordsPageState::litersText(double liters)
{
    // Two decimals here for the sheet, against one decimal on the tile's figures line.
    return QString::number(liters, 'f', 2);
}

QString FuelRecordsPageState::moneyText(double total)
{
    // QString::number ignores the locale, so the decimal separator is always a dot.
    return QStringLiteral("R$ ") + QString::number(total, 'f', 2);
}

QString FuelRecordsPageState::noticeText(const QString& status)
{
    return status == registeredLabel()
               ? QStringLiteral("Este abastecimento ja foi cadastrado no sistema da prefeitura.")
               : QStringLiteral("Ainda falta cadastrar este abastecimento no sistema da prefeitura.");
}

// Whitespace is dropped first, then the rest is cut into groups of four: "1234 5678 90" becomes
// "1234567890" and then "1234 5678 90". An empty key yields an empty string.
QString FuelRecordsPageState::groupedKey(const QString& key)
{
    QString compact;
    for (const QChar c : key) {
        if (!c.isSpace())
            compact.append(c);
    }
    QStringList groups;
    for (qsizetype i = 0; i < compact.size(); i += 4)
        groups << compact.mid(i, 4);
    return groups.join(QLatin1Char(' '));
}

QVariantMap FuelRecordsPageState::tileOf(const FuelRecord& record)
{
    return {
        {QStringLiteral("key"), recordKey(record)},
        {QStringLiteral("title"), titleLine(record)},
        {QStringLiteral("figures"), figuresLine(record)},
        {QStringLiteral("status"), record.status()},
        {QStringLiteral("level"), statusLevel(record.status())},
        {QStringLiteral("icon"), statusIcon(record.status())},
        {QStringLiteral("pending"), isPending(record)},
        {QStringLiteral("actionable"), isActionable(record)},
        {QStringLiteral("warning"), record.exceedsTankCapacity() ? capacityWarning() : QString()},
    };
}

QVariantMap FuelRecordsPageState::detailOf(const FuelRecord& record)
{
    const QVariantList metrics{
        metric(QStringLiteral("Veiculo"), record.plate()),
        metric(QStringLiteral("Motorista"), record.driver()),
        metric(QStringLiteral("Km"), QString::number(record.odometerKm())),
        metric(QStringLiteral("Litros"), litersText(record.liters())),
        metric(QStringLiteral("Valor"), moneyText(record.total())),
    };
    return {
        {QStringLiteral("key"), recordKey(record)},
        {QStringLiteral("status"), record.status()},
        {QStringLiteral("level"), statusLevel(record.status())},
        {QStringLiteral("icon"), statusIcon(record.status())},
        {QStringLiteral("pending"), isPending(record)},
        {QStringLiteral("actionable"), isActionable(record)},
        {QStringLiteral("metrics"), metrics},
        {QStringLiteral("warning"), record.exceedsTankCapacity() ? capacityWarning() : QString()},
        {QStringLiteral("nfceKey"), groupedKey(record.nfceKey().value_or(QString()))},
        {QStringLiteral("invoice"),
         photoLink(QStringLiteral("Nota fiscal"), record.invoiceFileUrl(),
                   QStringLiteral("Nenhuma foto da nota enviada."))},
        {QStringLiteral("odometer"),
         photoLink(QStringLiteral("Odometro"), record.odometerPhotoUrl(), QStringLiteral("Nenhuma foto do km enviada."))},
        {QStringLiteral("notice"), noticeText(record.status())},
    };
}

// ---- Properties ---------------------------------------------------------------------------------

void FuelRecordsPageState::setStore(AppStore* store)
{
    // Setting the same store again must not reconnect or resend signals.
    if (store == m_store)
        return;
    // Drops the old store's connection; otherwise that store's changes would still refresh this
    // model.
    disconnect(m_listConnection);
    m_store = store;
    m_model.setStore(store);
    if (store) {
        // A poll or an action changed the store's records: the pages shown follow in place.
        m_listConnection = connect(&store->fuelRecordList(), &RecordListBase::changed, this, [this] {
            m_model.refresh();
            recount();
            openPendingWhenListed();
        });
    }
    // Runs even without a store, so the pending count falls to 0. countRegistered returns early
    // then, and the registered count keeps its last value.
    recount();
    Q_EMIT storeChanged();
    openPendingWhenListed();
}

QVariant FuelRecordsPageState::pendingFuelRecordId() const
{
    return optionalToVariant(m_pendingId);
}

void FuelRecordsPageState::setPendingFuelRecordId(const QVariant& id)
{
    // Only the value the page is built with counts. The shell builds a new page for every routed
    // notification; the page it is replacing sees the new value too and must leave it to the new one.
    if (m_complete)
        return;
    const std::optional<int> next = optionalIdOf(id);
    // An unchanged id sends no signal and attempts no new open.
    if (next == m_pendingId)
        return;
    m_pendingId = next;
    Q_EMIT pendingFuelRecordIdChanged();
    openPendingWhenListed();
}

void FuelRecordsPageState::setDetailOpen(bool open)
{
    // The sheet cannot open without a record. Closing keeps m_detailRecord, so detail stays filled
    // while the sheet closes.
    if (open == m_detailOpen || (open && !m_detailRecord))
        return;
    m_detailOpen = open;
    Q_EMIT detailOpenChanged();
}

bool FuelRecordsPageState::detailBusy() const
{
    // Either sheet action blocks both buttons, as does a tile's action running on the same
    // record's key.
    return m_marking || m_rejecting || (m_detailRecord && m_busy.contains(recordKey(*m_detailRecord)));
}

QStringList FuelRecordsPageState::busyKeys() const
{
    QStringList keys(m_busy.cbegin(), m_busy.cend());
    // QSet has no order, so the keys are sorted to give a stable list.
    keys.sort();
    return keys;
}

QVariantMap FuelRecordsPageState::detail() const
{
    if (!m_detailRecord)
        return {};
    QVariantMap detail = detailOf(*m_detailRecord);
    // Adds an address resolved by the store to each photo link; it is empty without a store or a
    // reference.
    for (const QString name : {QStringLiteral("invoice"), QStringLiteral("odometer")}) {
        QVariantMap link = detail.value(name).toMap();
        const QString reference = link.value(QStringLiteral("reference")).toString();
        link.insert(QStringLiteral("address"),
                    m_store && !reference.isEmpty() ? m_store->fileUrl(reference).toString() : QString());
        detail.insert(name, link);
    }
    return detail;
}

// ---- Actions ------------------------------------------------------------------------------------

bool FuelRecordsPageState::openDetail(const QString& key)
{
    std::optional<FuelRecord> record = findByKey(key);
    if (!record)
        return false;
    setDetailRecord(std::move(record));
    setDetailOpen(true);
    return true;
}

void FuelRecordsPageState::markRegistered()
{
    // The task is not awaited here; QML learns the outcome through message and the action
    // properties.
    markRegisteredTask();
}

void FuelRecordsPageState::rejectRecord()
{
    rejectRecordTask();
}

QCoro::Task<bool> FuelRecordsPageState::markRegisteredTask()
{
    return reviewTask(Review::Register);
}

QCoro::Task<bool> FuelRecordsPageState::rejectRecordTask()
{
    return reviewTask(Review::Reject);
}

QCoro::Task<bool> FuelRecordsPageState::reviewTask(Review review)
{
    // Needs a store and a shown record with an id, and refuses while anything on the sheet is
    // busy, so a second tap during a request sends nothing.
    if (!m_store || !m_detailRecord || !m_detailRecord->id() || detailBusy())
        co_return false;
    // A copy, because m_detailRecord may change or be replaced while the request runs.
    const FuelRecord record = *m_detailRecord;
    const int id = *record.id();
    bool& flag = review == Review::Register ? m_marking : m_rejecting;
    flag = true;
    Q_EMIT actionsChanged();
    QPointer<FuelRecordsPageState> self(this);
    const bool sent = co_await sendReview(record, review);
    // The page was destroyed during the request; no member may be touched.
    if (!self)
        co_return false;
    (review == Review::Register ? m_marking : m_rejecting) = false;
    // The sheet may have moved on to another record while the request ran.
    if (sent) {
        // Prefers the store's fresh copy; m_store may have been cleared meanwhile, and then the
        // old record is relabelled.
        std::optional<FuelRecord> listed = m_store ? m_store->fuelRecordList().findById(id) : std::nullopt;
        const FuelRecord now =
            listed ? *listed : record.copyWith(review == Review::Register ? registeredLabel() : rejectedLabel());
        // The row shows the new status at once; the next refresh moves it to its place.
        m_model.replaceRecord(now);
        // The sheet may have moved on to another record while the request ran.
        if (m_detailRecord && m_detailRecord->id() == id)
            setDetailRecord(now);
    }
    // Sent on failure too, so marking or rejecting goes back to false and the buttons return.
    Q_EMIT actionsChanged();
    co_return sent;
}

void FuelRecordsPageState::quickRegister(const QString& key)
{
    quickRegisterTask(key);
}

QCoro::Task<bool> FuelRecordsPageState::quickRegisterTask(QString key)
{
    // A key already busy, from a tile or from the sheet, is not sent twice.
    if (!m_store || m_busy.contains(key))
        co_return false;
    const std::optional<FuelRecord> record = findByKey(key);
    // Only a pending record with an id can be registered from a tile.
    if (!record || !record->id() || !isPending(*record))
        co_return false;
    QPointer<FuelRecordsPageState> self(this);
    const bool sent = co_await sendReview(*record, Review::Register);
    if (!self)
        co_return false;
    if (sent) {
        std::optional<FuelRecord> listed = m_store ? m_store->fuelRecordList().findById(*record->id()) : std::nullopt;
        const FuelRecord now = listed ? *listed : record->copyWith(registeredLabel());
        m_model.replaceRecord(now);
        // The sheet, if it shows this record, follows.
        if (m_detailRecord && recordKey(*m_detailRecord) == key)
            setDetailRecord(now);
    }
    co_return sent;
}

QCoro::Task<bool> FuelRecordsPageState::sendReview(FuelRecord record, Review review)
{
    const QString key = recordKey(record);
    QPointer<AppStore> store = m_store;
    // Busy is set before the call, so the tile's busy role and detailBusy show it at once.
    setBusy(key, true);
    QPointer<FuelRecordsPageState> self(this);
    QString failure;
    try {
        if (review == Review::Register)
            co_await store->setFuelStatus(record);
        else
            co_await store->rejectFuelRecord(record);
    } catch (...) {
        // The record keeps its status and can be tried again.
        failure = errorMessageOf(std::current_exception());
        // An error with no text still produces a readable failure message.
        if (failure.isEmpty())
            failure = QStringLiteral("Erro desconhecido");
    }
    if (!self)
        co_return false;
    setBusy(key, false);
    const bool rejected = review == Review::Reject;
    // For example, a rejection failing with "timeout" yields "Erro ao rejeitar: timeout", while a
    // success yields doneText.
    Q_EMIT message(failure.isEmpty() ? doneText(rejected) : failureText(rejected, failure));
    co_return failure.isEmpty();
}

void FuelRecordsPageState::setBusy(const QString& key, bool busy)
{
    if (busy)
        m_busy.insert(key);
    else
        m_busy.remove(key);
    // The busy role of every row is recomputed, since the row of the key is not looked up.
    m_model.invalidateRole("busy");
    Q_EMIT actionsChanged();
}

void FuelRecordsPageState::componentComplete()
{
    // From here on setPendingFuelRecordId ignores new values; the id set while the page was being
    // built may now open.
    m_complete = true;
    openPendingWhenListed();
}

void FuelRecordsPageState::recount()
{
    // Counts over the store's whole list, which holds every pending record. The count is signalled
    // only when it changes, and the server's registered count is then requested without waiting.
    int pending = 0;
    if (m_store) {
        for (const FuelRecord& record : m_store->fuelRecordList()) {
            if (isPending(record))
                ++pending;
        }
    }
    if (pending != m_pendingCount) {
        m_pendingCount = pending;
        Q_EMIT countsChanged();
    }
    countRegistered();
}

QCoro::Task<void> FuelRecordsPageState::countRegistered()
{
    if (!m_store)
        co_return;
    // Each request takes a new ticket. If two list changes send requests 1 and 2, an answer to 1
    // arriving after request 2 is dropped.
    const quint64 ticket = ++m_countTicket;
    QPointer<FuelRecordsPageState> self(this);
    std::optional<int> registered;
    try {
        registered = co_await m_store->countFuelRecords(QStringLiteral("APPROVED"));
    } catch (const ApiException& e) {
        if (self && m_store)
            m_store->reportSessionRefused(e);
    } catch (...) {
    }
    // A failed count keeps the last one; only the latest request's answer counts.
    if (!self || ticket != m_countTicket || !registered || *registered == m_registeredCount)
        co_return;
    m_registeredCount = *registered;
    Q_EMIT countsChanged();
}

std::optional<FuelRecord> FuelRecordsPageState::findByKey(const QString& key) const
{
    // Looks in the model's loaded pages first, then in the store's list, which may hold pending
    // records not yet paged in.
    const qsizetype row = m_model.records().indexOfKey(key);
    if (row >= 0)
        return m_model.records().at(row);
    if (m_store) {
        const qsizetype held = m_store->fuelRecordList().indexOfKey(key);
        if (held >= 0)
            return m_store->fuelRecordList().at(held);
    }
    return std::nullopt;
}

void FuelRecordsPageState::openPendingWhenListed()
{
    // Inside QML the sheet exists only once the page is complete.
    if (!m_complete || !m_pendingId || !m_store)
        return;
    // Only records the store holds can be opened this way; until the store lists the id, this
    // waits for a later change.
    const qsizetype row = m_store->fuelRecordList().indexOfId(*m_pendingId);
    if (row < 0)
        return;
    const QString key = m_store->fuelRecordList().keyAt(row);
    // The id is dropped before opening, so later list changes do not open the sheet again.
    m_pendingId.reset();
    Q_EMIT pendingFuelRecordIdChanged();
    Q_EMIT pendingFuelRecordCleared();
    openDetail(key);
}

void FuelRecordsPageState::setDetailRecord(std::optional<FuelRecord> record)
{
    // Computed before the move; a change of key alters what detailBusy depends on.
    const bool keyChanged = !m_detailRecord || !record || recordKey(*m_detailRecord) != recordKey(*record);
    if (record == m_detailRecord)
        return;
    m_detailRecord = std::move(record);
    Q_EMIT detailChanged();
    if (keyChanged)
        Q_EMIT actionsChanged(); // detailBusy depends on which record is shown
}
