#pragma once

#include "data/store/app_store.h"
#include "data/store/paged_list_model.h"
#include "data/store/remote_collection.h"
#include "inspection_form.h"
#include "models/inspection.h"
#include "models/inspection_template.h"
#include "shared/widgets/list_status.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// State of "Vistorias": the inspections of "/api/v1/inspections" page by page (newest first), with
// a status filter, and the dialog recording a new one for any vehicle of the store's fleet.
class InspectionsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    // Roles: Inspection's properties, `record`, `key` and `card` (see cardOf).
    Q_PROPERTY(PagedListModel* inspections READ inspections CONSTANT)
    Q_PROPERTY(ListStatus* status READ status CONSTANT)
    Q_PROPERTY(InspectionForm* form READ form CONSTANT)
    Q_PROPERTY(QStringList statusFilterLabels READ statusFilterLabels CONSTANT)
    Q_PROPERTY(int statusFilter READ statusFilter WRITE setStatusFilter NOTIFY statusFilterChanged)
    // Whether the fleet has a vehicle to inspect.
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY vehiclesChanged)

public:
    explicit InspectionsPageState(QObject* parent = nullptr);
    ~InspectionsPageState() override;

    static const ListStatus::Texts& listTexts();
    // COMPLETED ok, IN_PROGRESS info, FAILED danger, anything else (PENDING too) warning.
    static int statusLevelOf(const QString& status);
    // "Rotina", "Pre-Viagem", or the server's text.
    static QString typeTextOf(const QString& type);
    // key, title "Vistoria #{id}", vehicleLine "Veiculo: {plate or N/A} - {type}", statusText,
    // statusLevel, preTrip, completed, detail "{inspector} • {dd/MM/yyyy}" (parts present).
    static QVariantMap cardOf(const Inspection& inspection);
    static QStringList statusFilterLabels();

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    PagedListModel* inspections() { return &m_inspections; }
    const RecordList<Inspection>& inspectionList() const { return m_inspections.records(); }
    ListStatus* status() { return &m_status; }
    InspectionForm* form() { return &m_form; }
    int statusFilter() const { return m_statusFilter; }
    void setStatusFilter(int filter);
    bool canCreate() const;

    // Loads the templates and opens the dialog with the fleet's vehicles; false without a vehicle.
    Q_INVOKABLE void openNew();
    QCoro::Task<bool> openNewTask();
    Q_INVOKABLE void save();
    QCoro::Task<bool> saveTask();

Q_SIGNALS:
    void storeChanged();
    void statusFilterChanged();
    void vehiclesChanged();
    void message(const QString& text);

private:
    QCoro::Task<void> send(InspectionForm::Choice choice);

    QPointer<AppStore> m_store;
    PagedRecordModel<Inspection> m_inspections;
    RemoteCollection<InspectionTemplate> m_templates;
    ListStatus m_status;
    InspectionForm m_form;
    int m_statusFilter = 0;
    QMetaObject::Connection m_vehiclesConnection;
};
