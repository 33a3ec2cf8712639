#pragma once

#include "shared/widgets/form_state.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// "Definir senha": a new password for one account, sent exactly as typed; blanks only and passwords
// shorter than the account's role allows are not taken. For the signed-in user's own account the
// current password is asked too: the server takes one's own new password only with it.
class AccountPasswordForm : public FormState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The accounts page state owns the form")
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(bool hidePassword READ hidePassword WRITE setHidePassword NOTIFY changed)
    // The signed-in user's own account: the current password is asked as well.
    Q_PROPERTY(bool ownAccount READ ownAccount NOTIFY changed)
    Q_PROPERTY(QString currentPassword READ currentPassword WRITE setCurrentPassword NOTIFY changed)
    // "Informe a nova senha para {name}.", or for one's own account the request for both.
    Q_PROPERTY(QString prompt READ prompt NOTIFY changed)
    // The password may be sent ("Salvar senha" enabled).
    Q_PROPERTY(bool acceptable READ acceptable NOTIFY changed)
    // The length rule of the account, shown under the field.
    Q_PROPERTY(QString requirement READ requirement NOTIFY changed)

public:
    explicit AccountPasswordForm(QObject* parent = nullptr);

    static bool accepted(const QString& password, bool administrator);
    static QString requirementFor(bool administrator);
    static QString promptFor(const QString& name) { return QStringLiteral("Informe a nova senha para %1.").arg(name); }
    static QString ownPrompt() { return QStringLiteral("Informe a sua senha atual e a nova senha."); }

    QString password() const { return m_password; }
    void setPassword(const QString& password);
    bool hidePassword() const { return m_hidePassword; }
    void setHidePassword(bool hide);
    bool ownAccount() const { return m_ownAccount; }
    QString currentPassword() const { return m_current; }
    void setCurrentPassword(const QString& password);
    QString prompt() const { return m_ownAccount ? ownPrompt() : promptFor(m_name); }
    bool acceptable() const
    {
        return accepted(m_password, m_administrator) && (!m_ownAccount || !m_current.isEmpty());
    }
    QString requirement() const { return requirementFor(m_administrator); }
    QString userKey() const { return m_userKey; }

    // administrator: the account is an administrator's (a longer password); ownAccount: the
    // account is the signed-in user's.
    void openFor(const QString& userKey, const QString& name, bool administrator, bool ownAccount = false);

Q_SIGNALS:
    void changed();

protected:
    void closed() override;

private:
    QString m_userKey;
    QString m_name;
    QString m_password;
    QString m_current;
    bool m_ownAccount = false;
    bool m_hidePassword = true;
    bool m_administrator = false;
};
