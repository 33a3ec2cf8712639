/*
 * Keeps the three entries of the change-password dialog, checks them in a fixed order, and clears
 * them whenever the dialog closes. Each setter emits entriesChanged only on a real change.
 * refuse() writes the first reason into the inherited form's error text, and openNew() clears the
 * entries before opening.
 */
#include "password_form.h"

#include "data/password_policy.h"

PasswordForm::PasswordForm(QObject* parent)
    : FormState({QStringLiteral("Alterar Senha"), QStringLiteral("Alterar Senha"), QStringLiteral("Alterar Senha"),
                 QStringLiteral("Alterar Senha"), QString()},
                parent)
{
}

QString PasswordForm::tooShortMessage(bool administrator)
{
    return PasswordPolicy::tooShortMessage(administrator);
}

std::optional<QString> PasswordForm::validationError(const QString& current, const QString& newPassword,
                                                     const QString& confirmation, bool administrator)
{
    // The order decides which single reason is shown: a too-short new password with a differing
    // confirmation and an empty current password reports only the length rule.
    if (!PasswordPolicy::isLongEnough(newPassword, administrator))
        return tooShortMessage(administrator);
    if (confirmation != newPassword)
        return mismatchMessage();
    if (current.isEmpty())
        return currentMissingMessage();
    return std::nullopt;
}

void PasswordForm::setCurrentPassword(const QString& text)
{
    if (text == m_current)
        return;
    m_current = text;
    Q_EMIT entriesChanged();
}

void PasswordForm::setNewPassword(const QString& text)
{
    if (text == m_new)
        return;
    m_new = text;
    Q_EMIT entriesChanged();
}

void PasswordForm::setConfirmation(const QString& text)
{
    if (text == m_confirmation)
        return;
    m_confirmation = text;
    Q_EMIT entriesChanged();
}

void PasswordForm::openNew()
{
    closed();
    open(true);
}

bool PasswordForm::refuse()
{
    const std::optional<QString> error = validationError(m_current, m_new, m_confirmation, m_administrator);
    // An empty error text clears a reason left over from an earlier attempt.
    setErrorText(error.value_or(QString()));
    return error.has_value();
}

void PasswordForm::closed()
{
    // Returning early keeps entriesChanged from firing when nothing was typed.
    if (m_current.isEmpty() && m_new.isEmpty() && m_confirmation.isEmpty())
        return;
    m_current.clear();
    m_new.clear();
    m_confirmation.clear();
    Q_EMIT entriesChanged();
}
