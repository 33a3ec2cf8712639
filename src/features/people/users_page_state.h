#pragma once

#include "data/store/app_store.h"
#include "data/store/record_list_model.h"
#include "driver_form.h"
#include "link_form.h"
#include "account_password_form.h"
#include "people_rows_model.h"
#include "shared/widgets/list_status.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

// State of the accounts page: the store's accounts and drivers as one list, each card's labels, the
// account actions (link, unlink, block, unblock, password) with their forms, questions and messages,
// and the "new driver with access" dialog.
class UsersPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    // See PeopleRowsModel.
    Q_PROPERTY(PeopleRowsModel* rows READ rows CONSTANT)
    Q_PROPERTY(ListStatus* status READ status CONSTANT)
    // An account action is under way (the menus wait for it).
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(DriverForm* createForm READ createForm CONSTANT)
    Q_PROPERTY(LinkForm* linkForm READ linkForm CONSTANT)
    Q_PROPERTY(AccountPasswordForm* passwordForm READ passwordForm CONSTANT)

public:
    struct LinkedLine
    {
        QString text;
        bool warning = false;
    };

    explicit UsersPageState(QObject* parent = nullptr);

    static QString roleLabel(const QString& role);
    static QString workStatusLabel(const QString& status);
    // The third line of a driver account; empty for other roles.
    static LinkedLine linkedDriverLine(const ManagedUser& user, const QHash<int, QString>& driverNames);
    // The menu of an account, each { action, label, icon }; action is link, deactivate, activate or
    // password.
    static QVariantList menuEntries(const ManagedUser& user);
    // Figures of an account card: letter, roleLabel, isDriverAccount, linkedText, linkedWarning, menu.
    static QVariantMap userCardOf(const ManagedUser& user, const QHash<int, QString>& driverNames);
    // Figures of a driver card: letter, statusLabel, line ("{department} | {phone}").
    static QVariantMap driverCardOf(const Driver& driver);
    // A heading's figures: title, icon, emptyText (shown while its section has no rows).
    static QVariantMap headingOf(bool users);

    static QString emptyUsersText() { return QStringLiteral("Nenhum usuario cadastrado."); }
    static QString emptyDriversText() { return QStringLiteral("Nenhum motorista cadastrado."); }
    static QString linkedMessage() { return QStringLiteral("Motorista vinculado com sucesso."); }
    static QString unlinkedMessage() { return QStringLiteral("Motorista desvinculado."); }
    static QString blockedMessage(const QString& name) { return QStringLiteral("Acesso de %1 bloqueado.").arg(name); }
    static QString unblockedMessage(const QString& name) { return QStringLiteral("Acesso de %1 reativado.").arg(name); }
    static QString passwordSetMessage(const QString& name) { return QStringLiteral("Senha de %1 atualizada.").arg(name); }
    static QString failureMessage(const QString& error) { return QStringLiteral("Erro: ") + error; }
    static QString deactivateTitle() { return QStringLiteral("Inativar usuario"); }
    static QString deactivateQuestion(const QString& name);
    static QString deactivateLabel() { return QStringLiteral("Inativar"); }

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    PeopleRowsModel* rows() { return &m_rows; }
    ListStatus* status() { return &m_status; }
    bool busy() const { return m_busy; }
    DriverForm* createForm() { return &m_createForm; }
    LinkForm* linkForm() { return &m_linkForm; }
    AccountPasswordForm* passwordForm() { return &m_passwordForm; }

    // A menu entry of an account: opens its form, asks first (confirmationRequested) or acts.
    Q_INVOKABLE void act(const QString& userKey, const QString& action);

    Q_INVOKABLE void openCreate() { m_createForm.openNew(); }
    Q_INVOKABLE void saveCreate();
    QCoro::Task<bool> saveCreateTask();
    // Links the driver chosen in the link form, or (unlink) clears the link.
    Q_INVOKABLE void link();
    Q_INVOKABLE void unlink();
    QCoro::Task<bool> linkTask(bool unlinking);
    Q_INVOKABLE void setActive(const QString& userKey, bool active);
    QCoro::Task<bool> setActiveTask(QString userKey, bool active);
    Q_INVOKABLE void savePassword();
    QCoro::Task<bool> savePasswordTask();

Q_SIGNALS:
    void storeChanged();
    void busyChanged();
    void message(const QString& text);
    // The page asks before the action (a ConfirmDialog), then calls setActive(key, false).
    void confirmationRequested(const QString& userKey, const QString& title, const QString& text, const QString& confirmLabel);

private:
    std::optional<ManagedUser> userByKey(const QString& key) const;
    void rebuildDriverNames();
    void setBusy(bool busy);

    QPointer<AppStore> m_store;
    RecordListModel m_users;
    RecordListModel m_drivers;
    PeopleRowsModel m_rows;
    ListStatus m_status;
    DriverForm m_createForm;
    LinkForm m_linkForm;
    AccountPasswordForm m_passwordForm;
    QHash<int, QString> m_driverNames;
    bool m_busy = false;
    QMetaObject::Connection m_driversConnection;
};
