/*
 * Holds the state of the documents page, wiring the store's document list into a record model, a
 * filtered and sorted view, a list status and the new-document form. Roles, the filter and the
 * sort work out each document's group from today() each time they run. The filter and the sort
 * look up m_store->documents() by the model's row, so the model's rows must keep that list's
 * order. Any change to the model emits countsChanged, which refreshes the chip labels. save and
 * reload start coroutines that guard this object with a QPointer across their awaits.
 */
#include "documents_page_state.h"

#include "data/error_message.h"
#include "data/store/compliance_area.h"
#include "platform/clock.h"
#include "shared/widgets/badge_level.h"

DocumentsPageState::DocumentsPageState(QObject* parent)
    : QObject(parent), m_model(this), m_shown(this), m_status(listTexts(), this), m_form(this)
{
    // The role lambdas read today() each time a role is asked for, so a card's badge and section
    // follow the clock once the view reads it again.
    m_model.addRole<VehicleDocument>("card", [this](const VehicleDocument& d) { return QVariant(cardOf(d, today())); });
    m_model.addRole<VehicleDocument>("section", [this](const VehicleDocument& d) {
        return QVariant(sectionTitle(groupOf(daysUntil(d.expiryDate(), today()))));
    });
    m_shown.setSourceModel(&m_model);
    // GroupFilter values are Group + 1. Example: ExpiringDocuments (2) keeps the documents whose
    // Group is Expiring (1).
    m_shown.setFilter([this](int row) {
        if (!m_store || m_groupFilter == AllDocuments)
            return true;
        const Group group = groupOf(daysUntil(m_store->documents().at(row).expiryDate(), today()));
        return int(group) == m_groupFilter - 1;
    });
    // The most urgent first: by group, then by expiry, then as the store lists them.
    m_shown.setLessThan([this](int a, int b) {
        const QList<VehicleDocument>& docs = m_store->documents();
        const QDate t = today();
        const int da = daysUntil(docs.at(a).expiryDate(), t);
        const int db = daysUntil(docs.at(b).expiryDate(), t);
        // Example: documents due in -3, 10, 40 and 5 days fall into Expired, Expiring, UpToDate
        // and Expiring, and sort as -3, 5, 10, 40.
        if (groupOf(da) != groupOf(db))
            return groupOf(da) < groupOf(db);
        if (da != db)
            return da < db;
        // Comparing the source rows last keeps the order strict and leaves ties as the store lists
        // them.
        return a < b;
    });
    m_status.setModels(&m_model, &m_shown);
    connect(&m_status, &ListStatus::retryRequested, this, &DocumentsPageState::reload);
    // All four model signals lead to countsChanged, since any of them can move a document between
    // groups.
    connect(&m_model, &QAbstractItemModel::rowsInserted, this, &DocumentsPageState::countsChanged);
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this, &DocumentsPageState::countsChanged);
    connect(&m_model, &QAbstractItemModel::modelReset, this, &DocumentsPageState::countsChanged);
    connect(&m_model, &QAbstractItemModel::dataChanged, this, &DocumentsPageState::countsChanged);
}

DocumentsPageState::~DocumentsPageState() = default;

// ---- Rules --------------------------------------------------------------------------------------

int DocumentsPageState::daysUntil(const QDateTime& expiry, const QDate& today)
{
    // An invalid date on either side counts as 0 days, which lands in Expiring with the badge
    // "Hoje".
    if (!expiry.isValid() || !today.isValid())
        return 0;
    // Only the local calendar date of the expiry counts. Example: today 10 March and an expiry at
    // 23:00 local time on 11 March give 1.
    return int(today.daysTo(expiry.toLocalTime().date()));
}

DocumentsPageState::Group DocumentsPageState::groupOf(int days)
{
    if (days < 0)
        return Expired;
    // Example: -1 is Expired, 0 to 30 are Expiring and 31 or more are UpToDate.
    return days <= kSoonDays ? Expiring : UpToDate;
}

QString DocumentsPageState::sectionTitle(Group group)
{
    // UpToDate breaks to the text after the switch, and so does any value outside the enum.
    switch (group) {
    case Expired:
        return QStringLiteral("Vencidos");
    case Expiring:
        return QStringLiteral("Vence em 30 dias");
    case UpToDate:
        break;
    }
    return QStringLiteral("Em dia");
}

int DocumentsPageState::groupLevel(Group group)
{
    switch (group) {
    case Expired:
        return BadgeLevel::Danger;
    case Expiring:
        return BadgeLevel::Warning;
    case UpToDate:
        break;
    }
    return BadgeLevel::Ok;
}

QString DocumentsPageState::badgeText(int days)
{
    if (days < 0)
        return QStringLiteral("Vencido");
    if (days == 0)
        return QStringLiteral("Hoje");
    if (days <= kSoonDays)
        return QStringLiteral("%1d").arg(days);
    return QStringLiteral("OK");
}

