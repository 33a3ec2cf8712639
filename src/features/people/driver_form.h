#pragma once

#include "data/store/app_store.h"
#include "models/driver.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

// A driver dialog's entries and its save. Two kinds: the register's dialog (a new driver, with an
// optional sign-in account, or an edit) and the accounts page's "new driver with access", where the
// account is required. The account is checked against the server's rules before anything is sent,
// and a retry after a failed account step goes on from the driver already made (the store finds it).
class DriverForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The page state owns the form")
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY openChanged)
    Q_PROPERTY(bool isNew READ isNew NOTIFY openChanged)
    Q_PROPERTY(bool accessRequired READ accessRequired CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY openChanged)
    Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY changed)
    Q_PROPERTY(QString document MEMBER m_document NOTIFY changed)
    Q_PROPERTY(QString phone MEMBER m_phone NOTIFY changed)
    Q_PROPERTY(QString department MEMBER m_department NOTIFY changed)
    Q_PROPERTY(QString email MEMBER m_email NOTIFY changed)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY changed)
    // The register's switch "Criar acesso ao app" (always on where the account is required).
    Q_PROPERTY(bool createAccess READ createAccess WRITE setCreateAccess NOTIFY changed)
    Q_PROPERTY(bool hidePassword MEMBER m_hidePassword NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // The last refusal or failure, shown in the dialog; empty for none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    enum class Kind
    {
        Register,
        WithAccess
    };

    // The server's rule for passwords.
    static constexpr int kMinPasswordLength = 6;

    explicit DriverForm(Kind kind, QObject* parent = nullptr);

    // Why the entries cannot be saved: nullopt when they can, an empty text when the save is
    // silently ignored (no name in the register's dialog), else the message.
    static std::optional<QString> refusal(Kind kind, bool isNew, bool createAccess, const QString& name,
                                          const QString& email, const QString& password);
    static bool plausibleEmail(const QString& email);
    static QString failureMessage(const QString& error) { return QStringLiteral("Erro: ") + error; }
    static QString createdMessage() { return QStringLiteral("Motorista e acesso criados."); }

    bool isOpen() const { return m_open; }
    bool isNew() const { return !m_original.has_value(); }
    bool accessRequired() const { return m_kind == Kind::WithAccess; }
    QString title() const;
    QString confirmLabel() const;
    bool createAccess() const { return m_kind == Kind::WithAccess || m_createAccess; }
    void setCreateAccess(bool on);
    bool saving() const { return m_saving; }
    QString errorText() const { return m_errorText; }

    void setStore(AppStore* store) { m_store = store; }
    void openNew();
    void openEdit(const Driver& driver);
    Q_INVOKABLE void cancel();

    // The register's record: an edit starts from the stored driver, so its photos, active flag and
    // work status travel unchanged.
    Driver driver() const;
    NewDriverAccountInput accountInput() const;

    Q_INVOKABLE void save();
    // True when the store took the entries (the dialog is then closed).
    QCoro::Task<bool> saveTask();

    void setEntry(const char* name, const QVariant& value) { setProperty(name, value); }

Q_SIGNALS:
    void openChanged();
    void changed();
    void savingChanged();
    void errorTextChanged();
    // A snack-bar text.
    void message(const QString& text);

private:
    void reset();
    void close();
    void setSaving(bool saving);
    void setErrorText(const QString& text);

    Kind m_kind;
    QPointer<AppStore> m_store;
    bool m_open = false;
    std::optional<Driver> m_original;
    QString m_name, m_document, m_phone, m_department, m_email, m_password;
    bool m_createAccess = false;
    bool m_hidePassword = true;
    bool m_saving = false;
    QString m_errorText;
};
