#include "data/auth_service.h"

#include "data/api_exception.h"
#include "data/api_service.h"
#include "platform/credential_store.h"
#include "platform/preferences_store.h"

#include <QCoroTimer>
#include <QTimer>

#include <coroutine>
#include <utility>
#include <vector>

namespace {

// Reads the sign-in answer completely before anything is stored, so that an answer that cannot
// be read leaves no token behind.
struct SignInAnswer
{
    std::optional<QString> token;
    std::optional<QString> refreshToken;
    AppUser user;
};

std::optional<QString> optionalText(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw RecordFormatError(std::string("sign-in answer: ") + key);
    return toQString(it->get<std::string>());
}

QString requiredText(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        throw RecordFormatError(std::string("sign-in answer: ") + key);
    return toQString(it->get<std::string>());
}

SignInAnswer readSignIn(const std::optional<Json>& answer)
{
    if (!answer || !answer->is_object())
        throw RecordFormatError("sign-in answer is not an object");
    const Json& j = *answer;
    SignInAnswer out;
    out.token = optionalText(j, "token");
    out.refreshToken = optionalText(j, "refreshToken");
    const std::optional<QString> role = optionalText(j, "role");

    std::optional<int> driverId;
    if (const auto d = j.find("driverId"); d != j.end() && !d->is_null()) {
        if (!d->is_number_integer())
            throw RecordFormatError("sign-in answer: driverId");
        driverId = d->get<int>();
    }
    const auto userId = j.find("userId");
    if (userId == j.end() || !userId->is_number_integer())
        throw RecordFormatError("sign-in answer: userId");

    out.user = AppUser(userId->get<int>(), requiredText(j, "name"), requiredText(j, "email"),
                       userRoleFromServer(role.value_or(QStringLiteral("ADMIN"))), driverId);
    return out;
}

// Asks the server to end the session, then ends the caller's wait early. Offline or refused, the
// device is signed out all the same.
QCoro::Task<void> postLogout(QPointer<ApiService> api, Json body, QPointer<QTimer> wait)
{
    try {
        if (api)
            co_await api->post(QStringLiteral("/api/auth/logout"), body);
    } catch (const std::exception&) {
    }
    if (wait && wait->isActive())
        wait->start(0);
}

// Sign-out never waits longer than this for the server's answer.
constexpr std::chrono::milliseconds kLogoutServerWait{3000};

} // namespace

// A running refresh that later callers wait for.
struct AuthService::RefreshFlight
{
    bool finished = false;
    bool refreshed = false;
    std::vector<std::coroutine_handle<>> waiting;

    // co_await on it gives the flight's outcome. It holds the flight itself, not a reference:
    // the awaiter may be copied into the coroutine frame.
    struct Wait
    {
        std::shared_ptr<RefreshFlight> flight;

        bool await_ready() const noexcept { return flight->finished; }
        void await_suspend(std::coroutine_handle<> caller) { flight->waiting.push_back(caller); }
        bool await_resume() const noexcept { return flight->refreshed; }
    };

    void finish(bool outcome)
    {
        finished = true;
        refreshed = outcome;
        for (std::coroutine_handle<> caller : std::exchange(waiting, {}))
            caller.resume();
    }
};

AuthService::AuthService(ApiService* api, PreferencesStore* preferences, CredentialStore* credentials,
                         QObject* parent)
    : QObject(parent), m_api(api), m_preferences(preferences), m_credentials(credentials)
{
}

