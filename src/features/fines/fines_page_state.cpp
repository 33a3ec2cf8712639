/*
 * Drives the fines page: a paged list of the server's fines, filtered by paid state and searched
 * through the model's query, with each row also exposing a card map and a busy flag, plus the form
 * that records a new fine. The store reaches the list through start(), both when it is set and
 * when QML completes the component. Saving and marking paid are coroutines that check the page
 * still exists after each await, then refresh the list and emit message for the snack bar.
 */
#include "fines_page_state.h"

#include "data/error_message.h"
#include "data/store/compliance_area.h"
#include "shared/widgets/badge_level.h"

#include <memory>

FinesPageState::FinesPageState(QObject* parent) : QObject(parent), m_fines(this), m_status(listTexts(), this), m_form(this)
{
    m_fines.setPath(QStringLiteral("/api/fines"));
    // m_paidFilter starts as OpenFines, so the first query asks for "OPEN" fines.
    m_fines.setFilter(QStringLiteral("status"), serverStatusOf(m_paidFilter));
    m_fines.addRole<FineRecord>("card", [](const FineRecord& f) { return QVariant(cardOf(f)); });
    // The busy role reads m_busy through this; setBusy invalidates the role so each card's flag is
    // read again.
    m_fines.addRole<FineRecord>("busy", [this](const FineRecord& f) { return QVariant(isBusy(recordKey(f))); });
    m_status.follow(&m_fines);
    // The query lives in the model, so its change is forwarded as searchTextChanged for QML
    // bindings on searchText.
    connect(&m_fines, &PagedListModel::queryChanged, this, &FinesPageState::searchTextChanged);
}

FinesPageState::~FinesPageState() = default;

// ---- Rules --------------------------------------------------------------------------------------

const ListStatus::Texts& FinesPageState::listTexts()
{
    // Built once on the first call, so the reference returned stays valid; the four texts are the
    // empty register, no match, one fine, and the count with %1.
    static const ListStatus::Texts texts{QStringLiteral("Nenhuma multa registrada"), QStringLiteral("Nenhuma multa encontrada"),
                                         QStringLiteral("1 multa"), QStringLiteral("%1 multas")};
    return texts;
}

QStringList FinesPageState::paidFilterLabels()
{
    return {QStringLiteral("Em aberto"), QStringLiteral("Pagas"), QStringLiteral("Todas")};
}

QString FinesPageState::serverStatusOf(int filter)
{
    switch (filter) {
    case OpenFines:
        return QStringLiteral("OPEN");
    case PaidFines:
        return QStringLiteral("PAID");
    default:
        // AllFines, and any other value, sends an empty status.
        return {};
    }
}

QString FinesPageState::amountText(double amount)
{
    // Always two decimals with a point: 150.5 gives "R$ 150.50".
    return QStringLiteral("R$ ") + QString::number(amount, 'f', 2);
}

QString FinesPageState::dateText(const QDateTime& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("--");
}

QString FinesPageState::vehicleLine(const FineRecord& fine)
{
    // A missing or blank driver name leaves the plate alone.
    const QString driver = fine.driverName().value_or(QString()).trimmed();
    return driver.isEmpty() ? fine.plate() : fine.plate() + QStringLiteral(" \u2022 ") + driver;
}

QVariantMap FinesPageState::cardOf(const FineRecord& fine)
{
    const bool paid = fine.paid();
    return {
        {QStringLiteral("key"), recordKey(fine)},
        {QStringLiteral("title"), fine.infraction().trimmed().isEmpty() ? QStringLiteral("Infracao") : fine.infraction()},
        {QStringLiteral("vehicleLine"), vehicleLine(fine)},
        {QStringLiteral("location"), fine.location().value_or(QString()).trimmed()},
        {QStringLiteral("amount"), amountText(fine.amount())},
        {QStringLiteral("date"), dateText(fine.fineDate())},
        {QStringLiteral("paid"), paid},
        {QStringLiteral("level"), int(paid ? BadgeLevel::Ok : BadgeLevel::Danger)},
        {QStringLiteral("icon"), paid ? QStringLiteral("check_circle") : QStringLiteral("warning")},
        {QStringLiteral("statusText"), paid ? QStringLiteral("Paga") : QStringLiteral("Em aberto")},
        {QStringLiteral("canMarkPaid"), !paid && fine.id().has_value()},
    };
}

