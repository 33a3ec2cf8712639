#pragma once

#include "data/app_config.h"
#include "data/auth_service.h"
#include "models/app_user.h"

#include <QCoroTask>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class ApiException;

// State of the sign-in page: the two fields, the busy and show-password flags, the error text, the
// demonstration accounts and the sign-in itself through AuthService.
class LoginPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The application's AuthService.
    Q_PROPERTY(AuthService* auth READ auth WRITE setAuth NOTIFY authChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool showPassword READ showPassword WRITE setShowPassword NOTIFY showPasswordChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorTextChanged)
    // The accounts as maps: label, role, email, password (as configured) and icon (by role).
    Q_PROPERTY(QVariantList demoAccounts READ demoAccounts WRITE setDemoAccounts NOTIFY demoAccountsChanged)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY busyChanged)

public:
    static constexpr int kWideBreakpoint = 860;

    explicit LoginPageState(QObject* parent = nullptr);

    AuthService* auth() const { return m_auth; }
    void setAuth(AuthService* auth);

    QString email() const { return m_email; }
    void setEmail(const QString& email);
    QString password() const { return m_password; }
    void setPassword(const QString& password);
    bool busy() const { return m_busy; }
    bool showPassword() const { return m_showPassword; }
    void setShowPassword(bool show);
    QString errorText() const { return m_errorText.value_or(QString()); }
    bool hasError() const { return m_errorText.has_value(); }
    QVariantList demoAccounts() const { return m_demoAccounts; }
    void setDemoAccounts(const QVariantList& accounts);
    void setDemoAccounts(const QList<DemoAccount>& accounts);
    QString buttonText() const;

    // The faces the form shows first (family, size and weight), so that they can be opened while
    // the window is still loading. Kept in step with the form's QML by hand: a face missing here is
    // only opened later, when the form is built.
    static QList<QFont> pageFonts();

    // ---- Rules ---------------------------------------------------------------------------------
    // "Preencha email e senha." when either trimmed value is empty; none otherwise.
    static std::optional<QString> validate(const QString& email, const QString& password);
    // The text shown for a failed sign-in.
    static QString messageFor(const ApiException& error);
    static QString unreachableMessage() { return QStringLiteral("Nao foi possivel conectar ao servidor."); }
    // Icon of a demonstration tile by the account's role ("ADMIN", "DRIVER", "MAINTENANCE").
    static QString demoIcon(const QString& role);

    // ---- Actions -------------------------------------------------------------------------------
    // Starts a sign-in with the trimmed fields (button or Enter in the password field).
    Q_INVOKABLE void login();
    // The same, awaitable (tests).
    QCoro::Task<void> loginTask();
    Q_INVOKABLE void toggleShowPassword() { setShowPassword(!m_showPassword); }
    // Fills both fields from the demonstration account; does not sign in.
    Q_INVOKABLE void useDemoAccount(int index);

Q_SIGNALS:
    void authChanged();
    void emailChanged();
    void passwordChanged();
    void busyChanged();
    void showPasswordChanged();
    void errorTextChanged();
    void demoAccountsChanged();
    // The sign-in succeeded (the root's onLogin).
    void loggedIn(const AppUser& user);

private:
    void setBusy(bool busy);
    void setErrorText(std::optional<QString> text);

    QPointer<AuthService> m_auth;
    QString m_email;
    QString m_password;
    bool m_busy = false;
    bool m_showPassword = false;
    std::optional<QString> m_errorText;
    QVariantList m_demoAccounts;
};
