#pragma once

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <chrono>
#include <optional>

class AppPackage;
class QNetworkAccessManager;
struct AppConfig;

// The kind of installer a published update carries.
enum class UpdatePlatform { windows };

// A published update that is newer than the installed application.
class UpdateInfo
{
    Q_GADGET
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString currentVersion READ currentVersion CONSTANT)
    Q_PROPERTY(QString downloadUrl READ downloadUrl CONSTANT)
    // Empty when the feed gave no digest.
    Q_PROPERTY(QString sha256 READ sha256Text CONSTANT)
    // Null when the feed gave no size.
    Q_PROPERTY(QVariant size READ sizeVariant CONSTANT)
    Q_PROPERTY(QString platform READ platformName CONSTANT)
    // Why this update must not be installed (its feed is not signed by the publisher, its download
    // address is not https); empty for an update that may be installed.
    Q_PROPERTY(QString refusal READ refusal CONSTANT)

public:
    UpdateInfo() = default;
    UpdateInfo(QString version, QString currentVersion, QString downloadUrl, std::optional<QString> sha256,
               std::optional<qint64> size, UpdatePlatform platform = UpdatePlatform::windows)
        : m_version(std::move(version)), m_currentVersion(std::move(currentVersion)),
          m_downloadUrl(std::move(downloadUrl)), m_sha256(std::move(sha256)), m_size(size), m_platform(platform)
    {
    }

    QString version() const { return m_version; }
    QString currentVersion() const { return m_currentVersion; }
    QString downloadUrl() const { return m_downloadUrl; }
    std::optional<QString> sha256() const { return m_sha256; }
    std::optional<qint64> size() const { return m_size; }
    UpdatePlatform platform() const { return m_platform; }

    QString sha256Text() const { return m_sha256.value_or(QString()); }
    QVariant sizeVariant() const { return m_size ? QVariant(*m_size) : QVariant(); }
    QString platformName() const { return QStringLiteral("windows"); }
    QString refusal() const { return m_refusal; }
    UpdateInfo refusedBecause(QString reason) const
    {
        UpdateInfo refused = *this;
        refused.m_refusal = std::move(reason);
        return refused;
    }

    bool operator==(const UpdateInfo&) const = default;

private:
    QString m_version;
    QString m_currentVersion;
    QString m_downloadUrl;
    std::optional<QString> m_sha256;
    std::optional<qint64> m_size;
    UpdatePlatform m_platform = UpdatePlatform::windows;
    QString m_refusal;
};

Q_DECLARE_METATYPE(UpdateInfo)

// Tells whether a newer version has been published: reads the version feed from the primary
// address, then the mirror, and compares it with the installed version. Never fails: every
// failure counts as "no update". A feed is believed only when its detached signature
// ("<feed>.sig", see update_signature.h) verifies with the publisher's key; feeds are fetched only
// over https (plain http to this machine only). A newer version claimed by a feed that is not
// believed comes back refused, so that the update screen can say why nothing is installed.
class UpdateService : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kFeedTimeout{8000};
    // Installed version assumed when the package information cannot be read.
    static inline const QString kFallbackVersion = QStringLiteral("1.0.0");

    // feedAddresses are tried in order; empty ones are skipped. An address ending in ".json" is the
    // feed itself, any other gets "/version.json" appended.
    UpdateService(QNetworkAccessManager* network, const AppPackage* package, QStringList feedAddresses,
                  QString publicKey, QObject* parent = nullptr);

    static inline const QString kUnsignedFeed =
        QStringLiteral("A atualizacao publicada foi recusada: a assinatura do arquivo de versao nao confere."
                       " Baixe a nova versao apenas pelo site oficial.");
    static inline const QString kInsecureDownload =
        QStringLiteral("A atualizacao foi recusada: o endereco de download nao usa conexao segura (https).");

    // The primary and mirror feed addresses of the installation settings, in that order.
    static QStringList feedAddresses(const AppConfig& config);

    void setFeedTimeout(std::chrono::milliseconds limit) { m_feedTimeout = limit; }

    // An UpdateInfo when a newer installer is published for this platform, otherwise nullopt.
    QCoro::Task<std::optional<UpdateInfo>> checkForUpdate();
    // For QML: resolves to an UpdateInfo, or to null when there is no update.
    Q_INVOKABLE QCoro::QmlTask check();

    // Reads a feed text against the installed version (pure): nullopt for no update, including
    // every malformed feed; an update whose download address is not trusted comes back refused.
    // The signature is checked before, by the caller.
    static std::optional<UpdateInfo> readFeed(const QByteArray& text, const QString& installedVersion);
    // Negative, zero or positive as a is older than, equal to or newer than b, over the first three
    // dot-separated numbers (a missing one counts as 0). nullopt when a part is not a number.
    static std::optional<int> compareVersions(const QString& a, const QString& b);
    // The address fetched for one configured feed address.
    static QString feedUrl(const QString& address);

private:
    QString getCurrentVersion() const;
    QCoro::Task<std::optional<QByteArray>> fetchText(QUrl url);
    QCoro::Task<std::optional<UpdateInfo>> fetchAndRead(QString installed);

    QNetworkAccessManager* m_network;
    const AppPackage* m_package;
    QStringList m_feeds;
    QString m_publicKey;
    std::chrono::milliseconds m_feedTimeout = kFeedTimeout;
};
