/*
 * Backs the drivers register page: a RecordListModel over the store's driver list with a computed
 * card role, a ListStatus fed from that model, and one register-kind DriverForm. setStore points
 * the model at the store's list; openNew and openEdit fill the form, and save runs saveDriverForm
 * and reports success with a message. saveDriverForm, also used by the accounts page's create
 * dialog, checks the form and sends either the driver or a driver with an account.
 */
#include "drivers_page_state.h"

#include "shared/widgets/badge_level.h"

DriversPageState::DriversPageState(QObject* parent)
    : QObject(parent), m_model(this), m_status(listTexts(), this), m_form(DriverForm::Kind::Register, this)
{
    // Each row's card is computed from the driver by cardOf when QML reads it.
    m_model.addRole<Driver>("card", [](const Driver& d) { return QVariant(cardOf(d)); });
    m_status.setModels(&m_model);
}

QString DriversPageState::badgeLetter(const QString& name, const QString& fallback)
{
    const QString trimmed = name.trimmed();
    // Takes the first character of the trimmed name: "  ana " gives "A"; a blank or all-space name
    // gives the fallback.
    return trimmed.isEmpty() ? fallback : trimmed.left(1).toUpper();
}

QVariantMap DriversPageState::cardOf(const Driver& driver)
{
    return {{QStringLiteral("letter"), badgeLetter(driver.name(), QStringLiteral("M"))},
            {QStringLiteral("statusText"), activeLabel(driver.active())},
            {QStringLiteral("statusLevel"), int(driver.active() ? BadgeLevel::Ok : BadgeLevel::Neutral)}};
}

const ListStatus::Texts& DriversPageState::listTexts()
{
    // Static so the returned reference stays valid for every caller.
    static const ListStatus::Texts texts{QStringLiteral("Nenhum motorista cadastrado."), QStringLiteral("Nenhum motorista encontrado"),
                                         QStringLiteral("1 motorista"), QStringLiteral("%1 motoristas")};
    return texts;
}

void DriversPageState::setStore(AppStore* store)
{
    if (store == m_store)
        return;
    m_store = store;
    // A null store detaches the model so it shows no rows.
    m_model.setList(store ? &store->driverList() : nullptr);
    // The store loads the drivers; the page shows what it has.
    if (store)
        m_status.finished();
    Q_EMIT storeChanged();
}

void DriversPageState::openNew()
{
    // While a save runs, the entries being sent are not replaced.
    if (!m_form.saving())
        m_form.openNew();
}

bool DriversPageState::openEdit(const QString& key)
{
    if (!m_store || m_form.saving())
        return false;
    // False for no store, a save in flight, or a key no longer in the list, so QML can tell the
    // dialog did not open.
    const qsizetype row = m_store->driverList().indexOfKey(key);
    if (row < 0)
        return false;
    m_form.openEdit(m_store->driverList().at(row));
    return true;
}

void DriversPageState::save()
{
    saveTask();
}

QCoro::Task<bool> DriversPageState::saveTask()
{
    // The page may be destroyed while the request runs; self is checked after the await before any
    // member is touched.
    QPointer<DriversPageState> self(this);
    // Read before the await, as the form's state may change while the request runs.
    const bool created = m_form.isNew();
    const DriverSave result = co_await saveDriverForm(m_store, &m_form);
    if (!self || !result.saved)
        co_return false;
    Q_EMIT message(DriverForm::savedMessage(created));
    co_return true;
}

QCoro::Task<DriverSave> saveDriverForm(AppStore* store, DriverForm* form)
{
    // No store, a closed dialog or a save already running gives DriverSave{} with both flags
    // false.
    if (!store || !form->isOpen() || form->saving())
        co_return DriverSave{};
    const std::optional<QString> refused = form->refusal();
    if (refused) {
        // No name in the register's dialog: nothing to say, nothing sent.
        if (!refused->isEmpty())
            form->setErrorText(*refused);
        co_return DriverSave{};
    }
    const bool withAccess = form->withAccess();
    // A local first (GCC 12).
    QCoro::Task<void> request = withAccess ? store->createDriverWithUser(form->accountInput()) : store->saveDriver(form->driver());
    // submit runs the request and reports whether the store took it.
    const bool saved = co_await form->submit(std::move(request));
    // withAccess goes back so the caller can choose its message.
    co_return DriverSave{saved, withAccess};
}
