#pragma once

#include "data/store/app_store.h"
#include "data/store/record_list_model.h"
#include "driver_form.h"
#include "people_rows_model.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

// State of the accounts page: the store's accounts and drivers as one list, each card's labels, the
// link choices, the account actions (link, unlink, block, unblock, password) with their messages,
// and the "new driver with access" dialog.
class UsersPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    // See PeopleRowsModel.
    Q_PROPERTY(PeopleRowsModel* rows READ rows CONSTANT)
    // Bumped when the drivers change, so that the accounts' linked-driver lines are read again.
    Q_PROPERTY(int driversRevision READ driversRevision NOTIFY driversRevisionChanged)
    // An account action is under way (the menus wait for it).
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(DriverForm* createForm READ createForm CONSTANT)

public:
    // The value the link dialog gives for "Desvincular".
    static constexpr int kUnlink = -1;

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
    // The link dialog's rows: the active drivers in the store's order, each { id, letter, name,
    // line, current }.
    static QVariantList linkChoices(const QList<Driver>& drivers, std::optional<int> currentDriverId);
    // The menu of an account, each { action, label, icon }; action is link, deactivate, activate or
    // password.
    static QVariantList menuEntries(const ManagedUser& user);
    // "Salvar senha" takes any text that is not blank, as typed.
    Q_INVOKABLE static bool passwordAccepted(const QString& password) { return !password.trimmed().isEmpty(); }

    static QString emptyUsersText() { return QStringLiteral("Nenhum usuario cadastrado."); }
    static QString emptyDriversText() { return QStringLiteral("Nenhum motorista cadastrado."); }
    static QString noActiveDriversText();
    static QString linkedMessage() { return QStringLiteral("Motorista vinculado com sucesso."); }
    static QString linkErrorMessage(const QString& error) { return QStringLiteral("Erro ao vincular: ") + error; }
    static QString blockedMessage(const QString& name) { return QStringLiteral("Acesso de %1 bloqueado.").arg(name); }
    static QString unblockedMessage(const QString& name) { return QStringLiteral("Acesso de %1 reativado.").arg(name); }
    static QString passwordSetMessage(const QString& name) { return QStringLiteral("Senha de %1 atualizada.").arg(name); }
    static QString failureMessage(const QString& error) { return QStringLiteral("Erro: ") + error; }
    static QString deactivateQuestion(const QString& name);
    static QString passwordPrompt(const QString& name) { return QStringLiteral("Informe a nova senha para %1.").arg(name); }

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    PeopleRowsModel* rows() { return &m_rows; }
    int driversRevision() const { return m_driversRevision; }
    bool busy() const { return m_busy; }
    DriverForm* createForm() { return &m_createForm; }

    // Figures of an account card (a `record` role value): letter, roleLabel, isDriverAccount,
    // linkedText, linkedWarning, menu.
    Q_INVOKABLE QVariantMap userCardOf(const QVariant& record, int driversRevision) const;
    // Figures of a driver card: letter, statusLabel, line ("{department} | {phone}").
    Q_INVOKABLE QVariantMap driverCardOf(const QVariant& record) const;
    Q_INVOKABLE QVariantList linkChoicesFor(const QString& userKey) const;
    Q_INVOKABLE QString nameOf(const QString& userKey) const;
    Q_INVOKABLE bool isLinked(const QString& userKey) const;

    Q_INVOKABLE void openCreate() { m_createForm.openNew(); }
    // driverId kUnlink clears the link.
    Q_INVOKABLE void link(const QString& userKey, int driverId);
    QCoro::Task<bool> linkTask(QString userKey, std::optional<int> driverId);
    Q_INVOKABLE void setActive(const QString& userKey, bool active);
    QCoro::Task<bool> setActiveTask(QString userKey, bool active);
    Q_INVOKABLE void setPassword(const QString& userKey, const QString& password);
    QCoro::Task<bool> setPasswordTask(QString userKey, QString password);

Q_SIGNALS:
    void storeChanged();
    void driversRevisionChanged();
    void busyChanged();
    void message(const QString& text);

private:
    std::optional<ManagedUser> userByKey(const QString& key) const;
    void rebuildDriverNames();
    void setBusy(bool busy);

    QPointer<AppStore> m_store;
    RecordListModel m_users;
    RecordListModel m_drivers;
    PeopleRowsModel m_rows;
    DriverForm m_createForm;
    QHash<int, QString> m_driverNames;
    int m_driversRevision = 0;
    bool m_busy = false;
    QMetaObject::Connection m_driversConnection;
};
