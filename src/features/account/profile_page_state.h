#pragma once

#include "data/store/app_store.h"
#include "models/app_user.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class ApiException;

// State of "Meu Perfil": who is signed in, and the change of their own password (the current one,
// the new one and its confirmation), with the one message the last attempt left.
class ProfilePageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    // The signed-in user: an AppUser, or a map with its fields.
    Q_PROPERTY(QVariant user READ userForQml WRITE setUserFromQml NOTIFY userChanged)
    Q_PROPERTY(QString name READ name NOTIFY userChanged)
    Q_PROPERTY(QString email READ email NOTIFY userChanged)
    Q_PROPERTY(QString initial READ initial NOTIFY userChanged)
    Q_PROPERTY(QString roleLabel READ roleLabel NOTIFY userChanged)
    Q_PROPERTY(QString currentPassword READ currentPassword WRITE setCurrentPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString confirmation READ confirmation WRITE setConfirmation NOTIFY fieldsChanged)
    // Empty when there is none; `success` tells its look.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool success READ success NOTIFY messageChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit ProfilePageState(QObject* parent = nullptr);

    // ---- Rules ---------------------------------------------------------------------------------
    static QString tooShortMessage() { return QStringLiteral("A nova senha deve ter pelo menos 6 caracteres."); }
    static QString mismatchMessage() { return QStringLiteral("As senhas nao conferem."); }
    static QString currentMissingMessage() { return QStringLiteral("Informe a senha atual."); }
    static QString successMessage() { return QStringLiteral("Senha alterada com sucesso!"); }
    static QString failureMessage() { return QStringLiteral("Erro ao alterar senha. Verifique os dados."); }
    // Why the three fields cannot be sent (the first reason), or none.
    static std::optional<QString> validationError(const QString& current, const QString& newPassword,
                                                  const QString& confirmation);
    // What a failed call shows: the server's own words when it refused the change as such (a wrong
    // current password, a password it does not accept), the fixed text otherwise.
    static QString failureText(const ApiException& error);
    static bool isSuccessMessage(const QString& message) { return message.contains(QStringLiteral("sucesso")); }
    static QString roleLabelFor(UserRole role);
    // The first letter of the trimmed name in upper case; "U" for an empty name.
    static QString initialFor(const QString& name);

    // ---- Properties ----------------------------------------------------------------------------
    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    const AppUser& user() const { return m_user; }
    void setUser(const AppUser& user);
    QVariant userForQml() const { return QVariant::fromValue(m_user); }
    void setUserFromQml(const QVariant& user);
    QString name() const { return m_user.name(); }
    QString email() const { return m_user.email(); }
    QString initial() const { return initialFor(m_user.name()); }
    QString roleLabel() const { return roleLabelFor(m_user.role()); }
    QString currentPassword() const { return m_current; }
    void setCurrentPassword(const QString& text);
    QString newPassword() const { return m_new; }
    void setNewPassword(const QString& text);
    QString confirmation() const { return m_confirmation; }
    void setConfirmation(const QString& text);
    QString message() const { return m_message; }
    bool success() const { return isSuccessMessage(m_message); }
    bool busy() const { return m_busy; }

    // ---- Actions -------------------------------------------------------------------------------
    Q_INVOKABLE void changePassword();
    // True when the server accepted the change.
    QCoro::Task<bool> changePasswordTask();

Q_SIGNALS:
    void storeChanged();
    void userChanged();
    void fieldsChanged();
    void messageChanged();
    void busyChanged();

private:
    void setMessage(const QString& message);
    void setBusy(bool busy);

    QPointer<AppStore> m_store;
    AppUser m_user;
    QString m_current;
    QString m_new;
    QString m_confirmation;
    QString m_message;
    bool m_busy = false;
};
