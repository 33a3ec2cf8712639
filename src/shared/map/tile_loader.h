#pragma once

#include "map_projection.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <memory>

class QNetworkAccessManager;
class QNetworkDiskCache;
class QNetworkReply;

// Fetches the raster tiles of every map view: through the application's network manager with the
// application's User-Agent, a few requests at a time, nearest-first, dropping (and aborting) the tiles
// no view wants any more. Fetched tiles are kept in a disk cache of bounded size, so a second visit
// draws from disk, and in a small memory cache of decoded images. Decoding runs on a worker thread.
// A tile that cannot be had is simply never ready: the view shows its background there.
//
// One loader serves the whole application (shared()); without one, maps draw no tiles.
class TileLoader : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxInFlight = 4;
    static constexpr qint64 kDefaultCacheBytes = 100LL * 1024 * 1024;

    // urlTemplate: an address with {z}, {x} and {y}. An address that is not allowed (see
    // isAllowedTemplate) leaves the loader without tiles. cacheDir empty: no disk cache.
    TileLoader(QNetworkAccessManager* network, const QString& urlTemplate, const QString& appId,
               const QString& cacheDir, qint64 cacheBytes = kDefaultCacheBytes, QObject* parent = nullptr);
    ~TileLoader() override;

    static TileLoader* shared();
    static void setShared(TileLoader* loader);

    // https anywhere, plain http only to a loopback host; the template must name {z}, {x} and {y}.
    static bool isAllowedTemplate(const QString& urlTemplate);
    static QString userAgentFor(const QString& appId);

    bool enabled() const { return m_enabled; }
    QUrl tileUrl(const TileKey& key) const;
    QString userAgent() const { return m_userAgent; }
    // Shown in the map's corner: the tile server's host.
    QString attribution() const;

    // The decoded tile, or a null image while it is not (yet) available.
    QImage tile(const TileKey& key) const;
    // The tiles `owner` (a map view) wants now, most wanted first. Anything no owner wants is dropped
    // from the queue and aborted if in flight. An empty list releases the owner.
    void want(const void* owner, const QList<TileKey>& keys);

    int inFlight() const { return static_cast<int>(m_replies.size()); }
    int queued() const { return static_cast<int>(m_queue.size()); }

Q_SIGNALS:
    void tileReady(const TileKey& key);

private:
    void pump();
    void start(const TileKey& key);
    void finished(const TileKey& key, QNetworkReply* reply);
    void decode(const TileKey& key, const QByteArray& bytes);
    bool isWanted(const TileKey& key) const;

    QPointer<QNetworkAccessManager> m_network;
    QString m_template;
    QString m_userAgent;
    bool m_enabled = false;
    std::unique_ptr<QNetworkDiskCache> m_disk;
    QCache<TileKey, QImage> m_images{256};
    QHash<const void*, QList<TileKey>> m_wanted;
    QList<TileKey> m_queue;
    QHash<TileKey, QNetworkReply*> m_replies;
    QSet<TileKey> m_decoding;
    // Tiles that failed in this run: not asked again, the background shows.
    QSet<TileKey> m_failed;
};
