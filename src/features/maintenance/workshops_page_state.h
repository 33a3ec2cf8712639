#pragma once

#include "data/store/app_store.h"
#include "data/store/record_list_model.h"
#include "data/store/remote_collection.h"
#include "models/workshop.h"
#include "shared/widgets/list_status.h"
#include "workshop_form.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

// State of "Oficinas": the workshops of "/api/workshops" with their average rating, and the dialog
// registering one.
class WorkshopsPageState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    // Roles: Workshop's properties, `record`, `key` and `card` (see cardOf).
    Q_PROPERTY(RecordListModel* workshops READ workshops CONSTANT)
    Q_PROPERTY(ListStatus* status READ status CONSTANT)
    Q_PROPERTY(WorkshopForm* form READ form CONSTANT)

public:
    explicit WorkshopsPageState(QObject* parent = nullptr);
    ~WorkshopsPageState() override;

    static const ListStatus::Texts& listTexts();
    // key, name, cnpjLine "CNPJ: {cnpj}", phone, specialties (empty when absent), ratingText "4.0"
    // (empty without a rating).
    static QVariantMap cardOf(const Workshop& workshop);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    RecordListModel* workshops() { return &m_model; }
    ListStatus* status() { return &m_status; }
    WorkshopForm* form() { return &m_form; }
    const RecordList<Workshop>& workshopList() const { return m_workshops.list(); }

    Q_INVOKABLE void load();
    QCoro::Task<void> loadTask();
    Q_INVOKABLE void openNew() { m_form.openNew(); }
    Q_INVOKABLE void save();
    QCoro::Task<bool> saveTask();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void storeChanged();
    void message(const QString& text);

private:
    QCoro::Task<void> send(Workshop workshop);

    QPointer<AppStore> m_store;
    RemoteCollection<Workshop> m_workshops;
    RecordListModel m_model;
    ListStatus m_status;
    WorkshopForm m_form;
    bool m_complete = false;
    quint64 m_loadGeneration = 0;
};
