#pragma once

#include "data/api_service.h"
#include "models/app_user.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <chrono>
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
    QCoro::Task<bool> tryRefresh();
    QCoro::Task<std::optional<AppUser>> loadSaved();
    QCoro::Task<void> logout();

private:
    void save(const AppUser& user);
    QCoro::Task<AppUser> resolveDriverFromServer(AppUser user);

    QPointer<ApiService> m_api;
    PreferencesStore* m_preferences;
    CredentialStore* m_credentials;
    std::chrono::milliseconds m_retryDelay{kRefreshRetryDelay};
    // Bumped at sign-in and sign-out; a refresh that finishes in another session is discarded.
    quint64 m_session = 0;
};
