/*
 * Backs the maintenance templates page. It loads the records of "/api/templates" into a list model
 * with a "card" role per row, tracks loading through ListStatus, and creates or deletes templates,
 * reloading after each success. Loading starts only once the store is set and the QML component is
 * complete. A load counter lets only the newest load report its outcome, and each coroutine checks
 * through a QPointer that the object survived the await.
 */
#include "templates_page_state.h"

#include "models/maintenance_checklist.h"
#include "data/error_message.h"
#include "maintenance_rules.h"

TemplatesPageState::TemplatesPageState(QObject* parent)
    : QObject(parent), m_templates(QStringLiteral("/api/templates")), m_model(&m_templates.list(), this),
      m_status(listTexts(), this), m_form(this)
{
    // Each row gets a ready-made map for its card, built by cardOf from the record.
    m_model.addRole<MaintenanceTemplate>("card", [](const MaintenanceTemplate& t) { return QVariant(cardOf(t)); });
    m_status.setModels(&m_model, &m_model);
    // A retry from the status reruns the same load.
    connect(&m_status, &ListStatus::retryRequested, this, &TemplatesPageState::load);
}

TemplatesPageState::~TemplatesPageState() = default;

const ListStatus::Texts& TemplatesPageState::listTexts()
{
    static const ListStatus::Texts texts{QStringLiteral("Nenhum template"), QStringLiteral("Nenhum template encontrado"),
                                         QStringLiteral("1 template"), QStringLiteral("%1 templates")};
    return texts;
}

QVariantMap TemplatesPageState::cardOf(const MaintenanceTemplate& record)
{
    const MaintenanceTemplate::Data& d = record.data();
    const QString category = d.vehicleCategory.value_or(QString());
    QStringList intervals;
    // Only the intervals present are listed: 10000 km and 180 days give "A cada 10000 km / 180
    // dias", 180 days alone gives "A cada 180 dias", and neither gives an empty text.
    if (d.intervalKm)
        intervals << QStringLiteral("%1 km").arg(*d.intervalKm);
    if (d.intervalDays)
        intervals << QStringLiteral("%1 dias").arg(*d.intervalDays);
    // The count comes from the stored checklist JSON; 1 reads "1 item de checklist", and any other
    // count, 0 included, uses the plural.
    const int items = MaintenanceChecklist::itemCount(d.checklistJson);
    return {{QStringLiteral("key"), recordKey(record)},
            {QStringLiteral("name"), d.name},
            {QStringLiteral("subtitle"), (category.isEmpty() ? QStringLiteral("Todos veiculos") : category)
                                             + QStringLiteral("  |  ") + d.serviceType.value_or(QString())},
            {QStringLiteral("costText"), d.estimatedCost ? MaintenanceRules::moneyText(*d.estimatedCost) : QString()},
            {QStringLiteral("intervalText"), intervals.isEmpty() ? QString() : QStringLiteral("A cada ") + intervals.join(QStringLiteral(" / "))},
            {QStringLiteral("itemsText"), items == 1 ? QStringLiteral("1 item de checklist") : QStringLiteral("%1 itens de checklist").arg(items)}};
}

void TemplatesPageState::setStore(AppStore* store)
{
    if (store == m_store)
        return;
    m_store = store;
    // A null store also clears the collection's API.
    m_templates.setApi(store ? store->api() : nullptr);
    Q_EMIT storeChanged();
    // Before componentComplete the first load is left to it, so a store set during creation loads
    // only once.
    if (m_complete && m_store)
        load();
}

void TemplatesPageState::componentComplete()
{
    m_complete = true;
    if (m_store)
        load();
}

void TemplatesPageState::load()
{
    loadTask();
}

QCoro::Task<void> TemplatesPageState::loadTask()
{
    if (!m_store)
        co_return;
    // Each load takes a new number; a load that finds a newer number after its await leaves the
    // status to the newer load.
    const quint64 generation = ++m_loadGeneration;
    m_status.started();
    QPointer<TemplatesPageState> self(this);
    std::optional<QString> failure;
    try {
        co_await m_templates.load();
    } catch (...) {
        // Any exception, whatever its type, counts as a failure, even with an empty message.
        failure = errorMessageOf(std::current_exception());
    }
    if (!self || generation != m_loadGeneration)
        co_return;
    if (failure)
        m_status.failed(*failure);
    else
        m_status.finished();
}

void TemplatesPageState::save()
{
    saveTask();
}

QCoro::Task<bool> TemplatesPageState::saveTask()
{
    if (!m_store || !m_form.isOpen() || m_form.saving())
        co_return false;
    const std::optional<MaintenanceTemplate> record = m_form.maintenanceTemplate();
    if (!record) {
        // The other errors already show under their fields; only the missing name has no field
        // text, so it goes to the form's error text.
        if (!m_form.requiredError().isEmpty())
            m_form.setErrorText(m_form.requiredError());
        co_return false;
    }
    QPointer<TemplatesPageState> self(this);
    QCoro::Task<void> request = send(*record);
    // submit awaits the request; false means nothing was saved, so there is no message and no
    // reload.
    const bool saved = co_await m_form.submit(std::move(request));
    if (!self || !saved)
        co_return false;
    Q_EMIT message(QStringLiteral("Template criado"));
    co_await loadTask();
    co_return true;
}

QCoro::Task<void> TemplatesPageState::send(MaintenanceTemplate record)
{
    co_await m_templates.create(std::move(record));
}

QString TemplatesPageState::removeQuestion(const QString& key) const
{
    for (const MaintenanceTemplate& t : m_templates.list().items()) {
        if (recordKey(t) == key)
            return QStringLiteral("Excluir o template %1?").arg(t.name());
    }
    return QString();
}

void TemplatesPageState::remove(const QString& key)
{
    removeTask(key);
}

QCoro::Task<bool> TemplatesPageState::removeTask(QString key)
{
    bool ok = false;
    // Keys are numeric ids, and a key that is not a number is refused before any request.
    const int id = key.toInt(&ok);
    if (!m_store || !ok)
        co_return false;
    QPointer<TemplatesPageState> self(this);
    QString failure;
    try {
        co_await m_templates.remove(id);
    } catch (...) {
        failure = errorMessageOf(std::current_exception());
        // An empty message is replaced, so this method never shows a bare "Erro ao excluir: ".
        if (failure.isEmpty())
            failure = QStringLiteral("Erro desconhecido");
    }
    if (!self)
        co_return false;
    if (!failure.isEmpty()) {
        Q_EMIT message(QStringLiteral("Erro ao excluir: ") + failure);
        co_return false;
    }
    Q_EMIT message(QStringLiteral("Template excluido"));
    co_await loadTask();
    co_return true;
}
