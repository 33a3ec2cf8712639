/*
 * Loads the parts of "/api/parts" into a list model with a card role, reports each load through a
 * ListStatus, and saves the part dialog's result. Loading needs both a store and a completed QML
 * component, and whichever arrives last starts it. Each load takes a generation number so only the
 * newest one reports to the status. A successful save emits a message and then reloads the list.
 */
#include "parts_page_state.h"

#include "data/error_message.h"
#include "maintenance_rules.h"

PartsPageState::PartsPageState(QObject* parent)
    : QObject(parent), m_parts(QStringLiteral("/api/parts")), m_model(&m_parts.list(), this), m_status(listTexts(), this),
      m_form(this)
{
    // The card role is built per part by cardOf.
    m_model.addRole<Part>("card", [](const Part& p) { return QVariant(cardOf(p)); });
    m_status.setModels(&m_model, &m_model);
    // A retry from the status view simply reloads.
    connect(&m_status, &ListStatus::retryRequested, this, &PartsPageState::load);
}

PartsPageState::~PartsPageState() = default;

const ListStatus::Texts& PartsPageState::listTexts()
{
    static const ListStatus::Texts texts{QStringLiteral("Nenhuma peca cadastrada"), QStringLiteral("Nenhuma peca encontrada"),
                                         QStringLiteral("1 peca"), QStringLiteral("%1 pecas")};
    return texts;
}

QVariantMap PartsPageState::cardOf(const Part& part)
{
    QString subtitle = part.code();
    // The manufacturer is appended only when present and not empty, so a part without one shows
    // its code alone.
    if (part.manufacturer() && !part.manufacturer()->isEmpty())
        subtitle += QStringLiteral("  | ") + *part.manufacturer();
    return {{QStringLiteral("key"), recordKey(part)},
            {QStringLiteral("name"), part.name()},
            {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("stockText"), QString::number(part.stockQuantity())},
            {QStringLiteral("lowStock"), part.lowStock()},
            {QStringLiteral("priceText"), part.referencePrice() ? MaintenanceRules::moneyText(*part.referencePrice()) : QString()},
            {QStringLiteral("minText"), QStringLiteral("Minimo: %1").arg(part.minStock())}};
}

void PartsPageState::setStore(AppStore* store)
{
    if (store == m_store)
        return;
    m_store = store;
    m_parts.setApi(store ? store->api() : nullptr);
    Q_EMIT storeChanged();
    // A store set before componentComplete does not load yet; componentComplete loads once the
    // component is ready.
    if (m_complete && m_store)
        load();
}

void PartsPageState::componentComplete()
{
    m_complete = true;
    if (m_store)
        load();
}

void PartsPageState::load()
{
    loadTask();
}

QCoro::Task<void> PartsPageState::loadTask()
{
    if (!m_store)
        co_return;
    // A later call raises the counter, so an earlier load that finishes afterwards sees a mismatch
    // and stays silent.
    const quint64 generation = ++m_loadGeneration;
    m_status.started();
    // The page may be destroyed while the request is awaited; the QPointer becomes null then, and
    // no member is touched after the await.
    QPointer<PartsPageState> self(this);
    std::optional<QString> failure;
    try {
        co_await m_parts.load();
    } catch (...) {
        failure = errorMessageOf(std::current_exception());
    }
    if (!self || generation != m_loadGeneration)
        co_return;
    if (failure)
        m_status.failed(*failure);
    else
        m_status.finished();
}

bool PartsPageState::openEdit(const QString& key)
{
    for (const Part& p : m_parts.list().items()) {
        // Only parts with an id can be edited, since the update is sent for that id.
        if (recordKey(p) == key && p.id()) {
            m_form.openEdit(p);
            return true;
        }
    }
    return false;
}

void PartsPageState::save()
{
    saveTask();
}

QCoro::Task<bool> PartsPageState::saveTask()
{
    // Refuses a missing store, a closed dialog or a save already under way, so one dialog never
    // sends twice.
    if (!m_store || !m_form.isOpen() || m_form.saving())
        co_return false;
    const std::optional<Part> part = m_form.part();
    // A field error already shows beside its own entry; only the required-fields error is copied
    // into the form's error text.
    if (!part) {
        if (!m_form.requiredError().isEmpty())
            m_form.setErrorText(m_form.requiredError());
        co_return false;
    }
    QPointer<PartsPageState> self(this);
    QCoro::Task<void> request = send(*part);
    const bool saved = co_await m_form.submit(std::move(request));
    if (!self || !saved)
        co_return false;
    // The id tells an update from a creation, which picks the message text.
    Q_EMIT message(part->id() ? QStringLiteral("Estoque atualizado") : QStringLiteral("Peca cadastrada"));
    // Awaited, so saveTask returns true only after the list has reloaded.
    co_await loadTask();
    co_return true;
}

QCoro::Task<void> PartsPageState::send(Part part)
{
    // A part with an id is updated; one without is created.
    if (part.id())
        co_await m_parts.update(std::move(part));
    else
        co_await m_parts.create(std::move(part));
}
