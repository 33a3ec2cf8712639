#include "users_page_state.h"

#include "data/api_exception.h"
#include "drivers_page_state.h"

#include <exception>

namespace {

QString failureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido");
    }
}

QVariantMap entry(const QString& action, const QString& label, const QString& icon)
{
    return {{QStringLiteral("action"), action}, {QStringLiteral("label"), label}, {QStringLiteral("icon"), icon}};
}

} // namespace

UsersPageState::UsersPageState(QObject* parent)
    : QObject(parent), m_users(this), m_drivers(this), m_rows(&m_users, &m_drivers, this),
      m_createForm(DriverForm::Kind::WithAccess, this)
{
    connect(&m_createForm, &DriverForm::message, this, &UsersPageState::message);
}

QString UsersPageState::roleLabel(const QString& role)
{
    if (role == QLatin1String("ADMIN"))
        return QStringLiteral("Administrador");
    if (role == QLatin1String("DRIVER"))
        return QStringLiteral("Motorista");
    if (role == QLatin1String("MAINTENANCE"))
        return QStringLiteral("Manutencao");
    return role;
}

QString UsersPageState::workStatusLabel(const QString& status)
{
    if (status == QLatin1String("ON_TRIP"))
        return QStringLiteral("Em viagem");
    if (status == QLatin1String("OFF"))
        return QStringLiteral("De folga");
    return QStringLiteral("Disponivel");
}

UsersPageState::LinkedLine UsersPageState::linkedDriverLine(const ManagedUser& user,
                                                            const QHash<int, QString>& driverNames)
{
    if (user.role() != QLatin1String("DRIVER"))
        return {};
    if (!user.driverId())
        return {QStringLiteral("Motorista nao vinculado \u2014 toque em \"Vincular motorista\"."), true};
    const auto found = driverNames.constFind(*user.driverId());
    if (found != driverNames.cend())
        return {QStringLiteral("Vinculado a: ") + *found, false};
    return {QStringLiteral("Vinculado ao motorista #%1").arg(*user.driverId()), false};
}

QVariantList UsersPageState::linkChoices(const QList<Driver>& drivers, std::optional<int> currentDriverId)
{
    QVariantList rows;
    for (const Driver& d : drivers) {
        if (!d.active() || !d.id())
            continue;
        rows << QVariantMap{{QStringLiteral("id"), *d.id()},
                            {QStringLiteral("letter"), DriversPageState::badgeLetter(d.name(), QStringLiteral("M"))},
                            {QStringLiteral("name"), d.name()},
                            {QStringLiteral("line"), d.department() + QStringLiteral(" | ") + d.document()},
                            {QStringLiteral("current"), currentDriverId == d.id()}};
    }
    return rows;
}

QVariantList UsersPageState::menuEntries(const ManagedUser& user)
{
    QVariantList menu;
    if (user.role() == QLatin1String("DRIVER"))
        menu << entry(QStringLiteral("link"), QStringLiteral("Vincular motorista"), QStringLiteral("link"));
    if (user.active())
        menu << entry(QStringLiteral("deactivate"), QStringLiteral("Inativar acesso"), QStringLiteral("block"));
    else
        menu << entry(QStringLiteral("activate"), QStringLiteral("Reativar acesso"), QStringLiteral("check_circle"));
    menu << entry(QStringLiteral("password"), QStringLiteral("Definir senha"), QStringLiteral("key"));
    return menu;
}

QString UsersPageState::noActiveDriversText()
{
    return QStringLiteral("Nenhum motorista ativo cadastrado. Crie o motorista primeiro na aba \"Motoristas\".");
}

QString UsersPageState::deactivateQuestion(const QString& name)
{
    return QStringLiteral("Deseja bloquear o acesso de %1? O historico sera mantido.").arg(name);
}

void UsersPageState::setStore(AppStore* store)
{
    if (store == m_store)
        return;
    QObject::disconnect(m_driversConnection);
    m_store = store;
    m_users.setList(store ? &store->userList() : nullptr);
    m_drivers.setList(store ? &store->driverList() : nullptr);
    m_createForm.setStore(store);
    if (store)
        m_driversConnection = connect(&store->driverList(), &RecordListBase::changed, this, &UsersPageState::rebuildDriverNames);
    rebuildDriverNames();
    Q_EMIT storeChanged();
}

