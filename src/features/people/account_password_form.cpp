/*
 * Keeps the typed new and current passwords of the password dialog. openFor records the account
 * and resets the entries. Each setter emits changed on a real change, so prompt, acceptable and
 * requirement are read again. closed wipes both passwords.
 */
#include "account_password_form.h"

#include "data/password_policy.h"

AccountPasswordForm::AccountPasswordForm(QObject* parent)
    : FormState({QStringLiteral("Definir senha"), QStringLiteral("Definir senha"), QStringLiteral("Salvar senha"),
                 QStringLiteral("Salvar senha"), QStringLiteral("Erro: ")},
                parent)
{
}

void AccountPasswordForm::setPassword(const QString& password)
{
    if (password == m_password)
        return;
    m_password = password;
    Q_EMIT changed();
}

void AccountPasswordForm::setHidePassword(bool hide)
{
    if (hide == m_hidePassword)
        return;
    m_hidePassword = hide;
    Q_EMIT changed();
}

bool AccountPasswordForm::accepted(const QString& password, bool administrator)
{
    // The length rule lives in PasswordPolicy and depends on whether the account is an
    // administrator's.
    return PasswordPolicy::isLongEnough(password, administrator);
}

QString AccountPasswordForm::requirementFor(bool administrator)
{
    return administrator ? QStringLiteral("Minimo de %1 caracteres para administradores.")
                               .arg(PasswordPolicy::administratorMinimumLength)
                         : QStringLiteral("Minimo de %1 caracteres.").arg(PasswordPolicy::minimumLength);
}

void AccountPasswordForm::setCurrentPassword(const QString& password)
{
    if (password == m_current)
        return;
    m_current = password;
    Q_EMIT changed();
}

void AccountPasswordForm::openFor(const QString& userKey, const QString& name, bool administrator, bool ownAccount)
{
    m_userKey = userKey;
    m_name = name;
    m_administrator = administrator;
    m_ownAccount = ownAccount;
    // Each opening starts blank with the password hidden, so nothing typed for one account carries
    // over to the next.
    m_password.clear();
    m_current.clear();
    m_hidePassword = true;
    Q_EMIT changed();
    open(false);
}

void AccountPasswordForm::closed()
{
    // The account and its flags stay until the next openFor; only the typed passwords are dropped.
    m_password.clear();
    m_current.clear();
    Q_EMIT changed();
}
