#pragma once

#include "data/api_service.h"
#include "models/app_user.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <memory>
#include <optional>

class PreferencesStore;
class CredentialStore;

// Sign-in against the fleet server, the saved session and token refresh.
class AuthService : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kRefreshRetryDelay{5000};
    static constexpr int kRefreshAttempts = 2;

    static inline const QString kTokenKey = QStringLiteral("veloma_token");
    static inline const QString kRefreshTokenKey = QStringLiteral("veloma_refresh_token");
    static inline const QString kUserKey = QStringLiteral("veloma_user");

    AuthService(ApiService* api, PreferencesStore* preferences, CredentialStore* credentials,
                QObject* parent = nullptr);

    ApiService* api() const { return m_api; }
    void setRefreshRetryDelay(std::chrono::milliseconds delay) { m_retryDelay = delay; }

    QCoro::Task<AppUser> login(QString email, QString password);
    // One refresh at a time: a call made while one runs waits for it and gets its outcome, so
    // requests answered 401 together spend the refresh token once.
    QCoro::Task<bool> tryRefresh();
    // None when nothing can be restored. Only a credential store that definitely holds no access
    // token ends the saved session; one that cannot be read leaves everything stored.
    QCoro::Task<std::optional<AppUser>> loadSaved();
    QCoro::Task<void> logout();

    // The e-mail of the saved user, when one is saved and readable (to offer it at sign-in).
    std::optional<QString> savedEmail() const;

private:
    struct RefreshFlight;

    void save(const AppUser& user);
    QCoro::Task<AppUser> resolveDriverFromServer(AppUser user);
    QCoro::Task<void> runRefresh(std::shared_ptr<RefreshFlight> flight);
    QCoro::Task<bool> refreshAccessToken();

    QPointer<ApiService> m_api;
    PreferencesStore* m_preferences;
    CredentialStore* m_credentials;
    std::chrono::milliseconds m_retryDelay{kRefreshRetryDelay};
    // Bumped at sign-in and sign-out; a refresh that finishes in another session is discarded.
    quint64 m_session = 0;
    // The refresh that runs now, for later callers to join; none between refreshes and after a
    // sign-in or sign-out (a new session never joins the previous one's refresh).
    std::shared_ptr<RefreshFlight> m_refreshing;
};