void UsersPageState::rebuildDriverNames()
{
    m_driverNames.clear();
    if (m_store) {
        for (const Driver& d : m_store->drivers()) {
            if (d.id())
                m_driverNames.insert(*d.id(), d.name());
        }
    }
    ++m_driversRevision;
    Q_EMIT driversRevisionChanged();
}

std::optional<ManagedUser> UsersPageState::userByKey(const QString& key) const
{
    if (!m_store)
        return std::nullopt;
    const qsizetype row = m_store->userList().indexOfKey(key);
    return row < 0 ? std::nullopt : std::optional<ManagedUser>(m_store->userList().at(row));
}

QVariantMap UsersPageState::userCardOf(const QVariant& record, int) const
{
    const ManagedUser user = record.value<ManagedUser>();
    const LinkedLine linked = linkedDriverLine(user, m_driverNames);
    return {{QStringLiteral("letter"), DriversPageState::badgeLetter(user.name(), QStringLiteral("U"))},
            {QStringLiteral("roleLabel"), roleLabel(user.role())},
            {QStringLiteral("isDriverAccount"), user.role() == QLatin1String("DRIVER")},
            {QStringLiteral("linkedText"), linked.text},
            {QStringLiteral("linkedWarning"), linked.warning},
            {QStringLiteral("menu"), menuEntries(user)}};
}

QVariantMap UsersPageState::driverCardOf(const QVariant& record) const
{
    const Driver driver = record.value<Driver>();
    return {{QStringLiteral("letter"), DriversPageState::badgeLetter(driver.name(), QStringLiteral("M"))},
            {QStringLiteral("statusLabel"), workStatusLabel(driver.status())},
            {QStringLiteral("line"), driver.department() + QStringLiteral(" | ") + driver.phone()}};
}

QVariantList UsersPageState::linkChoicesFor(const QString& userKey) const
{
    const std::optional<ManagedUser> user = userByKey(userKey);
    if (!user || !m_store)
        return {};
    return linkChoices(m_store->drivers(), user->driverId());
}

QString UsersPageState::nameOf(const QString& userKey) const
{
    const std::optional<ManagedUser> user = userByKey(userKey);
    return user ? user->name() : QString();
}

bool UsersPageState::isLinked(const QString& userKey) const
{
    const std::optional<ManagedUser> user = userByKey(userKey);
    return user && user->driverId().has_value();
}

void UsersPageState::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void UsersPageState::link(const QString& userKey, int driverId)
{
    linkTask(userKey, driverId == kUnlink ? std::nullopt : std::optional<int>(driverId));
}

QCoro::Task<bool> UsersPageState::linkTask(QString userKey, std::optional<int> driverId)
{
    const std::optional<ManagedUser> user = userByKey(userKey);
    if (!user || !user->id() || m_busy)
        co_return false;
    QPointer<UsersPageState> self(this);
    QPointer<AppStore> store(m_store);
    setBusy(true);
    std::exception_ptr failure;
    try {
        co_await store->linkDriver(*user->id(), driverId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    setBusy(false);
    Q_EMIT message(failure ? linkErrorMessage(failureText(failure)) : linkedMessage());
    co_return !failure;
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
    std::exception_ptr failure;
    try {
        if (active)
            co_await store->activateUser(*user->id());
        else
            co_await store->deactivateUser(*user->id());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    setBusy(false);
    // A refusal leaves the account as it was, and the card shows so.
    if (failure)
        Q_EMIT message(failureMessage(failureText(failure)));
    else
        Q_EMIT message(active ? unblockedMessage(user->name()) : blockedMessage(user->name()));
    co_return !failure;
}

void UsersPageState::setPassword(const QString& userKey, const QString& password)
{
    setPasswordTask(userKey, password);
}

QCoro::Task<bool> UsersPageState::setPasswordTask(QString userKey, QString password)
{
    const std::optional<ManagedUser> user = userByKey(userKey);
    if (!user || !user->id() || m_busy || !passwordAccepted(password))
        co_return false;
    QPointer<UsersPageState> self(this);
    QPointer<AppStore> store(m_store);
    setBusy(true);
    std::exception_ptr failure;
    try {
        co_await store->setUserPassword(*user->id(), password);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    setBusy(false);
    Q_EMIT message(failure ? failureMessage(failureText(failure)) : passwordSetMessage(user->name()));
    co_return !failure;
}
