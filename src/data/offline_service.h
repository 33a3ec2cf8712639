#pragma once

#include "data/stored_queue.h"
#include "models/offline_fuel_record.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

class FileSystem;

// The queue of fuel records waiting to be sent, and the local photo files of queued items.
// Keeps no state of its own: every operation reads or writes the stored queue.
class OfflineService
{
public:
    static inline const QString kQueueKey = QStringLiteral("veloma_offline_fuel");
    static inline const QString kPhotosFolder = QStringLiteral("/offline_photos");

    OfflineService(PreferencesStore* preferences, FileSystem* files, const Clock* clock);

    // Empty when nothing is stored or the stored text cannot be read (an item breaking a
    // reading rule makes the whole queue unreadable).
    QList<OfflineFuelRecord> loadQueue() const;
    // Appends; throws std::runtime_error when the queue cannot be stored.
    void enqueue(const OfflineFuelRecord& record);
    void replaceQueue(const QList<OfflineFuelRecord>& records);
    // Removes the items with these client ids from what is stored now, keeping anything queued
    // meanwhile. Throws std::runtime_error when the queue cannot be stored.
    void removeByClientIds(const QSet<QString>& clientIds);
    // Replaces the stored item with that client id; nothing when none has it. Throws
    // std::runtime_error when the queue cannot be stored.
    void updateByClientId(const QString& clientId, const OfflineFuelRecord& record);
    // The stored item with that client id.
    std::optional<OfflineFuelRecord> find(const QString& clientId) const;

    // Writes the photo into the user's folder inside the documents folder's "/offline_photos"
    // (created when missing; the photos folder itself without a user) and answers its path; nullopt
    // on any failure. Only the last path element of name is used, so a name cannot point outside
    // that folder.
    std::optional<QString> savePhotoLocally(const QByteArray& bytes, const QString& name,
                                            std::optional<int> userId = std::nullopt);
    QString photosFolder() const;
    // "<photos folder>/user_<id>": the photos one user saved on this device.
    QString userPhotosFolder(int userId) const;
    // Removes the user's photo folder with everything in it; true when it is gone.
    bool removeUserPhotos(int userId);
    // Deletes a photo this service saved; paths outside the photos folder are left alone.
    bool removePhoto(const QString& path);
    bool photoExists(const QString& path) const;
    std::optional<QByteArray> readPhoto(const QString& path) const;

private:
    FileSystem* m_files;
    StoredQueue m_queue;
};
