/*
 * Holds the unread notifications for a role, counts them and marks them all read.
 */
#include "data/store/app_store.h"
#include "data/store/store_list_load.h"

using namespace store_support;

int AppStore::unreadCount() const
{
    return int(std::count_if(m_notifications.begin(), m_notifications.end(),
                             [](const AppNotification& n) { return !n.read(); }));
}

QCoro::Task<void> AppStore::loadNotifications(UserRole role)
{
    QString path = QStringLiteral("/api/notifications/unread?role=") + userRoleToServer(role);
    // A driver's list is narrowed by driverId only when one is known.
    if (role == UserRole::driver && m_driverId)
        path += QStringLiteral("&driverId=") + QString::number(*m_driverId);
    co_await loadList(path, &m_notifications, ListShape::Array);
}

QCoro::Task<void> AppStore::markNotificationsRead()
{
    QPointer<AppStore> self(this);
    QList<int> ids;
    QList<AppNotification> marked;
    marked.reserve(m_notifications.size());
    for (const AppNotification& n : m_notifications) {
        if (!n.read() && n.id())
            ids.append(*n.id());
        marked.append(n.copyWith());
    }
    // All are marked read and shown before any request. The ids are then posted one at a time,
    // with errors ignored, stopping if the store or the API client is gone.
    m_notifications.replaceAll(std::move(marked));
    notify();
    for (const int id : ids) {
        if (!self || !m_api)
            co_return;
        try {
            co_await m_api->post(QStringLiteral("/api/notifications/%1/read").arg(id), Json::object());
        } catch (...) {
        }
    }
}
