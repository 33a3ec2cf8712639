#pragma once

#include "data/store/app_store.h"
#include "models/app_user.h"
#include "password_form.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class ApiException;

// State of "Meu Perfil": who is signed in, and the change of their own password in its form. A
// change that went through is said with `message`; a refused one stays in the form.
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
    Q_PROPERTY(PasswordForm* passwordForm READ passwordForm CONSTANT)

public:
    explicit ProfilePageState(QObject* parent = nullptr);

    // ---- Rules ---------------------------------------------------------------------------------
    static QString successMessage() { return QStringLiteral("Senha alterada com sucesso!"); }
    static QString failureMessage() { return QStringLiteral("Erro ao alterar senha. Verifique os dados."); }
    // What a failed call shows: the server's own words when it refused the change as such (a wrong
    // current password, a password it does not accept), the fixed text otherwise.
    static QString failureText(const ApiException& error);

    // ---- Properties ----------------------------------------------------------------------------
    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    const AppUser& user() const { return m_user; }
    void setUser(const AppUser& user);
    QVariant userForQml() const { return QVariant::fromValue(m_user); }
    void setUserFromQml(const QVariant& user);
    QString name() const { return m_user.name(); }
    QString email() const { return m_user.email(); }
    QString initial() const { return m_user.initial(); }
    QString roleLabel() const { return userRoleLabel(m_user.role()); }
    PasswordForm* passwordForm() { return &m_passwordForm; }

    // ---- Actions -------------------------------------------------------------------------------
    // The form's confirm button: refused entries stay in the form with the reason; a failed call
    // keeps the form open with failureText; a change that went through closes it.
    Q_INVOKABLE void changePassword();
    // True when the server accepted the change.
    QCoro::Task<bool> changePasswordTask();

Q_SIGNALS:
    void storeChanged();
    void userChanged();
    // The outcome of the change, for the snack bar.
    void message(const QString& text);

private:
    QCoro::Task<void> sendPassword(QPointer<AppStore> store, int userId, QString current, QString next);

    QPointer<AppStore> m_store;
    AppUser m_user;
    PasswordForm m_passwordForm;
};
