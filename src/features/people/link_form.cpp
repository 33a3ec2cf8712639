/*
 * Lists the active, server-known drivers an account may be linked to, marks the account's current
 * driver and tracks the chosen one by key. m_model wraps the store's driver list with a computed
 * choice role, and m_shown filters it through offered. openFor records the account and its current
 * driver id and recomputes the choice role so the current mark follows. canLink and chosenDriverId
 * turn the chosen key back into an id through the store.
 */
#include "link_form.h"

#include "data/store/app_store.h"
#include "drivers_page_state.h"
#include "models/driver.h"

LinkForm::LinkForm(QObject* parent)
    : FormState({QStringLiteral("Vincular motorista"), QStringLiteral("Vincular motorista"), QStringLiteral("Vincular"),
                 QStringLiteral("Vincular"), QStringLiteral("Erro ao vincular: ")},
                parent),
      m_model(this), m_shown(this)
{
    // Reads m_current when the role is computed; openFor invalidates the role whenever it changes
    // m_current.
    m_model.addRole<Driver>("choice", [this](const Driver& d) { return QVariant(choiceOf(d, m_current)); });
    m_shown.setSourceModel(&m_model);
    // The filter reads the store list at the source row, so it relies on m_model's rows matching
    // that list; with no store nothing is shown.
    m_shown.setFilter([this](int row) { return m_store && offered(m_store->driverList().at(row)); });
    connect(&m_shown, &RecordFilterModel::countChanged, this, &LinkForm::choiceCountChanged);
}

bool LinkForm::offered(const Driver& driver)
{
    return driver.active() && driver.id().has_value();
}

QVariantMap LinkForm::choiceOf(const Driver& d, std::optional<int> currentDriverId)
{
    return {{QStringLiteral("letter"), DriversPageState::badgeLetter(d.name(), QStringLiteral("M"))},
            {QStringLiteral("line"), d.department() + QStringLiteral(" | ") + d.document()},
            {QStringLiteral("current"), currentDriverId.has_value() && currentDriverId == d.id()}};
}

QString LinkForm::emptyText()
{
    return QStringLiteral("Nenhum motorista ativo cadastrado. Crie o motorista primeiro na aba \"Motoristas\".");
}

void LinkForm::setStore(AppStore* store)
{
    m_store = store;
    m_model.setList(store ? &store->driverList() : nullptr);
    // The filter is rerun because the source list has changed.
    m_shown.refilter();
}

void LinkForm::setChosenKey(const QString& key)
{
    if (key == m_chosenKey)
        return;
    m_chosenKey = key;
    Q_EMIT changed();
}

std::optional<int> LinkForm::idOfKey(const QString& key) const
{
    if (!m_store || key.isEmpty())
        return std::nullopt;
    const qsizetype row = m_store->driverList().indexOfKey(key);
    // A key that has left the list, for example after a poll, gives nullopt, so canLink turns
    // false.
    return row < 0 ? std::nullopt : m_store->driverList().at(row).id();
}

std::optional<int> LinkForm::chosenDriverId() const
{
    return idOfKey(m_chosenKey);
}

bool LinkForm::canLink() const
{
    const std::optional<int> chosen = chosenDriverId();
    // Choosing the driver already linked, say current 7 and chosen 7, gives false.
    return chosen.has_value() && chosen != m_current;
}

void LinkForm::openFor(const QString& userKey, std::optional<int> currentDriverId)
{
    m_userKey = userKey;
    m_current = currentDriverId;
    m_chosenKey.clear();
    m_model.invalidateRole("choice");
    Q_EMIT changed();
    open(false);
}
