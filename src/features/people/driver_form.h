#pragma once

#include "data/store/app_store.h"
#include "models/driver.h"
#include "shared/widgets/form_state.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

// A driver dialog's entries and their checks. Two kinds: the register's dialog (a new driver, with an
// optional sign-in account, or an edit) and the accounts page's "new driver with access", where the
// account is required. The account is checked against the server's rules before anything is sent;
// the page state that owns the form saves it.
class DriverForm : public FormState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The page state owns the form")
    Q_PROPERTY(bool accessRequired READ accessRequired CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString document READ document WRITE setDocument NOTIFY changed)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY changed)
    Q_PROPERTY(QString department READ department WRITE setDepartment NOTIFY changed)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    // The register's switch "Criar acesso ao app" (always on where the account is required).
    Q_PROPERTY(bool createAccess READ createAccess WRITE setCreateAccess NOTIFY changed)
    // A new driver with an account: the email and password fields are shown.
    Q_PROPERTY(bool withAccess READ withAccess NOTIFY changed)
    Q_PROPERTY(bool hidePassword READ hidePassword WRITE setHidePassword NOTIFY changed)

public:
    enum class Kind
    {
        Register,
        WithAccess
    };


    explicit DriverForm(Kind kind, QObject* parent = nullptr);

    // Why the entries cannot be saved: nullopt when they can, an empty text when the save is
    // silently ignored (no name in the register's dialog), else the message.
    static std::optional<QString> refusal(Kind kind, bool isNew, bool createAccess, const QString& name,
                                          const QString& email, const QString& password);
    static bool plausibleEmail(const QString& email);
    static QString createdMessage() { return QStringLiteral("Motorista e acesso criados."); }
    static QString savedMessage(bool created) { return created ? QStringLiteral("Motorista cadastrado.") : QStringLiteral("Motorista atualizado."); }

    Kind kind() const { return m_kind; }
    bool accessRequired() const { return m_kind == Kind::WithAccess; }
    QString name() const { return m_name; }
    void setName(const QString& v) { assign(m_name, v); }
    QString document() const { return m_document; }
    void setDocument(const QString& v) { assign(m_document, v); }
    QString phone() const { return m_phone; }
    void setPhone(const QString& v) { assign(m_phone, v); }
    QString department() const { return m_department; }
    void setDepartment(const QString& v) { assign(m_department, v); }
    QString email() const { return m_email; }
    void setEmail(const QString& v) { assign(m_email, v); }
    QString password() const { return m_password; }
    void setPassword(const QString& v) { assign(m_password, v); }
    bool createAccess() const { return m_kind == Kind::WithAccess || m_createAccess; }
    void setCreateAccess(bool on);
    bool withAccess() const { return isNew() && createAccess(); }
    bool hidePassword() const { return m_hidePassword; }
    void setHidePassword(bool hide);

    void openNew();
    void openEdit(const Driver& driver);
    // refusal() of the entries as they are.
    std::optional<QString> refusal() const;

    // The register's record: an edit starts from the stored driver, so its photos, active flag and
    // work status travel unchanged.
    Driver driver() const;
    NewDriverAccountInput accountInput() const;

Q_SIGNALS:
    void changed();

protected:
    void closed() override;

private:
    void assign(QString& field, const QString& value);
    void reset();

    Kind m_kind;
    std::optional<Driver> m_original;
    QString m_name, m_document, m_phone, m_department, m_email, m_password;
    bool m_createAccess = false;
    bool m_hidePassword = true;
};