QString FinesPageState::savedText(const FineRecord& fine)
{
    const QString driver = fine.driverName().value_or(QString()).trimmed();
    return driver.isEmpty() ? QStringLiteral("Multa registrada") : QStringLiteral("Multa registrada para %1").arg(driver);
}

// ---- Properties ---------------------------------------------------------------------------------

void FinesPageState::setStore(AppStore* store)
{
    if (store == m_store)
        return;
    m_store = store;
    // The form takes its clock from the store, or none when the store is cleared.
    m_form.setClock(store ? store->clock() : nullptr);
    Q_EMIT storeChanged();
    start();
}

void FinesPageState::setPaidFilter(int filter)
{
    // Values such as 3 or -1 are ignored, as is the current filter, so no needless query or signal
    // follows.
    if (filter < OpenFines || filter > AllFines || filter == m_paidFilter)
        return;
    m_paidFilter = filter;
    m_fines.setFilter(QStringLiteral("status"), serverStatusOf(filter));
    Q_EMIT paidFilterChanged();
}

// ---- Actions ------------------------------------------------------------------------------------

void FinesPageState::openNew()
{
    if (!m_store)
        return;
    m_form.openNew(m_store->vehicles(), m_store->trips());
}

void FinesPageState::save()
{
    saveTask();
}

QCoro::Task<bool> FinesPageState::saveTask()
{
    // Refused without a store, with the dialog closed, or while a save is already under way.
    if (!m_store || !m_form.isOpen() || m_form.saving())
        co_return false;
    const std::optional<FineInput> input = m_form.input();
    if (!input)
        co_return false; // the dialog says what is missing
    // Lets the code after the await see whether the page was destroyed meanwhile.
    QPointer<FinesPageState> self(this);
    auto fine = std::make_shared<FineRecord>();
    ComplianceArea* area = m_store->compliance();
    // The lambda takes the area, a copy of the input and the shared record as parameters, so they
    // live in the request's own frame; the shared pointer lets the record written there be read
    // below for the snack-bar text.
    QCoro::Task<void> request = [](ComplianceArea* area, FineInput in, std::shared_ptr<FineRecord> out) -> QCoro::Task<void> {
        *out = co_await area->addFine(std::move(in));
    }(area, *input, fine);
    const bool saved = co_await m_form.submit(std::move(request));
    // A failed submit leaves the dialog's own report in place; nothing else happens here.
    if (!self || !saved)
        co_return false;
    m_fines.refresh();
    Q_EMIT message(savedText(*fine));
    co_return true;
}

void FinesPageState::markPaid(const QString& key)
{
    markPaidTask(key);
}

// The key is taken by value so the coroutine frame holds its own copy across the await.
QCoro::Task<bool> FinesPageState::markPaidTask(QString key)
{
    // A key already being marked is refused, so one fine gets one request at a time.
    if (!m_store || m_busy.contains(key))
        co_return false;
    const qsizetype row = m_fines.records().indexOfKey(key);
    if (row < 0)
        co_return false;
    // Copied, since the list may change while the request is awaited.
    const FineRecord fine = m_fines.records().at(row);
    if (fine.paid() || !fine.id())
        co_return false;
    QPointer<FinesPageState> self(this);
    setBusy(key, true);
    // Any exception becomes text here, so setBusy(key, false) still runs after a failure.
    QString failure;
    try {
        co_await m_store->compliance()->markFinePaid(fine);
    } catch (...) {
        failure = errorMessageOf(std::current_exception());
    }
    // If the page was destroyed during the request, no member is touched.
    if (!self)
        co_return false;
    setBusy(key, false);
    if (!failure.isEmpty()) {
        Q_EMIT message(markPaidFailureText(failure));
        co_return false;
    }
    m_fines.refresh();
    Q_EMIT message(markedPaidText());
    co_return true;
}

void FinesPageState::componentComplete()
{
    m_complete = true;
    start();
}

void FinesPageState::setBusy(const QString& key, bool busy)
{
    // Nothing to do when the key is already in the wanted state, which spares an invalidation of
    // every card.
    if (busy ? m_busy.contains(key) : !m_busy.contains(key))
        return;
    if (busy)
        m_busy.insert(key);
    else
        m_busy.remove(key);
    m_fines.invalidateRole("busy");
}

void FinesPageState::start()
{
    // Called from setStore and componentComplete; it hands the list the current store, possibly
    // null.
    m_fines.setStore(m_store);
}