QCoro::Task<AppUser> AuthService::login(QString email, QString password)
{
    QPointer<AuthService> self(this);
    ++m_session;
    m_refreshing.reset();
    Json body = Json::object();
    body["email"] = toStdString(email);
    body["password"] = toStdString(password);
    const std::optional<Json> raw = co_await m_api->post(QStringLiteral("/api/auth/login"), body);
    if (!self || !m_api)
        throw ApiException(0, QStringLiteral("Entrada cancelada."));

    SignInAnswer answer;
    try {
        answer = readSignIn(raw);
    } catch (const RecordFormatError&) {
        m_api->setToken(std::nullopt);
        throw RecordFormatError("Resposta invalida do servidor ao entrar.");
    }

    if (answer.token) {
        m_api->setToken(answer.token);
        co_await m_credentials->write(kTokenKey, *answer.token);
        if (answer.refreshToken)
            co_await m_credentials->write(kRefreshTokenKey, *answer.refreshToken);
    }
    if (!self)
        throw ApiException(0, QStringLiteral("Entrada cancelada."));

    bool saved = true;
    try {
        save(answer.user);
    } catch (const std::exception&) {
        saved = false;
    }
    if (!saved) {
        // A session that cannot be saved must not leave its tokens behind.
        if (m_api)
            m_api->setToken(std::nullopt);
        co_await m_credentials->remove(kTokenKey);
        co_await m_credentials->remove(kRefreshTokenKey);
        throw ApiException(0, QStringLiteral("Nao foi possivel salvar a sessao neste dispositivo."));
    }
    co_return answer.user;
}

QCoro::Task<bool> AuthService::tryRefresh()
{
    std::shared_ptr<RefreshFlight> flight = m_refreshing;
    if (!flight) {
        flight = std::make_shared<RefreshFlight>();
        m_refreshing = flight;
        runRefresh(flight);
    }
    // The flight may end after this service is gone; nothing of it is touched past this point.
    RefreshFlight::Wait wait{flight};
    const bool refreshed = co_await wait;
    co_return refreshed;
}

QCoro::Task<void> AuthService::runRefresh(std::shared_ptr<RefreshFlight> flight)
{
    QPointer<AuthService> self(this);
    bool refreshed = false;
    try {
        refreshed = co_await refreshAccessToken();
    } catch (...) {
        // tryRefresh never fails: its waiters get false.
    }
    if (self && m_refreshing == flight)
        m_refreshing.reset();
    flight->finish(refreshed);
}

QCoro::Task<bool> AuthService::refreshAccessToken()
{
    QPointer<AuthService> self(this);
    const quint64 session = m_session;
    const std::optional<QString> refreshToken = co_await m_credentials->read(kRefreshTokenKey);
    if (!self || !refreshToken || refreshToken->isEmpty())
        co_return false;

    for (int attempt = 0; attempt < kRefreshAttempts; ++attempt) {
        if (attempt > 0) {
            co_await QCoro::sleepFor(m_retryDelay);
            if (!self)
                co_return false;
        }
        if (!m_api)
            co_return false;

        Json body = Json::object();
        body["refreshToken"] = toStdString(*refreshToken);
        bool serverAnswered = false;
        std::optional<QString> accessToken;
        std::optional<QString> rotatedRefreshToken;
        bool gotAnswer = false;
        try {
            const std::optional<Json> answer = co_await m_api->post(QStringLiteral("/api/auth/refresh"), body);
            gotAnswer = true;
            if (answer) {
                const Json& j = *answer;
                if (!j.is_object())
                    throw RecordFormatError("refresh answer is not an object");
                const auto it = j.find("accessToken");
                if (it != j.end() && !it->is_null())
                    accessToken = toQString(it->get<std::string>());
                // Servers that rotate refresh tokens send the next one here; the one we sent
                // is then spent.
                const auto next = j.find("refreshToken");
                if (next != j.end() && next->is_string() && !next->get_ref<const std::string&>().empty())
                    rotatedRefreshToken = toQString(next->get<std::string>());
            }
        } catch (const ApiException& e) {
            serverAnswered = e.statusCode() != 0;
            gotAnswer = false;
        } catch (const std::exception&) {
            gotAnswer = false;
        }
        if (!self)
            co_return false;
        if (serverAnswered)
            co_return false;
        if (!gotAnswer)
            continue;
        if (!accessToken)
            co_return false;
        // A sign-out or a new sign-in while we waited makes this token stale: never bring it back.
        if (session != m_session || !m_api)
            co_return false;
        m_api->setToken(accessToken);
        co_await m_credentials->write(kTokenKey, *accessToken);
        if (rotatedRefreshToken)
            co_await m_credentials->write(kRefreshTokenKey, *rotatedRefreshToken);
        co_return true;
    }
    co_return false;
}