QString DocumentsPageState::expiryText(const QDateTime& expiry, int days)
{
    // An invalid expiry shows "--" in place of the date, still with its "Vence " or "Venceu "
    // prefix.
    const QString date = expiry.isValid() ? expiry.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("--");
    return (days < 0 ? QStringLiteral("Venceu ") : QStringLiteral("Vence ")) + date;
}

QVariantMap DocumentsPageState::cardOf(const VehicleDocument& document, const QDate& today)
{
    const int days = daysUntil(document.expiryDate(), today);
    const Group group = groupOf(days);
    // An absent or blank description leaves the plate alone on the vehicle line; otherwise the
    // line is the plate, a bullet and the trimmed note.
    const QString note = document.description().value_or(QString()).trimmed();
    return {
        {QStringLiteral("key"), recordKey(document)},
        {QStringLiteral("title"), document.documentType()},
        {QStringLiteral("vehicleLine"), note.isEmpty() ? document.plate() : document.plate() + QStringLiteral(" \u2022 ") + note},
        {QStringLiteral("badge"), badgeText(days)},
        {QStringLiteral("level"), groupLevel(group)},
        {QStringLiteral("expiry"), expiryText(document.expiryDate(), days)},
        {QStringLiteral("icon"), QStringLiteral("description")},
    };
}

const ListStatus::Texts& DocumentsPageState::listTexts()
{
    // The texts are built once, on the first call, and shared by every page.
    static const ListStatus::Texts texts{QStringLiteral("Nenhum documento cadastrado"),
                                         QStringLiteral("Nenhum documento neste grupo"), QStringLiteral("1 documento"),
                                         QStringLiteral("%1 documentos")};
    return texts;
}

// ---- Properties ---------------------------------------------------------------------------------

void DocumentsPageState::setStore(AppStore* store)
{
    if (store == m_store)
        return;
    m_store = store;
    // A null store clears both the form's clock and the model's list.
    m_form.setClock(store ? store->clock() : nullptr);
    m_model.setList(store ? &store->documentList() : nullptr);
    Q_EMIT storeChanged();
    Q_EMIT countsChanged();
    if (store)
        m_status.finished();
}

void DocumentsPageState::setGroupFilter(int filter)
{
    // Values outside AllDocuments..UpToDateDocuments are ignored.
    if (filter < AllDocuments || filter > UpToDateDocuments || filter == m_groupFilter)
        return;
    m_groupFilter = filter;
    // The view is refiltered only after m_groupFilter is stored, because the filter lambda reads
    // it.
    m_shown.refilterRows();
    Q_EMIT groupFilterChanged();
}

int DocumentsPageState::countOf(Group group) const
{
    if (!m_store)
        return 0;
    const QDate t = today();
    int n = 0;
    // The counts run over all of the store's documents, not the filtered view, and each call scans
    // the whole list again.
    for (const VehicleDocument& d : m_store->documents()) {
        if (groupOf(daysUntil(d.expiryDate(), t)) == group)
            ++n;
    }
    return n;
}

QStringList DocumentsPageState::groupFilterLabels() const
{
    const int total = m_store ? int(m_store->documents().size()) : 0;
    return {QStringLiteral("Todos (%1)").arg(total), QStringLiteral("Vencidos (%1)").arg(countOf(Expired)),
            QStringLiteral("Vence em 30 dias (%1)").arg(countOf(Expiring)), QStringLiteral("Em dia (%1)").arg(countOf(UpToDate))};
}

QDate DocumentsPageState::today() const
{
    // Without a store or a clock, the system's current date is used.
    return m_store && m_store->clock() ? m_store->clock()->now().date() : QDate::currentDate();
}

// ---- Actions ------------------------------------------------------------------------------------

void DocumentsPageState::openNew()
{
    if (m_store)
        m_form.openNew(m_store->vehicles());
}

void DocumentsPageState::save()
{
    // The task's result is dropped; the outcome reaches QML through the form and the message
    // signal.
    saveTask();
}

QCoro::Task<bool> DocumentsPageState::saveTask()
{
    // A save while the form is closed or still saving does nothing, which keeps a double click
    // from sending twice.
    if (!m_store || !m_form.isOpen() || m_form.saving())
        co_return false;
    const std::optional<DocumentInput> input = m_form.input();
    if (!input)
        co_return false;
    QPointer<DocumentsPageState> self(this);
    QCoro::Task<void> request = m_store->compliance()->addDocument(*input); // a local first (GCC 12)
    const bool saved = co_await m_form.submit(std::move(request));
    // The page may have been destroyed during the await, so self is checked before any member is
    // used or a signal emitted.
    if (!self || !saved)
        co_return false;
    Q_EMIT message(savedText());
    co_return true;
}

void DocumentsPageState::reload()
{
    reloadTask();
}

QCoro::Task<void> DocumentsPageState::reloadTask()
{
    if (!m_store)
        co_return;
    QPointer<DocumentsPageState> self(this);
    m_status.started();
    co_await m_store->loadDocuments();
    // The status is finished only if this object still exists after the load.
    if (self)
        m_status.finished();
}
