/*
 * Backs the accounts page: two RecordListModels over the store's accounts and drivers, each with a
 * computed card, joined by PeopleRowsModel into one headed list, plus three dialogs: a WithAccess
 * DriverForm, a LinkForm and a PasswordForm. A map from driver id to name, rebuilt whenever the
 * store's driver list changes, feeds each account's linked-driver line. act dispatches a card's
 * menu action; the task methods send requests through the store, hold m_busy while they run, and
 * emit snack-bar texts.
 */
#include "users_page_state.h"

#include "data/error_message.h"
#include "drivers_page_state.h"

#include <exception>

namespace {

// One menu item: the action name act receives, the shown label and the icon name.
QVariantMap entry(const QString& action, const QString& label, const QString& icon)
{
    return {{QStringLiteral("action"), action}, {QStringLiteral("label"), label}, {QStringLiteral("icon"), icon}};
}

} // namespace

UsersPageState::UsersPageState(QObject* parent)
    : QObject(parent), m_users(this), m_drivers(this), m_rows(&m_users, &m_drivers, this),
      m_status({emptyUsersText(), QString(), QString(), QString()}, this), m_createForm(DriverForm::Kind::WithAccess, this),
      m_linkForm(this), m_passwordForm(this)
{
    // Reads m_driverNames when the card is computed; rebuildDriverNames invalidates the role after
    // each rebuild.
    m_users.addRole<ManagedUser>("card", [this](const ManagedUser& u) { return QVariant(userCardOf(u, m_driverNames)); });
    m_drivers.addRole<Driver>("card", [](const Driver& d) { return QVariant(driverCardOf(d)); });
    // The heading cards never change, so they are set once.
    m_rows.setHeadingCards(headingOf(true), headingOf(false));
    m_status.setModels(&m_rows);
}

QString UsersPageState::roleLabel(const QString& role)
{
    if (role == QLatin1String("ADMIN"))
        return QStringLiteral("Administrador");
    if (role == QLatin1String("DRIVER"))
        return QStringLiteral("Motorista");
    if (role == QLatin1String("MAINTENANCE"))
        return QStringLiteral("Manutencao");
    // An unknown role is shown as it stands.
    return role;
}

QString UsersPageState::workStatusLabel(const QString& status)
{
    if (status == QLatin1String("ON_TRIP"))
        return QStringLiteral("Em viagem");
    if (status == QLatin1String("OFF"))
        return QStringLiteral("De folga");
    // Any other status, including an empty one, reads as available.
    return QStringLiteral("Disponivel");
}

UsersPageState::LinkedLine UsersPageState::linkedDriverLine(const ManagedUser& user,
                                                            const QHash<int, QString>& driverNames)
{
    // Accounts that are not drivers get an empty line with no warning.
    if (user.role() != QLatin1String("DRIVER"))
        return {};
    // A driver account with no link is flagged as a warning.
    if (!user.driverId())
        return {QStringLiteral("Motorista nao vinculado \u2014 toque em \"Vincular motorista\"."), true};
    const auto found = driverNames.constFind(*user.driverId());
    if (found != driverNames.cend())
        return {QStringLiteral("Vinculado a: ") + *found, false};
    // A linked id the map lacks, for example 12, reads "Vinculado ao motorista #12".
    return {QStringLiteral("Vinculado ao motorista #%1").arg(*user.driverId()), false};
}

QVariantList UsersPageState::menuEntries(const ManagedUser& user)
{
    QVariantList menu;
    // The link entry appears only for driver accounts, then exactly one of deactivate or activate,
    // and always the password entry: two or three entries.
    if (user.role() == QLatin1String("DRIVER"))
        menu << entry(QStringLiteral("link"), QStringLiteral("Vincular motorista"), QStringLiteral("link"));
    if (user.active())
        menu << entry(QStringLiteral("deactivate"), QStringLiteral("Inativar acesso"), QStringLiteral("block"));
    else
        menu << entry(QStringLiteral("activate"), QStringLiteral("Reativar acesso"), QStringLiteral("check_circle"));
    menu << entry(QStringLiteral("password"), QStringLiteral("Definir senha"), QStringLiteral("key"));
    return menu;
}

