#pragma once

#include "data/api_exception.h"
#include "models/json.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>

// Extra per-request options. idempotencyKey is sent as the "Idempotency-Key" header so that a
// resend after a lost answer never makes a second record on the server.
struct RequestOptions
{
    QString idempotencyKey;
};

// The one HTTP client of the application: JSON + bearer headers, a limit on the whole exchange,
// refresh-and-repeat-once on 401/403, error mapping to ApiException, uploads. Requests answered
// 401/403 together each ask onUnauthorized; the handler (AuthService::tryRefresh) joins them into
// one refresh.
class ApiService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString baseUrl READ baseUrl NOTIFY baseUrlChanged)

public:
    using UnauthorizedHandler = std::function<QCoro::Task<bool>()>;

    static constexpr std::chrono::milliseconds kRequestTimeout{30000};

    ApiService(QNetworkAccessManager* network, QString baseUrl, QObject* parent = nullptr);
    ~ApiService() override;

    QString baseUrl() const { return m_baseUrl; }
    void setBaseUrl(const QString& baseUrl);

    std::optional<QString> token() const { return m_token; }
    void setToken(std::optional<QString> token) { m_token = std::move(token); }

    void setOnUnauthorized(UnauthorizedHandler handler) { m_onUnauthorized = std::move(handler); }
    void setRequestTimeout(std::chrono::milliseconds limit) { m_timeout = limit; }

    QNetworkAccessManager* network() const { return m_network; }

    // Decoded JSON of the answer; an empty body fails with a JSON format error.
    QCoro::Task<Json> get(QString path);
    // Decoded JSON, or nullopt when the answer body is empty.
    QCoro::Task<std::optional<Json>> post(QString path, Json body, RequestOptions options = {});
    QCoro::Task<std::optional<Json>> put(QString path, Json body);
    QCoro::Task<std::optional<Json>> del(QString path);
    // Multipart upload to /api/upload; the `url` text of the answer.
    QCoro::Task<QString> uploadFile(QByteArray bytes, QString fileName, RequestOptions options = {});

    // An absolute address for a stored file reference (pure; no instance needed).
    static QString resolveFileUrl(const QString& reference, const std::optional<QString>& baseUrl = std::nullopt);
    // The installation's default server base, used by resolveFileUrl without a base.
    static QString defaultBase();
    static void setDefaultBase(const QString& base);

Q_SIGNALS:
    void baseUrlChanged();

private:
    // One attempt against a base: builds a fresh request (headers, and so the token, read now).
    using RequestFactory = std::function<QNetworkReply*(const QString& base)>;
    struct Response
    {
        int status = 0;
        QByteArray body;
    };

    QCoro::Task<Response> send(QString path, RequestFactory request);
    QCoro::Task<Response> sendWithFallback(RequestFactory request);
    static void check(const Response& response);
    QList<QPair<QByteArray, QByteArray>> headers(bool auth, bool json) const;
    static bool usesAuth(const QString& path);
    QNetworkRequest buildRequest(const QString& base, const QString& path, bool auth, bool json,
                                 const RequestOptions& options) const;
    QStringList candidateBases() const { return {m_baseUrl}; }

    QString m_baseUrl;
    std::optional<QString> m_token;
    UnauthorizedHandler m_onUnauthorized;
    std::chrono::milliseconds m_timeout{kRequestTimeout};
    QPointer<QNetworkAccessManager> m_network;
};
