/*
 * Backs the workshops page with the same flow as the templates page. Records of "/api/workshops"
 * go into a list model with a "card" role, and a ListStatus tracks loading. Saving the form
 * creates a workshop and reloads. Loads start once both the store is set and the component is
 * complete, and only the newest load reports its outcome.
 */
#include "workshops_page_state.h"

#include "data/error_message.h"

WorkshopsPageState::WorkshopsPageState(QObject* parent)
    : QObject(parent), m_workshops(QStringLiteral("/api/workshops")), m_model(&m_workshops.list(), this),
      m_status(listTexts(), this), m_form(this)
{
    m_model.addRole<Workshop>("card", [](const Workshop& w) { return QVariant(cardOf(w)); });
    m_status.setModels(&m_model, &m_model);
    connect(&m_status, &ListStatus::retryRequested, this, &WorkshopsPageState::load);
}

WorkshopsPageState::~WorkshopsPageState() = default;

const ListStatus::Texts& WorkshopsPageState::listTexts()
{
    static const ListStatus::Texts texts{QStringLiteral("Nenhuma oficina cadastrada"),
                                         QStringLiteral("Nenhuma oficina encontrada"), QStringLiteral("1 oficina"),
                                         QStringLiteral("%1 oficinas")};
    return texts;
}

QVariantMap WorkshopsPageState::cardOf(const Workshop& workshop)
{
    const Workshop::Data& d = workshop.data();
    // ratingText shows the average to one decimal, 4.5 as "4.5", and is empty without a rating;
    // cnpjLine always carries the "CNPJ: " prefix, even for a blank CNPJ.
    return {{QStringLiteral("key"), recordKey(workshop)},
            {QStringLiteral("name"), d.name},
            {QStringLiteral("cnpjLine"), QStringLiteral("CNPJ: ") + d.cnpj},
            {QStringLiteral("phone"), d.phone.value_or(QString())},
            {QStringLiteral("specialties"), d.specialties.value_or(QString())},
            {QStringLiteral("ratingText"), d.averageRating ? QString::number(*d.averageRating, 'f', 1) : QString()}};
}

void WorkshopsPageState::setStore(AppStore* store)
{
    if (store == m_store)
        return;
    m_store = store;
    m_workshops.setApi(store ? store->api() : nullptr);
    Q_EMIT storeChanged();
    // Before componentComplete, loading is left to it, so a store set during creation loads only
    // once.
    if (m_complete && m_store)
        load();
}

void WorkshopsPageState::componentComplete()
{
    m_complete = true;
    if (m_store)
        load();
}

void WorkshopsPageState::load()
{
    loadTask();
}

QCoro::Task<void> WorkshopsPageState::loadTask()
{
    if (!m_store)
        co_return;
    // A load started later makes this one's outcome ignored.
    const quint64 generation = ++m_loadGeneration;
    m_status.started();
    QPointer<WorkshopsPageState> self(this);
    std::optional<QString> failure;
    try {
        co_await m_workshops.load();
    } catch (...) {
        failure = errorMessageOf(std::current_exception());
    }
    // The object may have been destroyed during the await; the QPointer catches that before any
    // member is touched.
    if (!self || generation != m_loadGeneration)
        co_return;
    if (failure)
        m_status.failed(*failure);
    else
        m_status.finished();
}

void WorkshopsPageState::save()
{
    saveTask();
}

QCoro::Task<bool> WorkshopsPageState::saveTask()
{
    if (!m_store || !m_form.isOpen() || m_form.saving())
        co_return false;
    const std::optional<Workshop> workshop = m_form.workshop();
    if (!workshop) {
        // Only the missing name lacks a field message, so it is copied into the form's error text.
        if (!m_form.requiredError().isEmpty())
            m_form.setErrorText(m_form.requiredError());
        co_return false;
    }
    QPointer<WorkshopsPageState> self(this);
    QCoro::Task<void> request = send(*workshop);
    const bool saved = co_await m_form.submit(std::move(request));
    // No message and no reload when the form did not save.
    if (!self || !saved)
        co_return false;
    Q_EMIT message(QStringLiteral("Oficina cadastrada"));
    co_await loadTask();
    co_return true;
}

QCoro::Task<void> WorkshopsPageState::send(Workshop workshop)
{
    co_await m_workshops.create(std::move(workshop));
}