QString UsersPageState::deactivateQuestion(const QString& name)
{
    return QStringLiteral("Deseja bloquear o acesso de %1? O historico sera mantido.").arg(name);
}

void UsersPageState::setStore(AppStore* store)
{
    if (store == m_store)
        return;
    // The old store's driver list must stop triggering rebuilds before the store is replaced.
    QObject::disconnect(m_driversConnection);
    m_store = store;
    m_users.setList(store ? &store->userList() : nullptr);
    m_drivers.setList(store ? &store->driverList() : nullptr);
    m_linkForm.setStore(store);
    if (store)
        m_driversConnection = connect(&store->driverList(), &RecordListBase::changed, this, &UsersPageState::rebuildDriverNames);
    // Also run with a null store, so the old names are cleared.
    rebuildDriverNames();
    // The store loads the accounts and drivers; the page shows what it has.
    if (store)
        m_status.finished();
    Q_EMIT storeChanged();
}

void UsersPageState::rebuildDriverNames()
{
    m_driverNames.clear();
    if (m_store) {
        for (const Driver& d : m_store->drivers()) {
            // Drivers without an id cannot be linked to, so they are left out.
            if (d.id())
                m_driverNames.insert(*d.id(), d.name());
        }
    }
    // The accounts' linked-driver lines read the names.
    m_users.invalidateRole("card");
}

std::optional<ManagedUser> UsersPageState::userByKey(const QString& key) const
{
    if (!m_store)
        return std::nullopt;
    const qsizetype row = m_store->userList().indexOfKey(key);
    // A copy of the account, or nullopt when there is no store or the key is unknown.
    return row < 0 ? std::nullopt : std::optional<ManagedUser>(m_store->userList().at(row));
}

QVariantMap UsersPageState::userCardOf(const ManagedUser& user, const QHash<int, QString>& driverNames)
{
    const LinkedLine linked = linkedDriverLine(user, driverNames);
    return {{QStringLiteral("letter"), DriversPageState::badgeLetter(user.name(), QStringLiteral("U"))},
            {QStringLiteral("roleLabel"), roleLabel(user.role())},
            {QStringLiteral("isDriverAccount"), user.role() == QLatin1String("DRIVER")},
            {QStringLiteral("linkedText"), linked.text},
            {QStringLiteral("linkedWarning"), linked.warning},
            {QStringLiteral("menu"), menuEntries(user)}};
}

QVariantMap UsersPageState::driverCardOf(const Driver& driver)
{
    return {{QStringLiteral("letter"), DriversPageState::badgeLetter(driver.name(), QStringLiteral("M"))},
            {QStringLiteral("statusLabel"), workStatusLabel(driver.status())},
            {QStringLiteral("line"), driver.department() + QStringLiteral(" | ") + driver.phone()}};
}

QVariantMap UsersPageState::headingOf(bool users)
{
    return {{QStringLiteral("title"), users ? QStringLiteral("Acessos ao sistema") : QStringLiteral("Motoristas")},
            {QStringLiteral("icon"), users ? QStringLiteral("manage_accounts") : QStringLiteral("badge")},
            {QStringLiteral("emptyText"), users ? emptyUsersText() : emptyDriversText()}};
}

void UsersPageState::act(const QString& userKey, const QString& action)
{
    const std::optional<ManagedUser> user = userByKey(userKey);
    // An unknown key or a request already running ignores the action.
    if (!user || m_busy)
        return;
    // Deactivating only asks for confirmation here; activating is sent at once.
    if (action == QLatin1String("link"))
        m_linkForm.openFor(userKey, user->driverId());
    else if (action == QLatin1String("deactivate"))
        Q_EMIT confirmationRequested(userKey, deactivateTitle(), deactivateQuestion(user->name()), deactivateLabel());
    else if (action == QLatin1String("activate"))
        setActiveTask(userKey, true);
    else if (action == QLatin1String("password"))
        m_passwordForm.openFor(userKey, user->name(), user->role() == QLatin1String("ADMIN"),
                               m_store && user->id() && m_store->userId() == user->id());
}

void UsersPageState::saveCreate()
{
    saveCreateTask();
}

