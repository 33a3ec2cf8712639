/*
 * Keeps a queue of wanted tile keys, runs at most kMaxInFlight downloads from it, and turns each
 * answer into a decoded image in a memory cache of 256 images. Views call want() with their tile
 * lists. want() prunes the queue and the in-flight replies against the union of every owner's
 * list, then pump() starts requests in queue order. start() serves a fresh disk-cache entry
 * directly; otherwise it sends a GET whose finished() stores the body on disk and passes it to
 * decode(). decode() runs on a worker thread and ends in tileReady, or in m_failed for bytes that
 * are not an image.
 */
#include "tile_loader.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtConcurrent/QtConcurrentRun>

namespace {
// A QPointer, so it turns null by itself once the registered loader is destroyed.
QPointer<TileLoader> g_shared;
}

// The loader is enabled only with a network manager and an allowed template. When disabled, it
// makes no disk cache and want() only records owners.
TileLoader::TileLoader(QNetworkAccessManager* network, const QString& urlTemplate, const QString& appId,
                       const QString& cacheDir, qint64 cacheBytes, QObject* parent)
    : QObject(parent), m_network(network), m_template(urlTemplate.trimmed()), m_userAgent(userAgentFor(appId)),
      m_enabled(network && isAllowedTemplate(m_template))
{
    // A disk cache needs an enabled loader, a directory and a positive size; otherwise every tile
    // goes to the network.
    if (m_enabled && !cacheDir.isEmpty() && cacheBytes > 0) {
        m_disk = std::make_unique<QNetworkDiskCache>();
        m_disk->setCacheDirectory(cacheDir);
        m_disk->setMaximumCacheSize(cacheBytes);
    }
}

TileLoader::~TileLoader()
{
    // The hash is copied and cleared first, and each reply is disconnected before abort(), so the
    // finished signal that abort can raise never reaches finished().
    const auto replies = m_replies;
    m_replies.clear();
    for (QNetworkReply* reply : replies) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    // The global is cleared only when it points at this loader, so another registered loader stays
    // shared.
    if (g_shared == this)
        g_shared = nullptr;
}

TileLoader* TileLoader::shared()
{
    return g_shared;
}

void TileLoader::setShared(TileLoader* loader)
{
    g_shared = loader;
}

