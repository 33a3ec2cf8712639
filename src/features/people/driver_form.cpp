/*
 * Holds a driver dialog's entries as QML-bound strings, checks them before anything is sent, and
 * turns them into either a Driver record or a new-account input. openNew or openEdit clears the
 * entries, fills them for an edit, emits changed once and opens the dialog; each text setter goes
 * through assign, which emits changed only when the value really differs. The owning page state
 * calls refusal and, on nullopt, sends driver() or accountInput(). Closing the dialog wipes the
 * typed password.
 */
#include "driver_form.h"

#include "data/password_policy.h"

#include <QRegularExpression>
#include <exception>

namespace {

// Both dialog titles, the same confirmation label for new and edit, and the error prefix; only the
// button label depends on the kind.
FormState::Texts textsOf(DriverForm::Kind kind)
{
    const QString confirm = kind == DriverForm::Kind::WithAccess ? QStringLiteral("Criar motorista") : QStringLiteral("Salvar");
    return {QStringLiteral("Novo motorista"), QStringLiteral("Editar motorista"), confirm, confirm, QStringLiteral("Erro: ")};
}

} // namespace

DriverForm::DriverForm(Kind kind, QObject* parent) : FormState(textsOf(kind), parent), m_kind(kind) {}

std::optional<QString> DriverForm::refusal(Kind kind, bool isNew, bool createAccess, const QString& name,
                                           const QString& email, const QString& password)
{
    // An account is only made for a new driver, so an edit never sends one: Register, isNew false,
    // createAccess true gives withAccess false and only the name is checked.
    const bool withAccess = isNew && (kind == Kind::WithAccess || createAccess);
    if (kind == Kind::WithAccess) {
        if (name.trimmed().isEmpty() || email.trimmed().isEmpty() || password.isEmpty())
            return QStringLiteral("Preencha nome, email e senha.");
    } else {
        // An empty string rather than a message: the caller shows nothing and sends nothing for a
        // nameless register entry.
        if (name.trimmed().isEmpty())
            return QString();
        if (withAccess && (email.trimmed().isEmpty() || password.isEmpty()))
            return QStringLiteral("Preencha o email e a senha de acesso.");
    }
    // Without an account there is nothing more to check, so the email and password of a plain
    // driver save are ignored.
    if (!withAccess)
        return std::nullopt;
    // The email is trimmed here just as accountInput trims it, so the check sees the address that
    // is sent.
    if (!plausibleEmail(email.trimmed()))
        return QStringLiteral("Email de acesso invalido.");
    // A driver's account: the server's length rule for drivers.
    if (!PasswordPolicy::isLongEnough(password, false))
        return PasswordPolicy::tooShortMessage(false);
    return std::nullopt;
}

bool DriverForm::plausibleEmail(const QString& email)
{
    static const QRegularExpression shape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    // Addresses over 200 characters are rejected before the pattern is run.
    return email.size() <= 200 && shape.match(email).hasMatch();
}

void DriverForm::setCreateAccess(bool on)
{
    if (on == m_createAccess)
        return;
    m_createAccess = on;
    Q_EMIT changed();
}

void DriverForm::setHidePassword(bool hide)
{
    if (hide == m_hidePassword)
        return;
    m_hidePassword = hide;
    Q_EMIT changed();
}

void DriverForm::assign(QString& field, const QString& value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT changed();
}

void DriverForm::reset()
{
    // Clears the six texts without emitting changed; openNew and openEdit emit once after filling.
    for (QString* text : {&m_name, &m_document, &m_phone, &m_department, &m_email, &m_password})
        text->clear();
    m_createAccess = false;
    m_hidePassword = true;
}

void DriverForm::closed()
{
    // A password typed is not kept past its dialog.
    m_password.clear();
    Q_EMIT changed();
}

void DriverForm::openNew()
{
    reset();
    // No stored driver, so driver() starts from default Data.
    m_original.reset();
    Q_EMIT changed();
    open(true);
}

void DriverForm::openEdit(const Driver& driver)
{
    reset();
    // Kept so driver() carries the stored fields this dialog does not show; email and password
    // stay blank on an edit.
    m_original = driver;
    m_name = driver.name();
    m_document = driver.document();
    m_phone = driver.phone();
    m_department = driver.department();
    Q_EMIT changed();
    open(false);
}

std::optional<QString> DriverForm::refusal() const
{
    // Passes the raw switch; the static check folds the WithAccess kind in itself.
    return refusal(m_kind, isNew(), m_createAccess, m_name, m_email, m_password);
}

Driver DriverForm::driver() const
{
    // With no original, every field the dialog lacks takes Data's default.
    Driver::Data d = m_original ? m_original->data() : Driver::Data{};
    d.name = m_name.trimmed();
    d.document = m_document.trimmed();
    d.phone = m_phone.trimmed();
    d.department = m_department.trimmed();
    return Driver(std::move(d));
}

NewDriverAccountInput DriverForm::accountInput() const
{
    NewDriverAccountInput in;
    in.name = m_name.trimmed();
    in.document = m_document.trimmed();
    in.phone = m_phone.trimmed();
    in.department = m_department.trimmed();
    in.email = m_email.trimmed();
    // The password is sent as typed, untrimmed, the same text refusal checked.
    in.password = m_password;
    return in;
}
