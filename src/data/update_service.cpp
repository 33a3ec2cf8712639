/*
 * Looks for a newer Windows installer in published feeds. The check tries each configured feed
 * address in order, fetching the JSON feed and then its detached signature. The first feed whose
 * signature verifies against the public key decides the answer through readFeed. A feed that fails
 * verification is only remembered as a refused update, which is returned when no address yields a
 * signed feed, so the user can see why. readFeed keeps a feed only when its version is newer than
 * the installed one, and turns an untrusted download address into a refused update rather than
 * none.
 */
#include "data/update_service.h"

#include "data/app_config.h"
#include "data/update_signature.h"
#include "models/json.h"
#include "models/json_text.h"
#include "platform/app_package.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

// A version part: decimal digits only (no sign, no spaces, no suffix such as "-beta").
std::optional<qint64> versionPart(const QString& text)
{
    // At most 9 digits keeps every part well inside qint64; an empty or longer part rejects the
    // whole version.
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return text.toLongLong();
}

std::optional<QList<qint64>> versionParts(const QString& version)
{
    QList<qint64> parts;
    // One bad piece rejects the whole string: "1.2.x" and "1..2" give nullopt, and so does an
    // empty string, which splits into one empty piece.
    for (const QString& piece : version.split(QLatin1Char('.'))) {
        const auto n = versionPart(piece);
        if (!n)
            return std::nullopt;
        parts << *n;
    }
    return parts;
}

// Text or absent (null counts as absent); any other type makes the feed unreadable.
std::optional<QString> optionalText(const Json& object, const char* key, bool& ok)
{
    // ok is only ever cleared, so several calls can share it and the caller checks it once.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string()) {
        ok = false;
        return std::nullopt;
    }
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

UpdateService::UpdateService(QNetworkAccessManager* network, const AppPackage* package, QStringList feedAddresses,
                             QString publicKey, QObject* parent)
    : QObject(parent), m_network(network), m_package(package), m_feeds(std::move(feedAddresses)),
      m_publicKey(std::move(publicKey))
{
}

QStringList UpdateService::feedAddresses(const AppConfig& config)
{
    // Primary first, then mirror; fetchAndRead tries them in this order and skips blank ones.
    return {config.updateFeedPrimary, config.updateFeedMirror};
}

