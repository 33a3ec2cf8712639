/*
 * Holds the signed-in user and drives the change of their own password through the embedded
 * PasswordForm. changePasswordTask checks the store, the saving flag and the entries, then passes
 * a request built by sendPassword to the form's submit and awaits the outcome.
 */
#include "profile_page_state.h"

#include "data/api_exception.h"
#include "signed_in_user.h"

#include <stdexcept>

ProfilePageState::ProfilePageState(QObject* parent) : QObject(parent), m_passwordForm(this) {}

// ---- Rules --------------------------------------------------------------------------------------

QString ProfilePageState::failureText(const ApiException& error)
{
    // A refusal without words of its own carries the client's "Erro 422", which says nothing more.
    const bool ownWords = !error.message().trimmed().isEmpty() && error.message() != QStringLiteral("Erro 422");
    // Only a 422 with text of its own passes through: a 422 "Senha atual incorreta" is shown as it
    // is, while a 500 with any text, or a 422 "Erro 422", gives failureMessage().
    if (error.statusCode() == 422 && ownWords)
        return error.message();
    return failureMessage();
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
    // Kept in step here so that refuse() applies the administrator length rule to whoever is
    // signed in.
    m_passwordForm.setAdministrator(user.role() == UserRole::admin);
    Q_EMIT userChanged();
}

void ProfilePageState::setUserFromQml(const QVariant& user)
{
    setUser(signedInUserFrom(user));
}

// ---- Actions ------------------------------------------------------------------------------------

void ProfilePageState::changePassword()
{
    changePasswordTask();
}

QCoro::Task<bool> ProfilePageState::changePasswordTask()
{
    // refuse() runs last, so its reason is written only when a store exists and no save is under
    // way.
    if (!m_store || m_passwordForm.saving() || m_passwordForm.refuse())
        co_return false;
    // The page may be destroyed while the request is awaited, and the guard stops member access
    // after that.
    QPointer<ProfilePageState> self(this);
    // sendPassword takes its arguments by value, so the coroutine keeps its own copies across the
    // suspension.
    QCoro::Task<void> request = sendPassword(m_store, m_user.id(), m_passwordForm.currentPassword(),
                                             m_passwordForm.newPassword());
    const bool changed = co_await m_passwordForm.submit(std::move(request));
    if (!self)
        co_return false;
    if (changed)
        Q_EMIT message(successMessage());
    co_return changed;
}

QCoro::Task<void> ProfilePageState::sendPassword(QPointer<AppStore> store, int userId, QString current, QString next)
{
    // The form shows the failure as it is thrown: the server's own words or the fixed text.
    QString failure;
    try {
        if (!store)
            throw std::runtime_error("no store");
        co_await store->changeOwnPassword(userId, current, next);
        co_return;
    } catch (const ApiException& error) {
        failure = failureText(error);
    } catch (...) {
        failure = failureMessage();
    }
    throw std::runtime_error(failure.toStdString());
}