QCoro::Task<std::optional<AppUser>> AuthService::loadSaved()
{
    QPointer<AuthService> self(this);
    // Without a saved user there is nothing to restore whatever the credential store holds, and
    // the start-up does not wait on the store (a keyring may be slow to answer or absent).
    if (!m_preferences->getString(kUserKey))
        co_return std::nullopt;
    const CredentialRead read = co_await m_credentials->readEntry(kTokenKey);
    if (!self)
        co_return std::nullopt;
    const std::optional<QString> savedUser = m_preferences->getString(kUserKey);
    if (!savedUser)
        co_return std::nullopt;
    // A locked or silent keychain says nothing about the session: keep it for a later start, and
    // let the user sign in again meanwhile (the root offers the saved e-mail).
    if (read.status == CredentialRead::Status::unavailable)
        co_return std::nullopt;

    const std::optional<QString> token =
        read.status == CredentialRead::Status::found ? std::optional<QString>(read.value) : std::nullopt;
    if (!token || token->isEmpty()) {
        m_preferences->remove(kUserKey);
        if (m_api)
            m_api->setToken(std::nullopt);
        co_await m_credentials->remove(kTokenKey);
        co_await m_credentials->remove(kRefreshTokenKey);
        co_return std::nullopt;
    }

    if (m_api)
        m_api->setToken(token);

    std::optional<AppUser> user;
    try {
        user = AppUser::fromSavedJson(Json::parse(toStdString(*savedUser)));
    } catch (const std::exception&) {
        co_return std::nullopt;
    }

    if (user->role() != UserRole::driver)
        co_return user;

    const AppUser resolved = co_await resolveDriverFromServer(*user);
    if (!self)
        co_return resolved;
    if (resolved.driverId() != user->driverId()) {
        try {
            save(resolved);
        } catch (const std::exception&) {
            // The restore still succeeds; the next restore asks the server again.
        }
    }
    co_return resolved;
}

QCoro::Task<void> AuthService::logout()
{
    QPointer<AuthService> self(this);
    ++m_session;
    m_refreshing.reset();
    if (m_api)
        m_api->setToken(std::nullopt);
    m_preferences->remove(kUserKey);
    const std::optional<QString> refreshToken = co_await m_credentials->read(kRefreshTokenKey);
    if (!self)
        co_return;
    co_await m_credentials->remove(kTokenKey);
    co_await m_credentials->remove(kRefreshTokenKey);
    if (!self || !m_api || !refreshToken || refreshToken->isEmpty())
        co_return;
    // A copied token must not outlive the sign-out on the server either; but the sign-out on this
    // device is complete already, so it waits for the server only briefly.
    Json body = Json::object();
    body["refreshToken"] = toStdString(*refreshToken);
    auto* wait = new QTimer(this);
    wait->setSingleShot(true);
    wait->start(kLogoutServerWait);
    postLogout(m_api, body, wait);
    co_await wait;
    if (self)
        wait->deleteLater();
}

std::optional<QString> AuthService::savedEmail() const
{
    const std::optional<QString> savedUser = m_preferences->getString(kUserKey);
    if (!savedUser)
        return std::nullopt;
    try {
        return AppUser::fromSavedJson(Json::parse(toStdString(*savedUser))).email();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void AuthService::save(const AppUser& user)
{
    m_preferences->setString(kUserKey, toQString(user.toJson().dump()));
}

QCoro::Task<AppUser> AuthService::resolveDriverFromServer(AppUser user)
{
    if (!m_api)
        co_return user;
    try {
        const Json answer = co_await m_api->get(QStringLiteral("/api/drivers/me"));
        if (answer.is_object()) {
            const auto id = answer.find("id");
            if (id != answer.end() && id->is_number_integer())
                co_return user.copyWith(id->get<int>());
        }
    } catch (const std::exception&) {
        // No connection, error status or wrong shape: keep the saved user.
    }
    co_return user;
}
