#pragma once

#include "data/store/app_store.h"
#include "data/store/record_list_model.h"
#include "driver_form.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// State of the drivers register: the store's drivers in the store's order, row by row (so a poll
// keeps the scroll), each card's figures, and the create/edit dialog.
class DriversPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    // Roles are Driver's properties, `record` and `key`.
    Q_PROPERTY(RecordListModel* drivers READ drivers CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(DriverForm* form READ form CONSTANT)

public:
    explicit DriversPageState(QObject* parent = nullptr);

    // The first letter of the trimmed name in upper case, or the fallback for a blank name.
    static QString badgeLetter(const QString& name, const QString& fallback);
    static QString activeLabel(bool active) { return active ? QStringLiteral("Ativo") : QStringLiteral("Inativo"); }

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    RecordListModel* drivers() { return &m_model; }
    int count() const { return m_model.count(); }
    DriverForm* form() { return &m_form; }

    // A card's figures of a driver (a `record` role value): letter, statusText, active.
    Q_INVOKABLE QVariantMap cardOf(const QVariant& record) const;
    Q_INVOKABLE void openNew();
    Q_INVOKABLE bool openEdit(const QString& key);

Q_SIGNALS:
    void storeChanged();
    void countChanged();
    // A snack-bar text.
    void message(const QString& text);

private:
    QPointer<AppStore> m_store;
    RecordListModel m_model;
    DriverForm m_form;
};
