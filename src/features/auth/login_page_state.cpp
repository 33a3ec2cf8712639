/*
 * Runs the sign-in page: the two fields, the busy and show-password flags, an optional error text,
 * and the sign-in through AuthService. loginTask validates the trimmed fields, clears the error,
 * marks the page busy, and awaits AuthService::login. It then turns a failure into text by status
 * code, or emits loggedIn with the user. Demonstration accounts become maps with a role-chosen
 * icon, and useDemoAccount copies one into the fields.
 */
#include "login_page_state.h"

#include "data/api_exception.h"
#include "data/api_service.h"
#include "data/auth_service.h"

#include <QVariantMap>
#include "app_theme/app_theme.h"

LoginPageState::LoginPageState(QObject* parent) : QObject(parent) {}

QList<QFont> LoginPageState::pageFonts()
{
    const auto text = [](int pixelSize, QFont::Weight weight) {
        QFont f(AppTheme::fontFamily());
        f.setPixelSize(pixelSize);
        f.setWeight(weight);
        return f;
    };
    QFont icon(AppTheme::iconFamily());
    icon.setPixelSize(20);
    // Heading, lead, labels, field text and the button's label; the icons of the fields and button.
    return {text(24, QFont::Bold), text(14, QFont::Normal), text(14, QFont::DemiBold), text(16, QFont::Medium),
            text(15, QFont::Bold), icon};
}

void LoginPageState::setAuth(AuthService* auth)
{
    if (auth == m_auth)
        return;
    m_auth = auth;
    Q_EMIT authChanged();
}

void LoginPageState::setEmail(const QString& email)
{
    if (email == m_email)
        return;
    m_email = email;
    Q_EMIT emailChanged();
}

void LoginPageState::setPassword(const QString& password)
{
    if (password == m_password)
        return;
    m_password = password;
    Q_EMIT passwordChanged();
}

void LoginPageState::setShowPassword(bool show)
{
    if (show == m_showPassword)
        return;
    m_showPassword = show;
    Q_EMIT showPasswordChanged();
}

void LoginPageState::setDemoAccounts(const QVariantList& accounts)
{
    QVariantList list;
    for (const QVariant& v : accounts) {
        QVariantMap m = v.toMap();
        // Every map gets an icon from its role, replacing any icon it already carried.
        m.insert(QStringLiteral("icon"), demoIcon(m.value(QStringLiteral("role")).toString()));
        list.append(m);
    }
    m_demoAccounts = list;
    Q_EMIT demoAccountsChanged();
}

void LoginPageState::setDemoAccounts(const QList<DemoAccount>& accounts)
{
    QVariantList list;
    for (const DemoAccount& a : accounts) {
        list.append(QVariantMap{{QStringLiteral("label"), a.label},
                                {QStringLiteral("role"), a.role},
                                {QStringLiteral("email"), a.email},
                                {QStringLiteral("password"), a.password}});
    }
    // The typed list goes through the map overload, so icons are added in one place.
    setDemoAccounts(list);
}

QString LoginPageState::buttonText() const
{
    return m_busy ? QStringLiteral("Entrando...") : QStringLiteral("Entrar");
}

std::optional<QString> LoginPageState::validate(const QString& email, const QString& password)
{
    // Whitespace-only values count as empty, so a password of two spaces is refused.
    if (email.trimmed().isEmpty() || password.trimmed().isEmpty())
        return QStringLiteral("Preencha email e senha.");
    return std::nullopt;
}

QString LoginPageState::messageFor(const ApiException& error)
{
    // 401 and 403 both mean wrong credentials; any other status shows the exception's own message.
    if (error.statusCode() == 401 || error.statusCode() == 403)
        return QStringLiteral("Email ou senha incorretos.");
    return error.message();
}

QString LoginPageState::demoIcon(const QString& role)
{
    // Case and surrounding spaces are ignored, so " driver " matches DRIVER; any other role, ADMIN
    // included, gets the administrator icon.
    const QString r = role.trimmed().toUpper();
    if (r == QLatin1String("DRIVER"))
        return QStringLiteral("directions_car");
    if (r == QLatin1String("MAINTENANCE"))
        return QStringLiteral("build");
    return QStringLiteral("admin_panel_settings");
}

void LoginPageState::login()
{
    // The task is started and not awaited; it finishes on its own after its first suspension.
    loginTask();
}

QCoro::Task<void> LoginPageState::loginTask()
{
    // A second press while a sign-in is under way is ignored (the button is disabled too).
    if (m_busy)
        co_return;
    // The trimmed copies are what is sent; the fields themselves keep the typed text.
    const QString email = m_email.trimmed();
    const QString password = m_password.trimmed();
    if (const auto problem = validate(email, password)) {
        setErrorText(problem);
        co_return;
    }
    if (!m_auth) {
        setErrorText(unreachableMessage());
        co_return;
    }

    // One change for the page: the old error goes as the busy state comes.
    setErrorText(std::nullopt);
    setBusy(true);

    QPointer<LoginPageState> self(this);
    std::optional<AppUser> user;
    std::optional<QString> failure;
    try {
        user = co_await m_auth->login(email, password);
    } catch (const ApiException& e) {
        failure = messageFor(e);
    } catch (...) {
        // Any exception that is not an ApiException is shown as the unreachable-server text.
        failure = unreachableMessage();
    }
    if (!self)
        co_return;
    // The error text is set before busy drops, so the button comes back with the reason already
    // shown.
    if (failure)
        setErrorText(failure);
    setBusy(false);
    // loggedIn comes last, after busy is cleared, so receivers see an idle page.
    if (user)
        Q_EMIT loggedIn(*user);
}

void LoginPageState::useDemoAccount(int index)
{
    if (index < 0 || index >= m_demoAccounts.size())
        return;
    const QVariantMap m = m_demoAccounts.at(index).toMap();
    setEmail(m.value(QStringLiteral("email")).toString());
    setPassword(m.value(QStringLiteral("password")).toString());
}

void LoginPageState::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void LoginPageState::setErrorText(std::optional<QString> text)
{
    // nullopt and an empty string differ here: hasError is true for an empty text.
    if (text == m_errorText)
        return;
    m_errorText = std::move(text);
    Q_EMIT errorTextChanged();
}
