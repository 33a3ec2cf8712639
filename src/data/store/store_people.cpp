/*
 * Drivers and user accounts: loading both lists, saving drivers, creating a driver with its login
 * account, linking, activating and setting passwords. Changes patch m_drivers or m_users from the
 * server's answer where one is given, then call notify. createDriverWithUser chains driver
 * creation, account creation and linking, then reloads both lists. The password calls change no
 * local state.
 */
#include "data/store/app_store.h"
#include "data/store/store_list_load.h"

using namespace store_support;

QCoro::Task<void> AppStore::loadDrivers()
{
    // Drivers come in one request of up to 1000, as an array or a page, with a device cache.
    co_await loadList(QStringLiteral("/api/drivers?size=1000"), &m_drivers, ListShape::ArrayOrPage,
                      ListCacheSlot<Driver>{&LocalStorageService::cacheDrivers, &LocalStorageService::loadDrivers});
}

QCoro::Task<void> AppStore::loadUsers()
{
    // Users must come as a plain array, and no cache slot is passed.
    co_await loadList(QStringLiteral("/api/users"), &m_users, ListShape::Array);
}

QCoro::Task<void> AppStore::saveDriver(Driver driver)
{
    QPointer<AppStore> self(this);
    Json body = Json::object();
    body["name"] = text(driver.name());
    body["document"] = text(driver.document());
    body["phone"] = text(driver.phone());
    body["department"] = text(driver.department());
    // Photo URLs are sent only when set; an empty one is left out of the body, not sent as null.
    if (driver.photoUrl())
        body["photoUrl"] = text(*driver.photoUrl());
    if (driver.cnhPhotoUrl())
        body["cnhPhotoUrl"] = text(*driver.cnhPhotoUrl());
    std::optional<Json> answer;
    // As for vehicles: PUT for an existing driver, POST with a new key for a new one. The answer,
    // or the driver as sent, goes into the list.
    if (driver.id()) {
        answer = co_await m_api->put(QStringLiteral("/api/drivers/%1").arg(*driver.id()), body);
    } else {
        const RequestOptions options = withKey(newClientId());
        answer = co_await m_api->post(QStringLiteral("/api/drivers"), body, options);
    }
    if (!self)
        co_return;
    const Driver saved = (answer && answer->is_object()) ? Driver::fromJson(*answer) : driver;
    if (driver.id())
        m_drivers.replace(saved);
    else
        m_drivers.append(saved);
    notify();
}

QCoro::Task<void> AppStore::createDriverWithUser(NewDriverAccountInput input)
{
    QPointer<AppStore> self(this);
    // A retry after a failed account step finds the driver its first attempt made (same entries, no
    // account linked to it yet) and goes on from there instead of making a second one.
    std::optional<Driver> driver = m_drivers.findIf([&](const Driver& d) {
        // All four entries must match and no loaded user may carry the driver's id, so the reuse
        // depends on m_users being loaded.
        return d.id() && d.name() == input.name && d.document() == input.document && d.phone() == input.phone
               && d.department() == input.department
               && !m_users.findIf([&](const ManagedUser& u) { return u.driverId() == d.id(); });
    });
    if (!driver) {
        Json driverBody = Json::object();
        driverBody["name"] = text(input.name);
        driverBody["document"] = text(input.document);
        driverBody["phone"] = text(input.phone);
        driverBody["department"] = text(input.department);
        const RequestOptions driverOptions = withKey(newClientId());
        const std::optional<Json> driverAnswer =
            co_await m_api->post(QStringLiteral("/api/drivers"), driverBody, driverOptions);
        // Parsed before the self check; with no answer the driver comes from an empty object.
        driver = Driver::fromJson(driverAnswer.value_or(Json::object()));
        if (!self)
            co_return;
        m_drivers.append(*driver);
    }

    Json userBody = Json::object();
    userBody["name"] = text(input.name);
    userBody["email"] = text(input.email);
    userBody["password"] = text(input.password);
    userBody["role"] = "DRIVER";
    const RequestOptions userOptions = withKey(newClientId());
    const std::optional<Json> userAnswer = co_await m_api->post(QStringLiteral("/api/users"), userBody, userOptions);
    if (!self)
        co_return;
    std::optional<int> userId;
    // The account id is read only from an object answer; linking needs both it and the driver's
    // id.
    if (userAnswer && userAnswer->is_object())
        userId = JsonRead::optInteger(*userAnswer, "id");

    if (userId && driver->id()) {
        co_await linkDriver(*userId, driver->id());
        if (!self)
            co_return;
    }
    // Both lists are reloaded together, so a later retry sees the new link in m_users.
    std::vector<QCoro::Task<void>> loads;
    loads.push_back(loadDrivers());
    loads.push_back(loadUsers());
    co_await awaitAll(std::move(loads));
    if (self)
        notify();
}

QCoro::Task<void> AppStore::linkDriver(int userId, std::optional<int> driverId)
{
    QPointer<AppStore> self(this);
    Json body = Json::object();
    body["driverId"] = orNull(driverId);
    co_await m_api->put(QStringLiteral("/api/users/%1/link-driver").arg(userId), body);
    if (!self)
        co_return;
    // The request goes out regardless; only a user already in the list is updated locally and
    // notified.
    if (const std::optional<ManagedUser> user = m_users.findById(userId)) {
        m_users.replace(driverId ? user->copyWith(std::nullopt, driverId) : user->copyWith(std::nullopt, std::nullopt, true));
        notify();
    }
}

QCoro::Task<void> AppStore::setUserActive(int userId, bool active)
{
    QPointer<AppStore> self(this);
    // The flag picks the action segment, e.g. "/api/users/5/deactivate".
    const QString action = active ? QStringLiteral("activate") : QStringLiteral("deactivate");
    co_await m_api->post(QStringLiteral("/api/users/%1/%2").arg(userId).arg(action), Json::object());
    if (!self)
        co_return;
    if (const std::optional<ManagedUser> user = m_users.findById(userId)) {
        m_users.replace(user->copyWith(active));
        notify();
    }
}

QCoro::Task<void> AppStore::activateUser(int userId)
{
    return setUserActive(userId, true);
}

QCoro::Task<void> AppStore::deactivateUser(int userId)
{
    return setUserActive(userId, false);
}

// Sets a password without the current one; changeOwnPassword posts to the same endpoint with
// currentPassword added.
QCoro::Task<void> AppStore::setUserPassword(int userId, QString password)
{
    Json body = Json::object();
    body["password"] = text(password);
    co_await m_api->post(QStringLiteral("/api/users/%1/password").arg(userId), body);
}

QCoro::Task<void> AppStore::changeOwnPassword(int userId, QString currentPassword, QString newPassword)
{
    Json body = Json::object();
    body["password"] = text(newPassword);
    body["currentPassword"] = text(currentPassword);
    co_await m_api->post(QStringLiteral("/api/users/%1/password").arg(userId), body);
}

