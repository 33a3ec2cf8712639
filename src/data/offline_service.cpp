/*
 * Keeps the queue of fuel records waiting to be sent as a JSON array in a StoredQueue, and the
 * photo files of queued items under the documents folder. Each queue operation reads the stored
 * array again, changes it and writes it back, so nothing is cached between calls.
 */
#include "data/offline_service.h"

#include "platform/file_system.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The stored items; nullopt when the text or any item cannot be read.
std::optional<QList<OfflineFuelRecord>> readItems(const StoredQueue& queue)
{
    // Any exception from one item's fromJson makes the whole queue read as unreadable, not just
    // that item.
    const std::optional<Json> array = queue.read();
    if (!array)
        return std::nullopt;
    QList<OfflineFuelRecord> items;
    items.reserve(qsizetype(array->size()));
    try {
        for (const Json& item : *array)
            items.append(OfflineFuelRecord::fromJson(item));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return items;
}

Json toArray(const QList<OfflineFuelRecord>& items)
{
    Json array = Json::array();
    for (const OfflineFuelRecord& item : items)
        array.push_back(item.toJson());
    return array;
}

} // namespace

OfflineService::OfflineService(PreferencesStore* preferences, FileSystem* files, const Clock* clock)
    : m_files(files), m_queue(preferences, clock, kQueueKey)
{
}

QList<OfflineFuelRecord> OfflineService::loadQueue() const
{
    return readItems(m_queue).value_or(QList<OfflineFuelRecord>{});
}

void OfflineService::enqueue(const OfflineFuelRecord& record)
{
    std::optional<QList<OfflineFuelRecord>> items = readItems(m_queue);
    if (!items) {
        // The unreadable text is handed to keepAside before a fresh list replaces it, so appending
        // does not silently drop it.
        m_queue.keepAside();
        items.emplace();
    }
    items->append(record);
    m_queue.write(toArray(*items));
}

void OfflineService::replaceQueue(const QList<OfflineFuelRecord>& records)
{
    // Same treatment as in enqueue: an unreadable queue goes to keepAside before the new list
    // overwrites it.
    if (!readItems(m_queue))
        m_queue.keepAside();
    m_queue.write(toArray(records));
}

void OfflineService::removeByClientIds(const QSet<QString>& clientIds)
{
    std::optional<QList<OfflineFuelRecord>> items = readItems(m_queue);
    if (!items)
        return; // nothing of ours can be in an unreadable queue; leave it for inspection
    const qsizetype before = items->size();
    items->removeIf([&](const OfflineFuelRecord& r) { return clientIds.contains(r.clientId()); });
    // Writes only when something was removed, so a call with no matching ids leaves the stored
    // text untouched.
    if (items->size() != before)
        m_queue.write(toArray(*items));
}

void OfflineService::updateByClientId(const QString& clientId, const OfflineFuelRecord& record)
{
    std::optional<QList<OfflineFuelRecord>> items = readItems(m_queue);
    if (!items)
        return;
    for (OfflineFuelRecord& item : *items) {
        // Only the first item with that id is replaced, and the queue is written once.
        if (item.clientId() == clientId) {
            item = record;
            m_queue.write(toArray(*items));
            return;
        }
    }
}

std::optional<OfflineFuelRecord> OfflineService::find(const QString& clientId) const
{
    // Goes through loadQueue, so an unreadable queue finds nothing.
    for (const OfflineFuelRecord& item : loadQueue()) {
        if (item.clientId() == clientId)
            return item;
    }
    return std::nullopt;
}

QString OfflineService::photosFolder() const
{
    return m_files->documentsPath() + kPhotosFolder;
}

QString OfflineService::userPhotosFolder(int userId) const
{
    return photosFolder() + QStringLiteral("/user_") + QString::number(userId);
}

bool OfflineService::removeUserPhotos(int userId)
{
    return m_files->removeFolder(userPhotosFolder(userId));
}

std::optional<QString> OfflineService::savePhotoLocally(const QByteArray& bytes, const QString& name,
                                                        std::optional<int> userId)
{
    // fileName() drops every directory part, so "a/../b.jpg" becomes "b.jpg". A name that ends in
    // "." or ".." or is empty is refused.
    const QString fileName = QFileInfo(name).fileName();
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        return std::nullopt;
    const QString folder = userId ? userPhotosFolder(*userId) : photosFolder();
    if (!m_files->makePath(folder))
        return std::nullopt;
    const QString path = folder + QLatin1Char('/') + fileName;
    if (!m_files->writeFile(path, bytes))
        return std::nullopt;
    return path;
}

bool OfflineService::removePhoto(const QString& path)
{
    // The trailing slash keeps a sibling folder such as "/offline_photos2" from matching the
    // prefix. cleanPath folds "..", so "<photos>/../x" falls outside and is refused.
    const QString folder = QDir::cleanPath(photosFolder()) + QLatin1Char('/');
    const QString clean = QDir::cleanPath(path);
    if (!clean.startsWith(folder))
        return false;
    return m_files->removeFile(clean);
}

bool OfflineService::photoExists(const QString& path) const
{
    return m_files->exists(path);
}

std::optional<QByteArray> OfflineService::readPhoto(const QString& path) const
{
    return m_files->readFile(path);
}
