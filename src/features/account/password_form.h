#pragma once

#include "shared/widgets/form_state.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The change of one's own password: the current one, the new one and its confirmation, and why
// they cannot be sent. The entries are forgotten whenever the dialog closes.
class PasswordForm : public FormState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The profile owns its password form")
    Q_PROPERTY(QString currentPassword READ currentPassword WRITE setCurrentPassword NOTIFY entriesChanged)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY entriesChanged)
    Q_PROPERTY(QString confirmation READ confirmation WRITE setConfirmation NOTIFY entriesChanged)

public:
    explicit PasswordForm(QObject* parent = nullptr);

    // The length rule of the signed-in user's role (longer for administrators).
    static QString tooShortMessage(bool administrator);
    static QString mismatchMessage() { return QStringLiteral("As senhas nao conferem."); }
    static QString currentMissingMessage() { return QStringLiteral("Informe a senha atual."); }
    // Why the three entries cannot be sent (the first reason), or none.
    static std::optional<QString> validationError(const QString& current, const QString& newPassword,
                                                  const QString& confirmation, bool administrator);
    // The password is the signed-in administrator's own.
    bool administrator() const { return m_administrator; }
    void setAdministrator(bool administrator) { m_administrator = administrator; }

    QString currentPassword() const { return m_current; }
    void setCurrentPassword(const QString& text);
    QString newPassword() const { return m_new; }
    void setNewPassword(const QString& text);
    QString confirmation() const { return m_confirmation; }
    void setConfirmation(const QString& text);

    // Opens the dialog with empty entries.
    Q_INVOKABLE void openNew();
    // The entries' refusal, shown in the form; false when they may be sent.
    bool refuse();

Q_SIGNALS:
    void entriesChanged();

protected:
    void closed() override;

private:
    QString m_current;
    QString m_new;
    QString m_confirmation;
    bool m_administrator = false;
};