QCoro::Task<bool> UsersPageState::saveCreateTask()
{
    QPointer<UsersPageState> self(this);
    // Same check and send as the drivers page, on the form that always asks for an account.
    const DriverSave result = co_await saveDriverForm(m_store, &m_createForm);
    if (!self || !result.saved)
        co_return false;
    // The message is emitted only when an account was made with the driver.
    if (result.withAccess)
        Q_EMIT message(DriverForm::createdMessage());
    co_return true;
}

void UsersPageState::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void UsersPageState::link()
{
    linkTask(false);
}

void UsersPageState::unlink()
{
    linkTask(true);
}

QCoro::Task<bool> UsersPageState::linkTask(bool unlinking)
{
    const std::optional<ManagedUser> user = userByKey(m_linkForm.userKey());
    // Needs an account known to the server, a store, an open dialog and no save in flight.
    if (!user || !user->id() || !m_store || !m_linkForm.isOpen() || m_linkForm.saving())
        co_return false;
    // Unlinking requires a current link; linking requires a choice other than the current driver.
    if (unlinking ? !m_linkForm.linked() : !m_linkForm.canLink())
        co_return false;
    // A nullopt driver id asks the store to clear the link.
    const std::optional<int> driverId = unlinking ? std::nullopt : m_linkForm.chosenDriverId();
    QPointer<UsersPageState> self(this);
    setBusy(true);
    QCoro::Task<void> request = m_store->linkDriver(*user->id(), driverId); // a local first (GCC 12)
    const bool saved = co_await m_linkForm.submit(std::move(request));
    // If the page was destroyed during the await, nothing is touched, busy included.
    if (!self)
        co_return false;
    setBusy(false);
    if (saved)
        Q_EMIT message(unlinking ? unlinkedMessage() : linkedMessage());
    co_return saved;
}

void UsersPageState::setActive(const QString& userKey, bool active)
{
    setActiveTask(userKey, active);
}

QCoro::Task<bool> UsersPageState::setActiveTask(QString userKey, bool active)
{
    const std::optional<ManagedUser> user = userByKey(userKey);
    if (!user || !user->id() || m_busy)
        co_return false;
    QPointer<UsersPageState> self(this);
    QPointer<AppStore> store(m_store);
    setBusy(true);
    // The error is kept rather than rethrown, so busy is cleared and a message emitted either way;
    // the task returns false on failure.
    std::exception_ptr failure;
    try {
        if (active)
            co_await store->activateUser(*user->id());
        else
            co_await store->deactivateUser(*user->id());
    } catch (...) {
        failure = std::current_exception();
    }
    // After the await the page may be gone; self guards every member access below.
    if (!self)
        co_return false;
    setBusy(false);
    // A refusal leaves the account as it was, and the card shows so.
    if (failure)
        Q_EMIT message(failureMessage(errorMessageOf(failure)));
    else
        Q_EMIT message(active ? unblockedMessage(user->name()) : blockedMessage(user->name()));
    co_return !failure;
}

void UsersPageState::savePassword()
{
    savePasswordTask();
}

QCoro::Task<bool> UsersPageState::savePasswordTask()
{
    const std::optional<ManagedUser> user = userByKey(m_passwordForm.userKey());
    // Needs an account with an id, a store, an open dialog, no save in flight and an acceptable
    // entry.
    if (!user || !user->id() || !m_store || !m_passwordForm.isOpen() || m_passwordForm.saving() || !m_passwordForm.acceptable())
        co_return false;
    QPointer<UsersPageState> self(this);
    setBusy(true);
    // One's own password goes with the current one; another account's is set by the administrator.
    QCoro::Task<void> request = m_passwordForm.ownAccount()
        ? m_store->changeOwnPassword(*user->id(), m_passwordForm.currentPassword(), m_passwordForm.password())
        : m_store->setUserPassword(*user->id(), m_passwordForm.password()); // a local first (GCC 12)
    // True only when the store took the request; self is checked next before busy is cleared.
    const bool saved = co_await m_passwordForm.submit(std::move(request));
    if (!self)
        co_return false;
    setBusy(false);
    if (saved)
        Q_EMIT message(passwordSetMessage(user->name()));
    co_return saved;
}