bool TileLoader::isAllowedTemplate(const QString& urlTemplate)
{
    if (!urlTemplate.contains(QLatin1String("{z}")) || !urlTemplate.contains(QLatin1String("{x}"))
        || !urlTemplate.contains(QLatin1String("{y}")))
        return false;
    QString probe = urlTemplate;
    probe.replace(QLatin1String("{z}"), QLatin1String("0"))
        .replace(QLatin1String("{x}"), QLatin1String("0"))
        .replace(QLatin1String("{y}"), QLatin1String("0"));
    const QUrl url(probe, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    // A host name that is not a literal address gives a null QHostAddress and is refused; only
    // "localhost" passes as a name.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString TileLoader::userAgentFor(const QString& appId)
{
    // An appId that is blank after trimming falls back to "veloma".
    const QString id = appId.trimmed().isEmpty() ? QStringLiteral("veloma") : appId.trimmed();
    return QStringLiteral("VelomaTileMap/1.0 (%1)").arg(id);
}

QUrl TileLoader::tileUrl(const TileKey& key) const
{
    QString text = m_template;
    // Tile {z=3, x=5, y=2} turns ".../{z}/{x}/{y}.png" into ".../3/5/2.png".
    text.replace(QLatin1String("{z}"), QString::number(key.z))
        .replace(QLatin1String("{x}"), QString::number(key.x))
        .replace(QLatin1String("{y}"), QString::number(key.y));
    return QUrl(text);
}

QString TileLoader::attribution() const
{
    if (!m_enabled)
        return {};
    // Any key gives the same host, so tile 0/0/0 is used to build it.
    return tileUrl({0, 0, 0}).host();
}

QImage TileLoader::tile(const TileKey& key) const
{
    // A null image is returned when the tile was never decoded, failed, or was evicted from the
    // 256-image cache.
    const QImage* image = m_images.object(key);
    return image ? *image : QImage();
}

// The lists are kept per owner, so one view releasing its tiles does not cancel tiles another view
// still wants.
void TileLoader::want(const void* owner, const QList<TileKey>& keys)
{
    if (keys.isEmpty())
        m_wanted.remove(owner);
    else
        m_wanted.insert(owner, keys);
    if (!m_enabled)
        return;
    // Out of view: dropped from the queue, aborted in flight.
    m_queue.removeIf([this](const TileKey& k) { return !isWanted(k); });
    // The keys are copied because take() changes m_replies during the loop.
    const QList<TileKey> flying = m_replies.keys();
    for (const TileKey& k : flying) {
        if (isWanted(k))
            continue;
        QNetworkReply* reply = m_replies.take(k);
        // This reply is disconnected before it is aborted, so finished() never sees it. The key is
        // left in no set and can be queued again later.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    // Keys join the queue in the caller's order, which sets the start order. A key that is already
    // decoded, failed, in flight, decoding or queued is skipped.
    for (const TileKey& k : keys) {
        if (m_images.contains(k) || m_failed.contains(k) || m_replies.contains(k) || m_decoding.contains(k)
            || m_queue.contains(k))
            continue;
        m_queue.append(k);
    }
    pump();
}

bool TileLoader::isWanted(const TileKey& key) const
{
    for (const QList<TileKey>& keys : m_wanted)
        if (keys.contains(key))
            return true;
    return false;
}

void TileLoader::pump()
{
    // A disk-cache hit adds nothing to m_replies, so cache hits take no slot. With 10 queued keys,
    // 6 of them on disk, all 6 are handed to decode() and 4 requests go out in one call.
    while (!m_queue.isEmpty() && m_replies.size() < kMaxInFlight) {
        const TileKey key = m_queue.takeFirst();
        start(key);
    }
}

void TileLoader::start(const TileKey& key)
{
    const QUrl url = tileUrl(key);
    if (m_disk) {
        const QNetworkCacheMetaData meta = m_disk->metaData(url);
        // An entry is fresh when its expiration date is missing or lies after the current UTC
        // time.
        const bool fresh = meta.isValid()
                           && (!meta.expirationDate().isValid()
                               || meta.expirationDate() > QDateTime::currentDateTimeUtc());
        if (fresh) {
            // The unique_ptr owns the device returned by data(). If the device is null, the tile
            // goes to the network instead.
            if (std::unique_ptr<QIODevice> device{m_disk->data(url)}) {
                decode(key, device->readAll());
                return;
            }
        }
    }
    // Once the network manager has been destroyed, no request is made and the key is in no set, so
    // a later want() can queue it again.
    if (!m_network)
        return;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, m_userAgent);
    // Redirects to another origin are not followed, and a transfer that stalls for 30 seconds
    // fails.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(30000);
    QNetworkReply* reply = m_network->get(request);
    m_replies.insert(key, reply);
    // The reply is captured so finished() can check that it is still the one registered for this
    // key.
    connect(reply, &QNetworkReply::finished, this, [this, key, reply] { finished(key, reply); });
}

void TileLoader::finished(const TileKey& key, QNetworkReply* reply)
{
    // deleteLater() runs on every path, including replies that are no longer registered.
    reply->deleteLater();
    // A reply that was taken out of m_replies or replaced by another is ignored.
    if (m_replies.value(key) != reply)
        return;
    m_replies.remove(key);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Any network error or status other than 200 puts the tile in m_failed, and pump() refills the
    // freed slot.
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        m_failed.insert(key);
        pump();
        return;
    }
    const QByteArray bytes = reply->readAll();
    if (m_disk) {
        // The loader writes its own cache metadata instead of relying on the server's caching
        // headers.
        QNetworkCacheMetaData meta;
        meta.setUrl(reply->url());
        meta.setSaveToDisk(true);
        meta.setLastModified(QDateTime::currentDateTimeUtc());
        // The server's max-age where given, otherwise a week: map tiles change slowly.
        qint64 maxAge = 7 * 24 * 3600;
        const QByteArray control = reply->rawHeader("Cache-Control");
        // For "public, max-age=3600" the entry expires in 3600 s. The last numeric max-age wins,
        // and a non-numeric one keeps the default of 604800 s.
        for (const QByteArray& part : control.split(',')) {
            const QByteArray item = part.trimmed();
            if (item.startsWith("max-age=")) {
                bool ok = false;
                const qint64 value = item.mid(8).toLongLong(&ok);
                if (ok)
                    maxAge = value;
            }
        }
        meta.setExpirationDate(QDateTime::currentDateTimeUtc().addSecs(maxAge));
        // When prepare() returns no device, the bytes are simply not stored.
        if (QIODevice* device = m_disk->prepare(meta)) {
            device->write(bytes);
            m_disk->insert(device);
        }
    }
    decode(key, bytes);
    pump();
}

void TileLoader::decode(const TileKey& key, const QByteArray& bytes)
{
    // The key stays in m_decoding until the worker finishes, so want() does not queue it again
    // meanwhile.
    m_decoding.insert(key);
    // The watcher is parented to the loader and deletes itself once its result has been read.
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, key] {
        watcher->deleteLater();
        m_decoding.remove(key);
        const QImage image = watcher->result();
        // Bytes that do not decode as an image mark the tile failed, and no signal is sent.
        if (image.isNull()) {
            m_failed.insert(key);
            return;
        }
        // QCache owns the new image and may evict an older one to stay within 256 entries.
        m_images.insert(key, new QImage(image));
        Q_EMIT tileReady(key);
    });
    // The bytes are captured by value, and the conversion to premultiplied ARGB32 also runs on the
    // worker, off the GUI thread.
    watcher->setFuture(QtConcurrent::run([bytes] {
        QImage image = QImage::fromData(bytes);
        if (!image.isNull())
            image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return image;
    }));
}