QString UpdateService::feedUrl(const QString& address)
{
    QString url = address.trimmed();
    if (url.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
        return url;
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url + QStringLiteral("/version.json");
}

std::optional<int> UpdateService::compareVersions(const QString& a, const QString& b)
{
    const auto left = versionParts(a);
    const auto right = versionParts(b);
    if (!left || !right)
        return std::nullopt;
    for (int i = 0; i < 3; ++i) {
        const qint64 x = i < left->size() ? left->at(i) : 0;
        const qint64 y = i < right->size() ? right->at(i) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

std::optional<UpdateInfo> UpdateService::readFeed(const QByteArray& text, const QString& installedVersion)
{
    try {
        const Json feed = JsonText::parse(std::string_view(text.constData(), size_t(text.size())));
        if (!feed.is_object())
            return std::nullopt;
        bool ok = true;
        const auto version = optionalText(feed, "version", ok);
        // Read only to check its type: a non-text value makes the feed unreadable although the
        // value is unused.
        optionalText(feed, "download_url_android", ok);
        const auto downloadUrl = optionalText(feed, "download_url", ok);
        if (!ok || !version || !downloadUrl)
            return std::nullopt;

        const auto order = compareVersions(*version, installedVersion);
        // An equal, older or incomparable version gives no update, so a malformed installed
        // version hides every update.
        if (!order || *order <= 0)
            return std::nullopt;

        auto sha256 = optionalText(feed, "sha256", ok);
        optionalText(feed, "release_notes", ok);
        std::optional<qint64> size;
        if (const auto it = feed.find("size"); it != feed.end() && !it->is_null()) {
            // A whole number of bytes; 12.5 or "12" make the feed unreadable.
            if (!it->is_number_integer() || (it->is_number_unsigned() && it->get<std::uint64_t>() > INT64_MAX))
                return std::nullopt;
            // The checks above ensure an integer within qint64's range, so this conversion is
            // exact.
            size = it->get<qint64>();
            if (*size < 0)
                return std::nullopt;
        }
        // The sha256 or release_notes reads may have cleared ok.
        if (!ok)
            return std::nullopt;

        // The installer is fetched and offered in the browser: only a web address will do.
        const QUrl url(*downloadUrl, QUrl::StrictMode);
        // Relative addresses, host-less URLs and other schemes make the feed unreadable; plain
        // http passes here and meets isTrustedAddress below.
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
            return std::nullopt;
        // A digest that is not 64 hexadecimal digits never matches: the install is then refused with
        // the integrity message instead of the update being hidden.
        if (sha256)
            *sha256 = sha256->trimmed();

        // The digest is stored trimmed but not validated; the installer's verify compares it.
        const UpdateInfo info(*version, installedVersion, *downloadUrl, sha256, size, UpdatePlatform::windows);
        // Shown, not hidden: the user learns why the published version is not installed.
        if (!UpdateSignature::isTrustedAddress(url))
            return info.refusedBecause(kInsecureDownload);
        return info;
    } catch (const std::exception&) {
        // A parse error or a type mismatch thrown by the JSON library reads as no update.
        return std::nullopt;
    }
}

QString UpdateService::getCurrentVersion() const
{
    // A missing or blank package version falls back to kFallbackVersion.
    if (m_package) {
        if (const auto v = m_package->installedVersion(); v && !v->trimmed().isEmpty())
            return v->trimmed();
    }
    return kFallbackVersion;
}

QCoro::Task<std::optional<QByteArray>> UpdateService::fetchText(QUrl url)
{
    // Read for each request: the limit in force when that request goes out.
    const std::chrono::milliseconds limit = m_feedTimeout;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // A redirect never leaves https for plain http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_network->get(request);
    // The limit is for the whole exchange, not for silence on the line.
    QTimer::singleShot(limit, reply, [reply] { reply->abort(); });
    // The single-shot uses the reply as its context, so it does nothing once the reply has been
    // deleted.
    co_await reply;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A timed-out abort or any non-200 status gives nullopt; the body is read only for a good
    // answer.
    const bool good = reply->error() == QNetworkReply::NoError && status == 200;
    const QByteArray body = good ? reply->readAll() : QByteArray();
    reply->deleteLater();
    if (!good)
        co_return std::nullopt;
    co_return body;
}

QCoro::Task<std::optional<UpdateInfo>> UpdateService::fetchAndRead(QString installed)
{
    QPointer<UpdateService> self(this);
    // A copy, so a change to m_feeds during the awaits does not disturb the loop.
    const QStringList feeds = m_feeds;
    std::optional<UpdateInfo> refused;
    for (const QString& address : feeds) {
        if (address.trimmed().isEmpty())
            continue;
        const QUrl url(feedUrl(address));
        if (!UpdateSignature::isTrustedAddress(url)) {
            qWarning("update feed %s skipped: only https addresses are read", qPrintable(url.toDisplayString()));
            continue;
        }
        const std::optional<QByteArray> text = co_await fetchText(url);
        // The service may have been destroyed while the request ran; returning at once avoids
        // touching its members.
        if (!self)
            co_return std::nullopt;
        if (!text)
            continue;
        const std::optional<QByteArray> signature = co_await fetchText(UpdateSignature::signatureUrl(url));
        if (!self)
            co_return std::nullopt;
        // The signature covers the raw bytes and is checked before parsing; a verified feed ends
        // the search even when readFeed finds no newer version.
        if (signature && UpdateSignature::verify(*text, *signature, m_publicKey))
            co_return readFeed(*text, installed);
        // Not the publisher's feed: the next address may still serve the genuine one.
        if (!refused) {
            // Only the first unsigned feed that reads as a newer update is kept; later ones do not
            // replace it.
            if (const std::optional<UpdateInfo> claimed = readFeed(*text, installed))
                refused = claimed->refusedBecause(kUnsignedFeed);
        }
    }
    // nullopt when no feed could be read or none offered an update; a refused update when only
    // unsigned feeds offered one.
    co_return refused;
}

QCoro::Task<std::optional<UpdateInfo>> UpdateService::checkForUpdate()
{
    try {
        // Without a network manager, or with a package that does not run published installers, no
        // feed is fetched.
        if (!m_network || (m_package && !m_package->runsPublishedInstallers()))
            co_return std::nullopt;
        const QString installed = getCurrentVersion();
        co_return co_await fetchAndRead(installed);
    } catch (...) {
        // Any exception during the check resolves to no update.
        co_return std::nullopt;
    }
}

QCoro::QmlTask UpdateService::check()
{
    // The coroutine takes a QPointer by value instead of capturing this, so a service destroyed in
    // the meantime yields an empty QVariant; otherwise the result is the UpdateInfo wrapped in a
    // QVariant, or empty when there is no update.
    auto task = [](QPointer<UpdateService> self) -> QCoro::Task<QVariant> {
        if (!self)
            co_return QVariant();
        const auto info = co_await self->checkForUpdate();
        co_return info ? QVariant::fromValue(*info) : QVariant();
    };
    return task(QPointer<UpdateService>(this));
}
