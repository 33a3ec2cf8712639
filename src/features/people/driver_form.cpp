#include "driver_form.h"

#include "data/api_exception.h"

#include <QRegularExpression>
#include <exception>

namespace {

QString failureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido");
    }
}

} // namespace

DriverForm::DriverForm(Kind kind, QObject* parent) : QObject(parent), m_kind(kind) {}

std::optional<QString> DriverForm::refusal(Kind kind, bool isNew, bool createAccess, const QString& name,
                                           const QString& email, const QString& password)
{
    const bool withAccess = isNew && (kind == Kind::WithAccess || createAccess);
    if (kind == Kind::WithAccess) {
        if (name.trimmed().isEmpty() || email.trimmed().isEmpty() || password.isEmpty())
            return QStringLiteral("Preencha nome, email e senha.");
    } else {
        if (name.trimmed().isEmpty())
            return QString();
        if (withAccess && (email.trimmed().isEmpty() || password.isEmpty()))
            return QStringLiteral("Preencha o email e a senha de acesso.");
    }
    if (!withAccess)
        return std::nullopt;
    if (!plausibleEmail(email.trimmed()))
        return QStringLiteral("Email de acesso invalido.");
    if (password.trimmed().isEmpty() || password.size() < kMinPasswordLength)
        return QStringLiteral("A senha deve ter pelo menos %1 caracteres.").arg(kMinPasswordLength);
    return std::nullopt;
}

bool DriverForm::plausibleEmail(const QString& email)
{
    static const QRegularExpression shape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return email.size() <= 200 && shape.match(email).hasMatch();
}

QString DriverForm::title() const
{
    return m_original ? QStringLiteral("Editar motorista") : QStringLiteral("Novo motorista");
}

QString DriverForm::confirmLabel() const
{
    return m_kind == Kind::WithAccess ? QStringLiteral("Criar motorista") : QStringLiteral("Salvar");
}

void DriverForm::setCreateAccess(bool on)
{
    if (on == m_createAccess)
        return;
    m_createAccess = on;
    Q_EMIT changed();
}

void DriverForm::reset()
{
    for (QString* text : {&m_name, &m_document, &m_phone, &m_department, &m_email, &m_password})
        text->clear();
    m_createAccess = false;
    m_hidePassword = true;
    setErrorText(QString());
}

void DriverForm::openNew()
{
    reset();
    m_original.reset();
    m_open = true;
    Q_EMIT openChanged();
    Q_EMIT changed();
}

void DriverForm::openEdit(const Driver& driver)
{
    reset();
    m_original = driver;
    m_name = driver.name();
    m_document = driver.document();
    m_phone = driver.phone();
    m_department = driver.department();
    m_open = true;
    Q_EMIT openChanged();
    Q_EMIT changed();
}

void DriverForm::cancel()
{
    // A save under way ends with the dialog as it is.
    if (!m_saving)
        close();
}

void DriverForm::close()
{
    if (!m_open)
        return;
    m_open = false;
    Q_EMIT openChanged();
}

Driver DriverForm::driver() const
{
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
    in.password = m_password;
    return in;
}

void DriverForm::save()
{
    saveTask();
}

QCoro::Task<bool> DriverForm::saveTask()
{
    if (m_saving || !m_open || !m_store)
        co_return false;
    const std::optional<QString> refused =
        refusal(m_kind, isNew(), m_createAccess, m_name, m_email, m_password);
    if (refused) {
        if (!refused->isEmpty()) {
            setErrorText(*refused);
            Q_EMIT message(*refused);
        }
        co_return false;
    }
    QPointer<DriverForm> self(this);
    QPointer<AppStore> store(m_store);
    setSaving(true);
    setErrorText(QString());
    std::exception_ptr failure;
    try {
        if (isNew() && createAccess()) {
            const NewDriverAccountInput in = accountInput();
            co_await store->createDriverWithUser(in);
        } else {
            const Driver record = driver();
            co_await store->saveDriver(record);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    setSaving(false);
    if (failure) {
        const QString text = failureMessage(failureText(failure));
        setErrorText(text);
        Q_EMIT message(text);
        co_return false;
    }
    const bool withAccess = isNew() && createAccess();
    close();
    if (m_kind == Kind::WithAccess && withAccess)
        Q_EMIT message(createdMessage());
    co_return true;
}

void DriverForm::setSaving(bool saving)
{
    if (saving == m_saving)
        return;
    m_saving = saving;
    Q_EMIT savingChanged();
}

void DriverForm::setErrorText(const QString& text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}
