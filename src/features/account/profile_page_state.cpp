#include "profile_page_state.h"

#include "data/api_exception.h"
#include "data/password_policy.h"
#include "signed_in_user.h"

ProfilePageState::ProfilePageState(QObject* parent) : QObject(parent) {}

// ---- Rules --------------------------------------------------------------------------------------

std::optional<QString> ProfilePageState::validationError(const QString& current, const QString& newPassword,
                                                         const QString& confirmation)
{
    if (!PasswordPolicy::isLongEnough(newPassword))
        return tooShortMessage();
    if (confirmation != newPassword)
        return mismatchMessage();
    if (current.isEmpty())
        return currentMissingMessage();
    return std::nullopt;
}

QString ProfilePageState::failureText(const ApiException& error)
{
    // A refusal without words of its own carries the client's "Erro 422", which says nothing more.
    const bool ownWords = !error.message().trimmed().isEmpty() && error.message() != QStringLiteral("Erro 422");
    if (error.statusCode() == 422 && ownWords)
        return error.message();
    return failureMessage();
}

QString ProfilePageState::roleLabelFor(UserRole role)
{
    switch (role) {
    case UserRole::admin:
        return QStringLiteral("Administrador");
    case UserRole::driver:
        return QStringLiteral("Motorista");
    case UserRole::maintenance:
        return QStringLiteral("Manutencao");
    }
    return {};
}

QString ProfilePageState::initialFor(const QString& name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("U") : trimmed.left(1).toUpper();
}

// ---- Properties ---------------------------------------------------------------------------------

void ProfilePageState::setStore(AppStore* store)
{
    if (store == m_store)
        return;
    m_store = store;
    Q_EMIT storeChanged();
}

void ProfilePageState::setUser(const AppUser& user)
{
    if (user == m_user)
        return;
    m_user = user;
    Q_EMIT userChanged();
}

void ProfilePageState::setUserFromQml(const QVariant& user)
{
    setUser(signedInUserFrom(user));
}

void ProfilePageState::setCurrentPassword(const QString& text)
{
    if (text == m_current)
        return;
    m_current = text;
    Q_EMIT fieldsChanged();
}

void ProfilePageState::setNewPassword(const QString& text)
{
    if (text == m_new)
        return;
    m_new = text;
    Q_EMIT fieldsChanged();
}

void ProfilePageState::setConfirmation(const QString& text)
{
    if (text == m_confirmation)
        return;
    m_confirmation = text;
    Q_EMIT fieldsChanged();
}

void ProfilePageState::setMessage(const QString& message)
{
    if (message == m_message)
        return;
    m_message = message;
    Q_EMIT messageChanged();
}

void ProfilePageState::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

// ---- Actions ------------------------------------------------------------------------------------

void ProfilePageState::changePassword()
{
    changePasswordTask();
}

QCoro::Task<bool> ProfilePageState::changePasswordTask()
{
    if (m_busy || !m_store)
        co_return false;
    if (const auto error = validationError(m_current, m_new, m_confirmation)) {
        setMessage(*error);
        co_return false;
    }
    QPointer<ProfilePageState> self(this);
    QPointer<AppStore> store = m_store;
    setBusy(true);
    setMessage(QString());
    QString failure;
    try {
        co_await store->changeOwnPassword(m_user.id(), m_current, m_new);
    } catch (const ApiException& error) {
        failure = failureText(error);
    }
    if (!self)
        co_return false;
    if (failure.isEmpty()) {
        m_current.clear();
        m_new.clear();
        m_confirmation.clear();
        Q_EMIT fieldsChanged();
        setMessage(successMessage());
    } else {
        setMessage(failure);
    }
    setBusy(false);
    co_return failure.isEmpty();
}
