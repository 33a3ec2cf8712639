/*
 * Holds the set-password dialog's new password and show/hide switch for one account. openFor
 * records the account and name, clears the entry, hides the password and opens the dialog; closing
 * clears the password again. Setters emit changed only when the value really differs.
 */
#include "password_form.h"

PasswordForm::PasswordForm(QObject* parent)
    : FormState({QStringLiteral("Definir senha"), QStringLiteral("Definir senha"), QStringLiteral("Salvar senha"),
                 QStringLiteral("Salvar senha"), QStringLiteral("Erro: ")},
                parent)
{
}

void PasswordForm::setPassword(const QString& password)
{
    if (password == m_password)
        return;
    m_password = password;
    Q_EMIT changed();
}

void PasswordForm::setHidePassword(bool hide)
{
    if (hide == m_hidePassword)
        return;
    m_hidePassword = hide;
    Q_EMIT changed();
}

void PasswordForm::openFor(const QString& userKey, const QString& name)
{
    m_userKey = userKey;
    m_name = name;
    m_password.clear();
    m_hidePassword = true;
    Q_EMIT changed();
    open(false);
}

void PasswordForm::closed()
{
    m_password.clear();
    Q_EMIT changed();
}
