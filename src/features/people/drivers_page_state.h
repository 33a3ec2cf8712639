#pragma once

#include "data/store/app_store.h"
#include "data/store/record_list_model.h"
#include "driver_form.h"
#include "shared/widgets/list_status.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// State of the drivers register: the store's drivers in the store's order, row by row (so a poll
// keeps the scroll), each card's figures, and the create/edit dialog with its save.
class DriversPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    // Roles are Driver's properties, `record`, `key` and `card` (see cardOf).
    Q_PROPERTY(RecordListModel* drivers READ drivers CONSTANT)
    Q_PROPERTY(ListStatus* status READ status CONSTANT)
    Q_PROPERTY(DriverForm* form READ form CONSTANT)

public:
    explicit DriversPageState(QObject* parent = nullptr);

    // The first letter of the trimmed name in upper case, or the fallback for a blank name.
    static QString badgeLetter(const QString& name, const QString& fallback);
    static QString activeLabel(bool active) { return active ? QStringLiteral("Ativo") : QStringLiteral("Inativo"); }
    // A card's figures of a driver: letter, statusText, statusLevel (a BadgeLevel).
    static QVariantMap cardOf(const Driver& driver);
    static const ListStatus::Texts& listTexts();

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    RecordListModel* drivers() { return &m_model; }
    ListStatus* status() { return &m_status; }
    DriverForm* form() { return &m_form; }

    Q_INVOKABLE void openNew();
    Q_INVOKABLE bool openEdit(const QString& key);
    Q_INVOKABLE void save();
    // True when the store took the entries (the form is then closed).
    QCoro::Task<bool> saveTask();

Q_SIGNALS:
    void storeChanged();
    // A snack-bar text.
    void message(const QString& text);

private:
    QPointer<AppStore> m_store;
    RecordListModel m_model;
    ListStatus m_status;
    DriverForm m_form;
};

// Saves a driver form through the store: the driver alone, or a new driver with a sign-in account.
// A refused entry is shown in the form and nothing is sent; after a failed account step the form stays
// open and a retry goes on from the driver already made (the store finds it). Returns whether the
// store took it, and whether an account was made with it.
struct DriverSave
{
    bool saved = false;
    bool withAccess = false;
};
QCoro::Task<DriverSave> saveDriverForm(AppStore* store, DriverForm* form);
